// The update check as the application runs it: silently at start-up when the setting asks for
// it, and in the update window from the menu, against the tests' own HTTPS server.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "core/MakerSite.h"
#include "extras/update/OnOpenVersionCheck.h"
#include "extras/update/WNDCheckNew.h"
#include "platform/fw/net/HTTPSocket.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/LocalWebServer.h"

namespace {

using testsupport::LocalWebServer;

// The same path goes into the URL override in SetUp and into each Serve call. If the two differed,
// the check would ask for a document the server was not given.
const std::string kPath = "/pads/trovexPAD.plist";
// The cases that expect no page to open vary this address in one part at a time: the host in one,
// the scheme in another.
const std::string kAllowedPage = "https://www.quenbrook.com/trovex/";

// Both values go into the XML unescaped, so a version or page containing an ampersand or an angle
// bracket would make the document malformed.
std::string Document(const std::string& version, const std::string& page)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>productVersion</key><string>" + version +
           "</string><key>productPageURL</key><string>" + page + "</string></dict></plist>";
}

class UpdateCheckTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        fw::HTTPSocket::SetTrustedCertificatesForTesting(LocalWebServer::TestCA());
        fw::HTTPSocket::SetNoProxyForTesting(true);
        // This has to be set before Open(), because a start may send its request at once. The
        // server is a fixture member, so its URL already exists here.
        MakerSite::SetVersionDocumentURLForTesting(server.URL(kPath));
        // Records the address instead of handing it to a browser, and returns true so that the
        // caller sees a successful opening.
        oldOpener_ = fw::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The recording opener captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        fw::SetURLOpener(oldOpener_);
        MakerSite::SetVersionDocumentURLForTesting("");
        fw::HTTPSocket::SetTrustedCertificatesForTesting("");
        fw::HTTPSocket::SetNoProxyForTesting(false);
        ShellTest::TearDown();
    }

    // The settings file as a start finds it: "Check_For_Update" stored, or absent.
    static void StoreSetting(std::optional<bool> check)
    {
        Preferences::ResetForTesting();
        Preferences::TestSetup();
        // An empty optional leaves the key unwritten, which is a different case from a stored
        // false.
        if (check) PreferenceKeys::CheckForUpdate.Set(*check);
        ASSERT_TRUE(Preferences::Save()) << Preferences::LastSaveError();
        // Dropping the settings in memory after the save makes the next start depend on what the
        // file holds.
        Preferences::ResetForTesting();
    }

    // A start, and the end of the check it may have made.
    void StartAndWait()
    {
        Open();
        // When the start made no check the count is already zero and the wait ends at once, so
        // this serves both settings.
        EXPECT_TRUE(testsupport::WaitUntil([] { return OnOpenVersionCheck::Unfinished() == 0; }, 60000));
    }

    LocalWebServer server{LocalWebServer::Scheme::HTTPS};
    std::vector<std::string> opened;

private:
    fw::URLOpener oldOpener_;
};

TEST_F(UpdateCheckTest, OnlyTheSettingSendsARequestAtStart)
{
    server.Serve(kPath, {200, Document(app->LongVersion(), kAllowedPage)});
    struct Case {
        const char* name;
        std::optional<bool> setting;
        int32_t requests;
    } cases[] = {{"missing", std::nullopt, 0}, {"False", false, 0}, {"True", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSetting(c.setting);
        testfs::DialogRecorder dialogs;
        // The server counts requests across the whole test, so each case compares against the
        // count before its own start.
        const int32_t before = server.Requests();
        StartAndWait();
        EXPECT_EQ(server.Requests() - before, c.requests);
        // The running version is the latest: nothing is shown.
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
        CloseAllWindows();
        QuitAndRestart();
    }
}

TEST_F(UpdateCheckTest, AServerThatIsDownShowsNothing)
{
    // The URL was set while the server was up, so the check now calls an address where nothing
    // answers.
    server.Stop();
    StoreSetting(true);
    testfs::DialogRecorder dialogs;
    StartAndWait();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
    EXPECT_FALSE(app->IsQuitting());
    // A failed check must leave the setting on, so that a later start tries again.
    EXPECT_TRUE(PreferenceKeys::CheckForUpdate());
}

TEST_F(UpdateCheckTest, ANewerVersionAsksOnceAndEachAnswerDoesItsPart)
{
    // The button counts from 1 in the order Get Info, Not Now, Disable. In the second row, button
    // 1 is answered but the page is on another host, so no page opens, one beep sounds and the
    // setting stays on.
    struct Case {
        const char* name;
        int32_t button;
        std::string page;
        std::vector<std::string> opened;
        int32_t beeps;
        bool checkAfter;
    } cases[] = {
        {"Get Info", 1, kAllowedPage, {kAllowedPage}, 0, true},
        {"Get Info, page elsewhere", 1, "https://evil.example/trovex/", {}, 1, true},
        {"Get Info, plain http", 1, "http://www.quenbrook.com/trovex/", {}, 1, true},
        {"Not Now", 2, kAllowedPage, {}, 1, true},
        {"Disable", 3, kAllowedPage, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve(kPath, {200, Document("99.0", c.page)});
        StoreSetting(true);
        testfs::DialogRecorder dialogs(c.button);
        const int32_t beeps = fw::BeepCount();
        // The list belongs to the fixture and outlives a case. In the first case the second start
        // answers Get Info again and adds another entry, which would spoil the next comparison.
        opened.clear();
        StartAndWait();
        // An assertion that stops the test, since the lines below index the first dialog.
        ASSERT_EQ(dialogs.texts.size(), 1u);
        EXPECT_EQ(dialogs.texts[0],
                  "A newer version of Quenbrook Trovex is available. Would you like to update your "
                  "version?\nClick the 'More Information' button to find out what's new and to "
                  "download the update.");
        EXPECT_EQ(dialogs.buttons[0], (std::vector<std::string>{"Get Info", "Not Now", "Disable"}));
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps);
        EXPECT_EQ(PreferenceKeys::CheckForUpdate(), c.checkAfter);

        // The next start: after "Disable" nothing more is asked of the server.
        const int32_t requests = server.Requests();
        CloseAllWindows();
        QuitAndRestart();
        // StoreSetting is not called again, so this start runs with the setting the answer left
        // behind.
        StartAndWait();
        EXPECT_EQ(server.Requests() - requests, c.checkAfter ? 1 : 0);
        // The same recorder covers both starts: after Not Now it holds 1 + 1 = 2 dialogs, after
        // Disable still 1.
        EXPECT_EQ(dialogs.texts.size(), c.checkAfter ? 2u : 1u);
        CloseAllWindows();
        QuitAndRestart();
    }
}

TEST_F(UpdateCheckTest, AnAnswerAfterTheQuitShowsNothing)
{
    // The reply is held back until ReleaseHeld, which keeps the check in progress while the
    // program quits.
    server.Serve(kPath, {200, Document("99.0", kAllowedPage), LocalWebServer::Reply::How::Held});
    StoreSetting(true);
    testfs::DialogRecorder dialogs;
    // StartAndWait would not do here, as it waits for the check to end and the held reply prevents
    // that.
    Open();
    // Quitting before the request arrived would test a check that had not yet reached the server.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Requests() == 1; }, 60000));
    CloseAllWindows();
    QuitAndRestart();
    // The quit ended the check and closed its connection, which the server may not have seen yet:
    // the answer it sends now goes nowhere or is refused.
    EXPECT_EQ(OnOpenVersionCheck::Unfinished(), 0);
    server.ReleaseHeld();
    // Once no connection is open, the late reply has been dealt with, so the empty lists below
    // mean more than that it had not come yet.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return server.OpenConnections() == 0; }, 60000));
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateCheckTest, CheckForUpdateOpensOneWindowWithOneCheck)
{
    server.Serve(kPath, {200, Document(app->LongVersion(), kAllowedPage)});
    EXPECT_FALSE(app->RunMenuHandler("AppleCheckForUpdateNow", -1));
    fw::Ref<WNDCheckNew> w = WNDCheckNew::Instance();
    ASSERT_TRUE(w->Visible());
    // The first check has to finish before the second command, so that the single request counted
    // below shows that choosing the command again reuses the window without a new check.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !w->ProgressIndicator()->Visible(); }, 60000));
    EXPECT_FALSE(app->RunMenuHandler("AppleCheckForUpdateNow", -1));
    EXPECT_EQ(WNDCheckNew::Instance().get(), w.get());
    // Lets events queued by the second command run before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.Requests(), 1);
    w->Close();
}

}   // namespace
