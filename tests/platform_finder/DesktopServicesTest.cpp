/*
 * Checks how folder, reveal, information and power requests leave the program, without a real
 * session bus or URL opener. FakeDesktop installs hooks that record each request and answer with a
 * flag the test can flip, so a test sees both what was sent and how a refusal is handled. Requests
 * enter either through direct functions or as events given to SendFinderEvent, which picks the
 * service from the event's class, id and parameters. The last test needs no fake: its copy and
 * move events act on real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include "support/FileFixture.h"
#include "platform/finder/DesktopServices.h"
#include "platform/finder/FinderEvents.h"
#include "platform/fw/gui/Application.h"

using namespace testfs;

namespace {

// Replaces the session bus and the URL opener, recording what would have been sent.
struct FakeDesktop {
    // Method name and URL list of each bus call, refused ones included, because the hook records
    // before it answers.
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    std::vector<std::string> opened;
    std::vector<finder::PowerAction> power;
    // The hooks read these flags at call time, so a change made after construction affects the
    // next request.
    bool busWorks = true;
    bool openerWorks = true;
    bool powerWorks = true;
    FakeDesktop()
    {
        // The hooks are process-wide and capture this, so only one FakeDesktop should live at a
        // time, and it must stay at its address.
        finder::SetFileManagerBus({[this](const std::string& m, const std::vector<std::string>& u) {
            calls.emplace_back(m, u);
            return busWorks;
        }});
        fw::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return openerWorks;
        });
        finder::SetPowerBus([this](finder::PowerAction a) {
            power.push_back(a);
            return powerWorks;
        });
    }
    // Empties the hooks so that none is left pointing at a destroyed object when the next test
    // runs.
    ~FakeDesktop()
    {
        finder::SetFileManagerBus({});
        fw::SetURLOpener(nullptr);
        finder::SetPowerBus(nullptr);
    }
};

}   // namespace

TEST(DesktopServicesTest, FileManagerCallsCarryEncodedFileUrls)
{
    TempDir dir;
    // The name holds a space and a byte that is not valid UTF-8; the URL must encode raw bytes,
    // giving %20 and %FF.
    WriteFile(dir / "a b\xff", "x");
    FakeDesktop desk;
    struct Row {
        bool (*fn)(const std::string&);
        std::string method;
    } rows[] = {{finder::ShowFolder, "ShowFolders"},
                {finder::RevealItem, "ShowItems"},
                {finder::ShowItemInfo, "ShowItemProperties"}};
    for (auto& r : rows) {
        desk.calls.clear();
        EXPECT_TRUE(r.fn(dir / "a b\xff"));
        ASSERT_EQ(desk.calls.size(), 1u);
        EXPECT_EQ(desk.calls[0].first, r.method);
        EXPECT_EQ(desk.calls[0].second, std::vector<std::string>{"file://" + dir.path() + "/a%20b%FF"});
    }
    EXPECT_TRUE(desk.opened.empty());
}

TEST(DesktopServicesTest, AFailedCallFallsBackToTheOpenerAndReportsWhenBothFail)
{
    TempDir dir;
    MakeDir(dir / "folder");
    WriteFile(dir / "folder/item", "x");
    FakeDesktop desk;
    desk.busWorks = false;
    EXPECT_TRUE(finder::RevealItem(dir / "folder/item"));
    ASSERT_EQ(desk.opened.size(), 1u);
    EXPECT_EQ(desk.opened[0], "file://" + dir.path() + "/folder") << "the holding folder is opened";
    desk.openerWorks = false;
    EXPECT_FALSE(finder::ShowFolder(dir / "folder"));
    // With the bus answering again, a call that was sent would succeed, so the false result shows
    // that the missing item stopped it earlier.
    desk.busWorks = true;
    EXPECT_FALSE(finder::ShowFolder(dir / "missing")) << "a missing item is never sent";
}

TEST(DesktopServicesTest, AnInformationWindowNeedsTheFileManager)
{
    TempDir dir;
    MakeDir(dir / "folder");
    WriteFile(dir / "folder/item", "x");
    FakeDesktop desk;
    desk.busWorks = false;
    EXPECT_FALSE(finder::ShowItemInfo(dir / "folder/item"));
    EXPECT_TRUE(desk.opened.empty()) << "no folder stands in for the information window";
    // The request routes to the information window by its "iwnd" property, not to the folder.
    desk.busWorks = true;
    fw::AppleEvent info("aevt", "odoc");
    info.Params["----"] = dir / "folder";
    info.Params["prop"] = "iwnd";
    info.Params["want"] = "cfol";
    EXPECT_TRUE(finder::SendFinderEvent(info));
    ASSERT_FALSE(desk.calls.empty());
    // Only the newest call matters here, as the list may still hold the one refused above.
    EXPECT_EQ(desk.calls.back().first, "ShowItemProperties");
    EXPECT_EQ(desk.calls.back().second, std::vector<std::string>{"file://" + dir.path() + "/folder"});
}

TEST(DesktopServicesTest, FinderRequestsReachTheirServices)
{
    TempDir dir;
    MakeDir(dir / "f");
    FakeDesktop desk;
    struct Row {
        const char* cls;
        const char* id;
        finder::PowerAction action;
    } rows[] = {{"FNDR", "rest", finder::PowerAction::Reboot},
                {"FNDR", "shut", finder::PowerAction::PowerOff},
                {"FNDR", "slep", finder::PowerAction::Suspend}};
    for (auto& r : rows) {
        desk.power.clear();
        EXPECT_TRUE(finder::SendFinderEvent(fw::AppleEvent(r.cls, r.id)));
        ASSERT_EQ(desk.power.size(), 1u);
        EXPECT_EQ(desk.power[0], r.action);
    }
    // A refusal from the power hook must come back as the event's result.
    desk.powerWorks = false;
    EXPECT_FALSE(finder::SendFinderEvent(fw::AppleEvent("FNDR", "shut")));
    fw::AppleEvent open("aevt", "odoc");
    open.Params["----"] = dir / "f";
    EXPECT_TRUE(finder::SendFinderEvent(open));
    EXPECT_EQ(desk.calls.back().first, "ShowFolders");
    // An event of unknown class and id is refused, not ignored as a success.
    EXPECT_FALSE(finder::SendFinderEvent(fw::AppleEvent("xxxx", "yyyy")));
}

TEST(DesktopServicesTest, CopyAndMoveRequestsNeverReplace)
{
    TempDir dir;
    MakeDir(dir / "to");
    WriteFile(dir / "item", "new");
    WriteFile(dir / "to/item", "old");
    fw::AppleEvent copy("core", "clon");
    copy.Params["----"] = dir / "item";
    copy.Params["insh"] = dir / "to";
    // The destination already holds an entry named "item", so both requests must fail and leave
    // both files as they were.
    EXPECT_FALSE(finder::SendFinderEvent(copy));
    fw::AppleEvent move("core", "move");
    move.Params = copy.Params;
    EXPECT_FALSE(finder::SendFinderEvent(move));
    EXPECT_EQ(ReadFile(dir / "to/item"), "old");
    EXPECT_EQ(ReadFile(dir / "item"), "new");
    ::unlink((dir / "to/item").c_str());
    // The same event now succeeds, which shows that the existing file was the only obstacle.
    EXPECT_TRUE(finder::SendFinderEvent(move));
    EXPECT_EQ(ReadFile(dir / "to/item"), "new");
    EXPECT_FALSE(Exists(dir / "item"));
    // Only the item changes; the destination folder is still the valid one, so the failure comes
    // from the missing source.
    move.Params["----"] = dir / "missing";
    EXPECT_FALSE(finder::SendFinderEvent(move));
}
