/*
 * Checks that AppleEventMaster calls end in the right desktop request, power action or file
 * operation, and report failure when an item is missing. Requests that would reach the desktop or
 * the machine go to FakeDesktop, which records them, while copying, moving and emptying the Trash
 * work on real files in temporary folders. The hooks are global, so a FakeDesktop has to exist
 * before the calls it is meant to catch.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "fs/AppleEventLibrary.h"
#include "fs/AppleEventMaster.h"
#include "platform/finder/DesktopServices.h"
#include "platform/finder/Trash.h"
#include "platform/fw/gui/Application.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

using namespace testfs;

namespace {
fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }

// The installed callbacks hold this object's address, so the destructor must clear them before the
// recording vectors go away. Two of these alive at once would not work: the later one takes over
// the hooks, and whichever is destroyed first clears them for both.
struct FakeDesktop {
    std::vector<std::string> methods;
    std::vector<finder::PowerAction> power;
    FakeDesktop()
    {
        finder::SetFileManagerBus({[this](const std::string& m, const std::vector<std::string>&) {
            methods.push_back(m);
            return true;
        }});
        finder::SetPowerBus([this](finder::PowerAction a) {
            power.push_back(a);
            return true;
        });
        // This opener refuses every address, so a success seen in a test cannot have come from
        // opening a URL.
        fw::SetURLOpener([](const std::string&) { return false; });
    }
    ~FakeDesktop()
    {
        finder::SetFileManagerBus({});
        finder::SetPowerBus(nullptr);
        fw::SetURLOpener(nullptr);
    }
};
}   // namespace

TEST(AppleEventTest, ParametersTravelAsRawPaths)
{
    fw::AppleEvent e = AppleEventMaster::NewFinderEvent("core", "clon");
    AppleEventLibrary::BuildAE_FolderItem(e, Item("/a/b\xff"));
    AppleEventLibrary::BuildAe_TargetFolderItem(e, Item("/c"));
    AppleEventLibrary::BuildAE_AllowReplacement(e);
    // The 0xff byte must come back unchanged, which a conversion to UTF-8 on the way would not
    // allow.
    EXPECT_EQ(e.StringParam("----"), "/a/b\xff");
    EXPECT_EQ(e.StringParam("insh"), "/c");
    EXPECT_EQ(e.Params.count("alrp"), 1u);
}

TEST(AppleEventTest, OpenAndRevealSendOnlyForExistingItems)
{
    TempDir dir;
    MakeDir(dir / "f");
    FakeDesktop desk;
    EXPECT_FALSE(AppleEventMaster::AE_DoOpenFolder(Item(dir / "missing")));
    EXPECT_FALSE(AppleEventMaster::AE_DoRevealFile(Item(dir / "missing")));
    EXPECT_FALSE(AppleEventMaster::AE_DoRevealFile(nullptr));
    // Checked before the successful calls below, while an empty list still proves that the three
    // refused ones sent nothing.
    EXPECT_TRUE(desk.methods.empty());
    EXPECT_TRUE(AppleEventMaster::AE_DoOpenFolder(Item(dir / "f")));
    EXPECT_TRUE(AppleEventMaster::AE_DoRevealFile(Item(dir / "f")));
    EXPECT_EQ(desk.methods, (std::vector<std::string>{"ShowFolders", "ShowItems"}));
}

TEST(AppleEventTest, CopyAndMoveOfMissingItemsReportFailure)
{
    TempDir dir;
    MakeDir(dir / "to");
    WriteFile(dir / "x", "x");
    EXPECT_FALSE(AppleEventMaster::AE_DoCopyFolderItem(Item(dir / "x"), Item(dir / "missing")));
    EXPECT_FALSE(AppleEventMaster::AE_DoMoveFolderItem(Item(dir / "missing"), Item(dir / "to")));
    EXPECT_TRUE(AppleEventMaster::AE_DoCopyFolderItem(Item(dir / "x"), Item(dir / "to")));
    EXPECT_EQ(ReadFile(dir / "to/x"), "x");
    // The copy above already put an "x" in "to", so this move meets a taken name. It must fail and
    // leave the source where it was.
    EXPECT_FALSE(AppleEventMaster::AE_DoMoveFolderItem(Item(dir / "x"), Item(dir / "to"))) << "never replaces";
    EXPECT_EQ(ReadFile(dir / "x"), "x");
}

TEST(AppleEventTest, PowerAndEmptyTrashReachTheirServices)
{
    FakeDesktop desk;
    EXPECT_TRUE(AppleEventMaster::AE_DoRestartComputer());
    EXPECT_TRUE(AppleEventMaster::AE_DoShutDownComputer());
    EXPECT_TRUE(AppleEventMaster::AE_DoSleepComputer());
    EXPECT_EQ(desk.power, (std::vector<finder::PowerAction>{finder::PowerAction::Reboot, finder::PowerAction::PowerOff,
                                                            finder::PowerAction::Suspend}));
    TempDir data;
    // Points the home Trash at the temporary folder, so emptying it does not touch the real Trash
    // of whoever runs the test.
    testfs::ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    MakeDir(data / "Trash", 0700);
    MakeDir(data / "Trash/files", 0700);
    MakeDir(data / "Trash/info", 0700);
    WriteFile(data / "Trash/files/x", "x");
    WriteFile(data / "Trash/info/x.trashinfo", "[Trash Info]\nPath=/x\n");
    // Another volume's Trash, and a folder of that volume that is not a Trash.
    TempDir vol;
    // A volume's own Trash carries the user's numeric id: for user 1000 the folder is
    // ".Trash-1000".
    const std::string own = vol / (".Trash-" + std::to_string(::geteuid()));
    MakeDir(own, 0700);
    MakeDir(own + "/files", 0700);
    MakeDir(own + "/info", 0700);
    WriteFile(own + "/files/y", "y");
    WriteFile(vol / "keep", "keep");
    // The temporary folder poses as the only mounted volume, which keeps real volumes out of the
    // emptying. The lister refers to a local variable, so it is reset right after the call.
    finder::SetMountListerForTesting([&] { return std::vector<std::string>{vol.path()}; });
    EXPECT_TRUE(AppleEventMaster::AE_DoEmptyTrash());
    finder::SetMountListerForTesting(nullptr);
    // A snapshot counts the folder itself, so a size of 1 means that it is empty but still there.
    EXPECT_EQ(Snap(data / "Trash/files").size(), 1u);
    EXPECT_EQ(Snap(data / "Trash/info").size(), 1u);
    EXPECT_EQ(Snap(own + "/files").size(), 1u);
    EXPECT_EQ(ReadFile(vol / "keep"), "keep");
}
