/*
 * Checks a C-style CoreFoundation and CoreGraphics layer through its public calls: file URLs,
 * bundles, XML property lists and PNG images. Small helpers turn C++ strings into CF objects and
 * back, so expectations can be written as plain text. The bundle tests build a real folder tree on
 * disk and open it through the same calls a program would use. Ownership is tested along with
 * results: several tests note the number of live CF objects, do their work, release what they hold
 * and expect the same number again. A missed release in such a test therefore shows up as a
 * failure at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include "platform/corefoundation/CFCore.h"
#include "platform/corefoundation/CoreGraphics.h"
#include "platform/fw/files/Bundle.h"
#include "support/FileFixture.h"

namespace {

// The caller owns the result and must release it, or the live object counts below no longer match.
CFStringRef Str(const std::string& utf8) { return CFStringCreateWithCString(0, utf8.c_str(), kCFStringEncodingUTF8); }

// Null becomes a visible marker, so a failure message can print an error string that was never
// set.
std::string Utf8(CFStringRef s)
{
    if (!s) return "<null>";
    // Four bytes per unit of length plus one for the terminator: a length of 5 gives a buffer of
    // 21 bytes.
    std::vector<char> buf(static_cast<size_t>(CFStringGetLength(s)) * 4 + 1);
    CFStringGetCString(s, buf.data(), static_cast<CFIndex>(buf.size()), kCFStringEncodingUTF8);
    return buf.data();
}

std::string PathOf(CFURLRef url)
{
    std::vector<UInt8> buf(static_cast<size_t>(CFURLGetFileSystemRepresentationLength(url)) + 1);
    // A failed conversion returns a text that matches no expected path, so the comparison in the
    // calling test fails.
    if (!CFURLGetFileSystemRepresentation(url, true, buf.data(), static_cast<CFIndex>(buf.size()))) return "<fail>";
    return reinterpret_cast<const char*>(buf.data());
}

// The length is passed explicitly, so zero bytes inside the content, as in PNG data, do not cut it
// short. The caller releases the result.
CFDataRef Data(const std::string& bytes)
{
    return CFDataCreate(0, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
}

const char* kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>org.example.sample</string>
  <key>CFBundleDevelopmentRegion</key><string>en</string>
  <key>CFBundlePackageType</key><string>BNDL</string>
  <key>CFBundleSignature</key><string>SMPL</string>
  <key>CFBundleVersion</key><string>2.1.3b7</string>
</dict>
</plist>
)";

// A bundle in a temporary folder: Sample.bundle/Contents/{Info.plist,Resources/...}.
struct SampleBundle {
    // Must stay above root: members are initialized in declaration order, and root is computed
    // from dir.
    testfs::TempDir dir;
    std::string root = dir / "Sample.bundle";
    SampleBundle()
    {
        const std::string res = "Sample.bundle/Contents/Resources";
        // Parents are listed before their children, so no call depends on missing parent folders
        // being created.
        for (const std::string& d : {std::string("Sample.bundle"), std::string("Sample.bundle/Contents"), res,
                                     res + "/en.lproj", res + "/Docs"})
            dir.Dir(d);
        dir.File("Sample.bundle/Contents/Info.plist", kInfo);
        // The resource files hold only a placeholder, because the tests look at their paths and
        // never at their content.
        dir.File(res + "/Pic.png", "x");
        dir.File(res + "/Other.png", "x");
        dir.File(res + "/Readme", "x");
        dir.File(res + "/Docs/index.html", "x");
        // Both comment styles and an escaped quote are included, so the strings parser has to skip
        // the former and unescape the latter.
        dir.File(res + "/en.lproj/Localizable.strings",
                 "/* a comment */\n\"Hello\" = \"Hi \\\"there\\\"\";\n// another\n\"Bye\" = \"See you\";\n");
    }
    // Returns a reference that the caller must release. The path string and URL are released here,
    // so only the bundle adds to what the caller has to balance.
    CFBundleRef Create()
    {
        CFStringRef p = Str(root);
        CFURLRef url = CFURLCreateWithFileSystemPath(0, p, kCFURLPOSIXPathStyle, true);
        CFBundleRef b = CFBundleCreate(0, url);
        CFRelease(url);
        CFRelease(p);
        return b;
    }
};

}   // namespace

TEST(CFURLs, PathStylesAndStrings)
{
    // The first three fields are the input, posix and url the expected results. The directory flag
    // shows only in the URL, as a trailing slash. Repeated slashes and "." parts collapse, so
    // "/tmp//x/./y/" gives "/tmp/x/y". The HFS form loses its volume name and swaps separators: in
    // "Disk:Users:a/b" the colons become slashes and the slash inside the last name becomes a
    // colon, giving "/Users/a:b". The Windows form loses its drive letter.
    struct Case {
        const char* path;
        CFURLPathStyle style;
        bool dir;
        const char* posix;
        const char* url;
    } cases[] = {
        {"/tmp/a b", kCFURLPOSIXPathStyle, false, "/tmp/a b", "file:///tmp/a%20b"},
        {"/tmp//x/./y/", kCFURLPOSIXPathStyle, true, "/tmp/x/y", "file:///tmp/x/y/"},
        {"Disk:Users:a/b", kCFURLHFSPathStyle, false, "/Users/a:b", "file:///Users/a:b"},
        {"C:\\dir\\file.txt", kCFURLWindowsPathStyle, false, "/dir/file.txt", "file:///dir/file.txt"},
        {"/", kCFURLPOSIXPathStyle, true, "/", "file:///"},
    };
    for (const auto& c : cases) {
        CFStringRef p = Str(c.path);
        CFURLRef u = CFURLCreateWithFileSystemPath(0, p, c.style, c.dir);
        // Ends the test on null, since the calls below need a real URL.
        ASSERT_NE(u, 0u) << c.path;
        EXPECT_EQ(PathOf(u), c.posix) << c.path;
        EXPECT_EQ(Utf8(CFURLGetString(u)), c.url) << c.path;
        CFRelease(u);
        CFRelease(p);
    }
    CFStringRef empty = Str("");
    EXPECT_EQ(CFURLCreateWithFileSystemPath(0, empty, kCFURLPOSIXPathStyle, false), 0u);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(0, empty, 7, false), 0u);
    CFRelease(empty);
}

TEST(CFURLs, RawBytePathsSurvive)
{
    // The hex escape ends at "m" because that is not a hex digit; a letter from a to f there would
    // be read as part of the escape.
    const std::string raw = "/tmp/na\xFFme";   // not valid UTF-8
    CFURLRef u = CFURLCreateFromFileSystemRepresentation(0, reinterpret_cast<const UInt8*>(raw.data()),
                                                         static_cast<CFIndex>(raw.size()), false);
    EXPECT_EQ(PathOf(u), raw);
    EXPECT_EQ(Utf8(CFURLGetString(u)), "file:///tmp/na%FFme");
    // The path takes 10 bytes plus a terminator, so 4 must be reported as a failure and not filled
    // with a shortened path.
    UInt8 tiny[4];
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(u, true, tiny, 4));
    CFRelease(u);
}

TEST(CFBundles, ResourcesInfoAndStrings)
{
    SampleBundle sample;
    // The main bundle and its Info.plist live for the whole run; load them now so that looking bundles up by
    // identifier below does not count them, whichever order the bundle paths sort in.
    CFBundleGetIdentifier(CFBundleGetMainBundle());
    CFIndex live = CFLiveObjectCount();
    CFBundleRef b = sample.Create();
    ASSERT_NE(b, 0u);
    CFBundleRef again = sample.Create();
    EXPECT_EQ(again, b);   // one object per bundle folder
    // Both Create calls return the same object, but each gave a reference, so each needs its own
    // release; b stays valid through the first one.
    CFRelease(again);

    EXPECT_EQ(Utf8(CFBundleGetIdentifier(b)), "org.example.sample");
    EXPECT_EQ(Utf8(CFBundleGetDevelopmentRegion(b)), "en");
    uint32_t type = 0, creator = 0;
    CFBundleGetPackageInfo(b, &type, &creator);
    // The four characters are packed with the first in the highest byte: B, N, D, L are 42, 4E,
    // 44, 4C.
    EXPECT_EQ(type, 0x424E444Cu);      // BNDL
    EXPECT_EQ(creator, 0x534D504Cu);   // SMPL
    // Version 2.1.3b7 packs as 02 for the major number, 1 and 3 as single hex digits, 60 for the
    // beta stage and 07 for the build.
    EXPECT_EQ(CFBundleGetVersionNumber(b), 0x02136007u);

    // A null sub searches Resources itself, and an empty type behaves like a null one. Info.plist
    // does exist one level above Resources, so the ".." rows prove that neither the name nor the
    // subfolder can climb out. A leading slash in "/Docs" is still taken relative to Resources.
    struct Case {
        const char* name;
        const char* type;
        const char* sub;
        bool found;
    } cases[] = {
        {"Pic", "png", nullptr, true},        {"Readme", "", nullptr, true},      {"Readme", nullptr, nullptr, true},
        {"index", "html", "Docs", true},      {"Missing", "png", nullptr, false}, {"..", "", nullptr, false},
        {"../Info", "plist", nullptr, false}, {"Info", "plist", "..", false},     {"index", "html", "/Docs", true},
    };
    for (const auto& c : cases) {
        CFStringRef n = Str(c.name);
        CFStringRef t = c.type ? Str(c.type) : 0;
        CFStringRef s = c.sub ? Str(c.sub) : 0;
        CFURLRef u = CFBundleCopyResourceURL(b, n, t, s);
        EXPECT_EQ(u != 0, c.found) << c.name << " " << (c.sub ? c.sub : "");
        if (u) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(PathOf(u).rfind(sample.root + "/Contents/Resources/", 0), 0u);
            CFRelease(u);
        }
        // t and s may be null here, so the loop relies on CFRelease accepting null.
        for (CFTypeRef r : {n, t, s}) CFRelease(r);
    }

    CFStringRef png = Str("png");
    CFArrayRef urls = CFBundleCopyResourceURLsOfType(b, png, 0);
    ASSERT_EQ(CFArrayGetCount(urls), 2);
    // Pic.png was created first, yet Other.png is expected at index 0, so the order must not
    // follow creation. The array owns its URLs, so they are read before it is released.
    EXPECT_EQ(PathOf(CFArrayGetValueAtIndex(urls, 0)), sample.root + "/Contents/Resources/Other.png");
    CFRelease(urls);
    CFRelease(png);

    CFStringRef hello = Str("Hello"), missing = Str("Missing"), fallback = Str("Fallback");
    // Three outcomes are covered: a known key gives its translation, an unknown key gives the
    // fallback, and without a fallback the key itself comes back. Each result is a copy to
    // release.
    CFStringRef s1 = CFBundleCopyLocalizedString(b, hello, 0, 0);
    CFStringRef s2 = CFBundleCopyLocalizedString(b, missing, fallback, 0);
    CFStringRef s3 = CFBundleCopyLocalizedString(b, missing, 0, 0);
    EXPECT_EQ(Utf8(s1), "Hi \"there\"");
    EXPECT_EQ(Utf8(s2), "Fallback");
    EXPECT_EQ(Utf8(s3), "Missing");
    for (CFTypeRef r : {hello, missing, fallback, s1, s2, s3}) CFRelease(r);

    CFStringRef id = Str("org.example.sample");
    // The lookup hands out no reference of its own, so only the id string is released.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), b);
    CFRelease(id);
    CFStringRef sym = Str("kCFBooleanTrue");
    // The symbol name is a real constant, but the sample bundle contains no executable to find it
    // in.
    EXPECT_EQ(CFBundleGetDataPointerForName(b, sym), nullptr);
    CFRelease(sym);
    CFRelease(b);
    // Whatever the bundle loaded, such as its Info.plist and strings, must go away with its last
    // reference.
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CFBundles, MainBundleFollowsTheContentsPath)
{
    SampleBundle sample;
    // Has to come before the main bundle is requested, because the path decides which folder that
    // bundle stands for.
    fw::SetBundleContentsPathForTesting(sample.root + "/Contents");
    CFBundleRef main = CFBundleGetMainBundle();
    EXPECT_EQ(Utf8(CFBundleGetIdentifier(main)), "org.example.sample");
    CFURLRef res = CFBundleCopyResourcesDirectoryURL(main);
    EXPECT_EQ(PathOf(res), sample.root + "/Contents/Resources");
    CFRelease(res);
    // Switches away from the sample folder, which later tests must not see as the main bundle. The
    // earlier main pointer is not used after this point.
    fw::SetBundleContentsPathForTesting("");
    CFBundleRef back = CFBundleGetMainBundle();
    EXPECT_EQ(Utf8(CFBundleGetIdentifier(back)), "com.quenbrook.trovex");
    EXPECT_EQ(CFBundleGetMainBundle(), back);
    EXPECT_GE(CFGetRetainCount(back), 1);
}

// ---- property lists -------------------------------------------------------------------------------

TEST(CFPropertyLists, ParsesEveryKind)
{
    const std::string xml = R"(<?xml version="1.0"?>
<plist version="1.0"><dict>
  <key>s</key><string>a &amp; b</string>
  <key>i</key><integer>-42</integer>
  <key>big</key><integer>5000000000</integer>
  <key>r</key><real>2.5</real>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>d</key><date>2001-01-02T00:00:00Z</date>
  <key>b</key><data>AAEC
  /w==</data>
  <key>a</key><array><string>x</string><integer>1</integer></array>
</dict></plist>)";
    CFIndex live = CFLiveObjectCount();
    CFDataRef data = Data(xml);
    CFStringRef err = 0;
    CFPropertyListRef pl = CFPropertyListCreateFromXMLData(0, data, kCFPropertyListImmutable, &err);
    ASSERT_NE(pl, 0u) << Utf8(err);
    EXPECT_EQ(err, 0u);
    EXPECT_EQ(CFGetTypeID(pl), CFDictionaryGetTypeID());
    // Releasing the key at once is fine because the returned value belongs to the dictionary; it
    // stays usable until pl is released.
    auto get = [&](const char* k) {
        CFStringRef key = Str(k);
        CFTypeRef v = CFDictionaryGetValue(pl, key);
        CFRelease(key);
        return v;
    };
    EXPECT_EQ(Utf8(get("s")), "a & b");
    int64_t i = 0;
    CFNumberGetValue(get("i"), kCFNumberSInt64Type, &i);
    EXPECT_EQ(i, -42);
    CFNumberGetValue(get("big"), kCFNumberSInt64Type, &i);
    // Too large for 32 bits, so a parser that narrows integers would fail here.
    EXPECT_EQ(i, 5000000000LL);
    double r = 0;
    CFNumberGetValue(get("r"), kCFNumberFloat64Type, &r);
    EXPECT_EQ(r, 2.5);
    // Booleans are compared by identity: the parser must return the shared constants, not new
    // objects.
    EXPECT_EQ(get("t"), kCFBooleanTrue);
    EXPECT_EQ(get("f"), kCFBooleanFalse);
    // Absolute time counts seconds from the start of 2001 in GMT, so one day later is 86400.
    EXPECT_EQ(CFDateGetAbsoluteTime(get("d")), 86400.0);
    // The base64 text is split by a newline and spaces, which must be skipped to get all four
    // bytes.
    EXPECT_EQ(CFDataGetLength(get("b")), 4);
    EXPECT_EQ(CFDataGetBytePtr(get("b"))[3], 0xFF);
    EXPECT_EQ(CFArrayGetCount(get("a")), 2);
    CFDictionaryRef d = pl;
    CFStringRef k = Str("new");
    CFDictionarySetValue(d, k, k);   // immutable: refused
    EXPECT_EQ(CFDictionaryGetCount(d), 9);
    CFRelease(k);
    CFRelease(pl);
    CFRelease(data);
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CFPropertyLists, FaultsGiveAnErrorTextAndNoObjects)
{
    const char* bad[] = {
        "<plist><dict><key>a</key></dict></plist>",         // key without value
        "<plist><dict><string>a</string></dict></plist>",   // value without key
        "<plist><integer>12x</integer></plist>",
        "<plist><array><string>a</array></plist>",   // malformed XML
        "<plist><data>!!!</data></plist>",
        "<plist><unknown/></plist>",
        "not xml at all",
        "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<plist><string>&b;</string></plist>",   // entity expansion refused
        "<plist><string>&undeclared;</string></plist>",
        "<plist><string>a</string><string>b</string></plist>",
    };
    CFIndex live = CFLiveObjectCount();
    for (const char* xml : bad) {
        CFDataRef data = Data(xml);
        CFStringRef err = 0;
        CFPropertyListRef pl = CFPropertyListCreateFromXMLData(0, data, 0, &err);
        EXPECT_EQ(pl, 0u) << xml;
        // The error text is used and released below, so a null one ends the test here.
        ASSERT_NE(err, 0u) << xml;
        EXPECT_NE(Utf8(err).find("line"), std::string::npos) << Utf8(err);
        if (std::string(xml).find("ENTITY") != std::string::npos) {
            EXPECT_NE(Utf8(err).find("entity declarations are not allowed"), std::string::npos) << Utf8(err);
        }
        if (std::string(xml).find("&undeclared;") != std::string::npos) {
            // The first letter is left out so that both "Entity" and "entity" match.
            EXPECT_NE(Utf8(err).find("ntity"), std::string::npos) << Utf8(err);
        }
        CFRelease(err);
        CFRelease(data);
    }
    // Some inputs fail after containers or strings have been read, so this also proves that partly
    // built results are freed.
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CFPropertyLists, MutabilityOptions)
{
    CFDataRef data = Data("<plist><array><string>x</string></array></plist>");
    // Passing null for the error text is allowed when the caller does not want it.
    CFPropertyListRef mut =
        CFPropertyListCreateFromXMLData(0, data, kCFPropertyListMutableContainersAndLeaves, nullptr);
    CFArrayAppendValue(mut, kCFBooleanTrue);
    EXPECT_EQ(CFArrayGetCount(mut), 2);
    // The string still belongs to the array, so it is edited in place and not released separately.
    CFStringRef leaf = CFArrayGetValueAtIndex(mut, 0);
    CFStringAppendCString(leaf, "y", kCFStringEncodingUTF8);
    EXPECT_EQ(Utf8(leaf), "xy");
    CFRelease(mut);
    CFRelease(data);
}

// ---- CoreGraphics ----------------------------------------------------------------------------------

TEST(CGImages, PNGDataBecomesAnImage)
{
    QImage src(32, 32, QImage::Format_ARGB32);
    src.fill(Qt::transparent);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(src.save(&buf, "PNG"));
    CFIndex live = CFLiveObjectCount();
    CFDataRef data = Data(png.toStdString());
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    EXPECT_EQ(CFGetRetainCount(data), 2);   // the provider keeps the data
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    ASSERT_NE(image, 0u);
    EXPECT_EQ(CGImageGetWidth(image), 32u);
    EXPECT_EQ(CGImageGetHeight(image), 32u);
    EXPECT_EQ(CGImageGetBitsPerPixel(image), 32u);
    // 32 pixels of 4 bytes each give 128 bytes per row.
    EXPECT_EQ(CGImageGetBytesPerRow(image), 128u);
    EXPECT_EQ(CGImageGetDataProvider(image), provider);
    // One reference is the test's own and one is the image's; asking for the provider on the line
    // above added none.
    EXPECT_EQ(CFGetRetainCount(provider), 2);   // the image keeps its provider
    CGImageRelease(image);
    CGDataProviderRelease(provider);
    CFRelease(data);
    EXPECT_EQ(CFLiveObjectCount(), live);

    CFDataRef junk = Data("GIF89a not a png");
    CGDataProviderRef p2 = CGDataProviderCreateWithCFData(junk);
    // A failed decode returns null and leaves the provider with the caller, who still releases it.
    EXPECT_EQ(CGImageCreateWithPNGDataProvider(p2, nullptr, false, 0), 0u);
    CGDataProviderRelease(p2);
    CFRelease(junk);
    EXPECT_EQ(CGDataProviderCreateWithCFData(0), 0u);
    CGImageRelease(0);
    // The baseline from the first half still applies, because that half already returned to it.
    EXPECT_EQ(CFLiveObjectCount(), live);
}
