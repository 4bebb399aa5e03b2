/*
 * Runs the bundle, URL and resource wrappers against real files, both in temporary folders and in
 * the main bundle of the build. A failed lookup shows up in one of several ways, which the tests
 * keep apart: an exception with a trail, a nil result, a message through the installed shower, or
 * a blank picture whose size tells the cause. The bundle path, the message shower and the
 * after-lookup hook outlive a single call, so a test that sets one also sets it back. Retain
 * counts and the live object count are read before and after the calls, so a lost or extra
 * reference shows as a difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "cf/CFArray.h"
#include "cf/CFBundle.h"
#include "cf/CFString.h"
#include "cf/CFURL.h"
#include "cf/CoreFoundation.h"
#include "cf/Resources.h"
#include "core/RuntimeExceptionPlus.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/files/Bundle.h"
#include "support/FileFixture.h"

namespace {

// Lines of an exception's trail, in order.
std::vector<std::string> TrailLines(const fw::RuntimeException& e)
{
    std::vector<std::string> lines;
    std::string t = RuntimeExceptionPlus::StackTrace(e);
    size_t i = 0;
    while (i < t.size()) {
        // The search starts one past i because i may stand on the '\r' that ended the previous
        // line. "A\rB" gives "A", then "\rB" from index 1.
        size_t j = t.find('\r', i + 1);
        if (j == std::string::npos) j = t.size();
        std::string line = t.substr(i, j - i);
        // Later pieces still carry their leading '\r'. Two in a row leave a piece that is empty
        // once stripped, and the next check drops it.
        if (!line.empty() && line[0] == '\r') line.erase(0, 1);
        if (!line.empty()) lines.push_back(line);
        i = j;
    }
    return lines;
}

// A bundle of our own in a temporary folder, made the main bundle while the test runs.
struct TempMainBundle {
    testfs::TempDir dir;
    // Built from dir, so dir must stay declared above it: members are initialised in the order of
    // declaration.
    std::string contents = dir / "Contents";
    TempMainBundle()
    {
        dir.Dir("Contents");
        dir.Dir("Contents/Resources");
        dir.File("Contents/Resources/Gone.png", "soon deleted");
        dir.File("Contents/Resources/NotPNG.png", "this is text");
        // Set last, when the folders and files that lookups will find are already in place.
        fw::SetBundleContentsPathForTesting(contents);
    }
    // A destructor's body runs before the members are destroyed, so the path is changed while dir
    // still exists.
    ~TempMainBundle() { fw::SetBundleContentsPathForTesting(""); }
};

}   // namespace

TEST(CFURLWrapper, FoldersFilesAndMissingPaths)
{
    testfs::TempDir dir;
    const std::string folder = dir.path();
    CFURL url(folder, 0, true);
    auto item = url.GetFolderItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->NativePath(), folder);
    EXPECT_TRUE(url.Operator_Convert()->Directory());
    // The folder flag appears as a trailing slash in the URL text, while the native path checked
    // above has none.
    EXPECT_EQ(url.GetString()->Value(), "file://" + folder + "/");

    // The beep counter keeps running across calls, so only the difference counts: a missing file
    // gives nil and exactly one beep.
    int beeps = fw::BeepCount();
    CFURL missing(folder + "/nothing here", 0, false);
    EXPECT_FALSE(missing.GetFolderItem());
    EXPECT_EQ(fw::BeepCount(), beeps + 1);

    // The byte must come back unchanged from the path functions. The hex escape ends at "n"
    // because that is no hex digit; a letter from a to f there would be read as part of it.
    const std::string rawName = folder + "/odd\xFFname";   // not valid UTF-8
    testfs::WriteFile(rawName, "x");
    CFIndex live = CFLiveObjectCount();
    {
        // The Create function hands over one reference. The last argument, false, makes the
        // wrapper take it over without a retain of its own, hence the count of 1 below.
        CFURL raw(
            CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(rawName.data()),
                                                    static_cast<CFIndex>(rawName.size()), false),
            false);
        EXPECT_EQ(raw.PathBytes(), rawName);
        EXPECT_EQ(raw.GetFolderItem()->NativePath(), rawName);
        EXPECT_EQ(raw.GetRetainCount(), 1);
    }
    // Compared outside the block, after raw has been destroyed.
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CFBundleWrapper, MainBundleOfTheBuildTree)
{
    uint32_t main = CFBundleGetMainBundle();
    CFIndex before = CFGetRetainCount(main);
    // Repeated so that a reference lost or gained per pass adds up to a clear difference in the
    // final count.
    for (int i = 0; i < 20; ++i) {
        auto b = fw::New<CFBundle>();
        // b gives up a reference when it goes out of scope; without this retain the main bundle's
        // count would end lower than it began.
        CoreFoundation::Retain(b->Handle());
        EXPECT_EQ(b->GetIdentifier(), "com.quenbrook.trovex");
        std::string type, creator;
        b->GetPackageInfo(type, creator);
        EXPECT_EQ(type, "APPL");
        auto tab = b->GetNamedResource("TabClose", "png");
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->Name(), "TabClose.png");
        EXPECT_TRUE(b->GetResourceFolder()->Directory());
        // A lower bound, so pictures can be added to the bundle without breaking the test.
        EXPECT_GE(b->GetResourcesOfType("png").Count(), 19);
    }
    EXPECT_EQ(CFGetRetainCount(main), before);
}

TEST(CFBundleWrapper, MissingResourceCarriesTheTrail)
{
    auto b = fw::New<CFBundle>();
    CoreFoundation::Retain(b->Handle());
    try {
        b->GetNamedResource("NoSuchPicture", "png");
        // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
        FAIL();
    } catch (CFNilObjectException& e) {
        EXPECT_EQ(e.MethodName, "Constructor");
        EXPECT_EQ(e.ClassName, "CFObject");
        // The innermost call comes first: the form with three arguments, then the one with two,
        // then the step inside it that wanted the folder item.
        EXPECT_EQ(TrailLines(e), (std::vector<std::string>{"CFBundle.GetNamedResource(name,type,dirname)",
                                                           "CFBundle.GetNamedResource(name,type)",
                                                           "CFBundle.GetNamedResource(name,type) folderitem"}));
    }
    try {
        b->GetNamedResource(fw::New<CFString>("TabClose"), fw::Ref<CFString>(), fw::Ref<CFString>());
        FAIL();
    } catch (CFNilObjectException& e) {
        // With type and folder nil, the error names CFBundle's own method instead of the CFObject
        // constructor as above.
        EXPECT_EQ(e.MethodName, "GetNamedResourceInDirectory");
        EXPECT_EQ(e.ClassName, "CFBundle");
    }
    // Unlike the lookups above, these calls answer a nil argument or an unknown name with nil or 0
    // and do not raise.
    EXPECT_FALSE(b->GetResourcesOfType(fw::Ref<CFString>()));
    EXPECT_FALSE(b->GetAuxiliaryExecutable(nullptr));
    EXPECT_FALSE(b->GetDataPointerForName(fw::New<CFString>("kCFBooleanTrue")));
    EXPECT_EQ(b->GetDataPointerForNameAsInteger(fw::New<CFString>("kCFBooleanTrue")), 0u);
}

TEST(CFBundleWrapper, PluginsByExtension)
{
    testfs::TempDir dir;
    const std::string root = dir / "P.bundle";
    for (const std::string& d : {root, root + "/Contents", root + "/Contents/PlugIns"}) testfs::MakeDir(d);
    // The names cover a plain match, a match in other letter case, another extension, and a hidden
    // file that must be left out even though its extension fits.
    for (const char* n : {"A.bundle", "b.BUNDLE", "c.plugin", ".hidden.bundle"})
        testfs::WriteFile(root + "/Contents/PlugIns/" + n, "x");
    CFBundle b(fw::New<CFURL>(root, 0, true));
    auto names = [](const fw::Array<fw::Ref<fw::FolderItem>>& items) {
        std::vector<std::string> out;
        for (auto& i : items) out.push_back(i->Name());
        // Sorted so that the test does not depend on the order in which the folder is listed;
        // capitals sort before small letters.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(b.GetPlugins("bundle")), (std::vector<std::string>{"A.bundle", "b.BUNDLE"}));
    EXPECT_EQ(names(b.GetPlugins()), (std::vector<std::string>{"A.bundle", "b.BUNDLE", "c.plugin"}));
    // The folder has no Info.plist, and the missing values come back as empty text, not as an
    // exception.
    EXPECT_EQ(b.GetIdentifier(), "");
    EXPECT_EQ(b.GetDevelopmentRegion(), "");
}

TEST(ResourcesModule, PNGPictureFromTheBuiltBundle)
{
    uint32_t main = CFBundleGetMainBundle();
    CFIndex before = CFGetRetainCount(main);
    CFIndex live = CFLiveObjectCount();
    auto pic = Resources::GetPNGPicture("DirArrow.png");
    ASSERT_TRUE(pic);
    EXPECT_GT(pic->Width(), 1);
    const QImage& img = pic->Image();
    // Fully clear and fully solid pixels must both occur. A picture loaded without its alpha
    // channel would have no clear ones.
    bool clear = false, solid = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            int a = qAlpha(img.pixel(x, y));
            clear |= a == 0;
            solid |= a == 255;
        }
    EXPECT_TRUE(clear);
    EXPECT_TRUE(solid);
    for (int i = 0; i < 30; ++i) {
        Resources::GetFile("TabClose.png");
        Resources::GetResourceFolder();
    }
    EXPECT_EQ(CFGetRetainCount(main), before);
    // pic is still alive here, so the count also shows that a loaded picture keeps no Core
    // Foundation object.
    EXPECT_EQ(CFLiveObjectCount(), live);
    EXPECT_TRUE(Resources::GetResourceFolder()->Directory());
}

TEST(ResourcesModule, MissingNameRaisesWithTheTrailAndNoMessage)
{
    int shown = 0;
    auto previous = Resources::SetMessageShower([&](const std::string&) { ++shown; });
    try {
        Resources::GetPNGPicture("Nowhere.png");
        FAIL();
    } catch (CFNilObjectException& e) {
        auto lines = TrailLines(e);
        // Stops the test before size() - 3 can wrap round, as the size is unsigned. Only the last
        // three lines are compared; earlier ones come from the calls beneath.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], "Resources.GetFile: Name: Nowhere.png");
        EXPECT_EQ(lines[lines.size() - 2], "Folderitem: nil");
        EXPECT_EQ(lines[lines.size() - 1], "Resources.GetPNGPicture: Name: Nowhere.png");
    }
    EXPECT_EQ(shown, 0);
    Resources::SetMessageShower(previous);
}

TEST(ResourcesModule, FoundButGoneAndNotPNG)
{
    TempMainBundle bundle;
    std::vector<std::string> messages;
    auto previous = Resources::SetMessageShower([&](const std::string& t) { messages.push_back(t); });
    // Deletes the file between lookup and reading, the only way here to reach the case of a file
    // that was found but is gone.
    Resources::SetAfterLookupForTesting([](const fw::Ref<fw::FolderItem>& item) {
        if (item && item->Name() == "Gone.png") std::remove(item->NativePath().c_str());
    });
    auto blank = Resources::GetPNGPicture("Gone.png");
    Resources::SetAfterLookupForTesting(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    const std::string& m = messages[0];
    // A result of 0 means that the message begins with this text, not merely that it contains it.
    EXPECT_EQ(m.find("Trovex could not locate some important resource files.\r\rThe file Gone.png could not be found"),
              0u)
        << m;
    EXPECT_NE(m.find("/products.php. The application will now quit."), std::string::npos);
    // A vanished file gives 32 by 32, unreadable content 10 by 10 below, so the size tells which
    // path was taken.
    EXPECT_EQ(blank->Width(), 32);
    EXPECT_EQ(blank->Height(), 32);

    auto notPNG = Resources::GetPNGPicture("NotPNG.png");
    EXPECT_EQ(notPNG->Width(), 10);
    EXPECT_EQ(notPNG->Height(), 10);
    EXPECT_EQ(notPNG->Depth(), 32);
    EXPECT_EQ(messages.size(), 1u);
    // The shower holds a reference to the local messages, so it must be replaced before the test
    // ends.
    Resources::SetMessageShower(previous);
}

TEST(ResourcesModule, WhatIsNoReadablePNGGivesTheSmallBlankPicture)
{
    TempMainBundle bundle;
    const std::string res = bundle.contents + "/Resources/";
    testfs::MakeDir(res + "Folder.png");
    ASSERT_EQ(symlink((res + "Folder.png").c_str(), (res + "LinkToFolder.png").c_str()), 0);
    testfs::WriteFile(res + "Empty.png", "");
    // The length is given because the text contains zero bytes and would otherwise end after the
    // 8-byte signature. The 16 bytes are signature, chunk length and chunk type, with no chunk
    // data.
    testfs::WriteFile(res + "Truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    int shown = 0;
    auto previous = Resources::SetMessageShower([&](const std::string&) { ++shown; });
    for (const char* name : {"Folder.png", "LinkToFolder.png", "Empty.png", "Truncated.png"}) {
        fw::Ref<fw::Picture> pic;
        EXPECT_NO_THROW(pic = Resources::GetPNGPicture(name)) << name;
        ASSERT_TRUE(pic) << name;
        EXPECT_EQ(pic->Width(), 10) << name;
        EXPECT_EQ(pic->Height(), 10) << name;
        EXPECT_EQ(pic->Depth(), 32) << name;
    }
    EXPECT_EQ(shown, 0);
    Resources::SetMessageShower(previous);
}

TEST(ResourcesModule, NamesSplitAtTheFirstDot)
{
    TempMainBundle bundle;
    bundle.dir.File("Contents/Resources/Documentation", "folder stand-in");
    bundle.dir.File("Contents/Resources/a.b", "x");
    EXPECT_EQ(Resources::GetFile("Documentation")->Name(), "Documentation");
    EXPECT_EQ(Resources::GetFile("a.b.c")->Name(), "a.b");   // text after the second "." is not used
    // Cut at its dots, this name starts with two empty pieces; the path behind them is not used,
    // and the call raises.
    EXPECT_THROW(Resources::GetFile("../Contents"), CFNilObjectException);
}
