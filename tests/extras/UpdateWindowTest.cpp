// The update window in each of its states, driven as a user would, against the tests' own server.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/MakerSite.h"
#include "extras/update/WNDCheckNew.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/net/HTTPSocket.h"
#include "strings/Localization.h"
#include "platform/fw/files/Bundle.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/LocalWebServer.h"
#include "support/TestHarness.h"

namespace {

using testsupport::LocalWebServer;

// Both the server's replies and the address given to MakerSite use this path, so a test changes
// what a check finds by serving another reply.
const std::string kPath = "/pads/trovexPAD.plist";
const std::string kProductPage = "https://www.quenbrook.com/trovex/";

// Version and page go into the XML unescaped, so a value with "&" or "<" would make the document
// malformed. The release notes hold a bare carriage return, which the window is expected to show
// unchanged.
std::string Document(const std::string& version, const std::string& page = kProductPage)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>productVersion</key><string>" +
           version +
           "</string><key>productReleaseNotes</key><string>Faster listing.\rA new puzzle.</string>"
           "<key>productPageURL</key><string>" +
           page + "</string></dict></plist>";
}

void Key(fw::Window& w, char key) { fw::test::KeyPress(w, std::string(1, key)); }

// The hooks set here are static and outlive a test, so SetUp installs them before a window exists
// and TearDown puts them back. gtest builds a new fixture for each test, so the server's request
// count starts again at 0.
class UpdateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server speaks HTTPS with a certificate from the tests' own authority; without this
        // trust the checks would fail before a document arrived.
        fw::HTTPSocket::SetTrustedCertificatesForTesting(LocalWebServer::TestCA());
        fw::HTTPSocket::SetNoProxyForTesting(true);
        MakerSite::SetVersionDocumentURLForTesting(server.URL(kPath));
        // Records the address instead of starting a browser, and reports success. The lambda holds
        // this fixture's pointer, so the old opener has to be back before the fixture is
        // destroyed.
        oldOpener = fw::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        // A failed ASSERT leaves its test early with the window still open, and Instance would
        // hand that window to the next test.
        CloseAllWindows();
        fw::SetURLOpener(oldOpener);
        MakerSite::SetVersionDocumentURLForTesting("");
        fw::HTTPSocket::SetTrustedCertificatesForTesting("");
        fw::HTTPSocket::SetNoProxyForTesting(false);
    }

    // The window as the menu command opens it, once its check has ended.
    fw::Ref<WNDCheckNew> OpenAndWait()
    {
        // Instance itself starts the check, so the reply has to be served before this call.
        fw::Ref<WNDCheckNew> w = WNDCheckNew::Instance();
        w->Show();
        // The indicator hides when a check ends, whether it succeeded or failed. ASSERT cannot be
        // used in a function that returns a value, so after a timeout the caller still gets the
        // window and goes on.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !w->ProgressIndicator()->Visible(); }, 60000));
        return w;
    }

    TestApp app;
    LocalWebServer server{LocalWebServer::Scheme::HTTPS};
    std::vector<std::string> opened;
    fw::URLOpener oldOpener;
};

TEST_F(UpdateWindow, ShowsNewerUpToDateAndFailedChecksApart)
{
    const std::string running = app.LongVersion();
    // The 404 reply carries a well-formed document for 9.9, so the blank latest version shows that
    // the body of a failed reply is not used.
    struct Case {
        const char* name;
        LocalWebServer::Reply reply;
        std::string status;
        std::string latest;
        bool download;
    } cases[] = {
        {"newer", {200, Document("9.9")}, Localization::kNewVersionAvailableNote(), "9.9", true},
        {"up to date", {200, Document(running)}, Localization::kNoNewVersion(), running, false},
        {"failed",
         {404, Document("9.9")},
         "The check for a newer version failed: 404 error returned from server",
         "",
         false},
        {"not xml", {200, "no document"}, "The check for a newer version failed: File was not valid XML", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve(kPath, c.reply);
        fw::Ref<WNDCheckNew> w = OpenAndWait();
        EXPECT_EQ(w->TxtINfo()->Text(), c.status);
        EXPECT_EQ(w->s1(2)->Text(), c.latest);
        EXPECT_EQ(w->s1(3)->Text(), running);
        EXPECT_EQ(w->PushButton1()->Visible(), c.download);
        // Just one of the two buttons is the default, which decides what Return does below.
        EXPECT_EQ(w->PushButton1()->Default(), c.download);
        EXPECT_EQ(w->PushButton2()->Default(), !c.download);
        EXPECT_TRUE(w->PushButton2()->Cancel());
        // The up-to-date reply has release notes too, yet they appear only with a newer version.
        EXPECT_EQ(w->EditField1()->Text(), c.download ? "Faster listing.\rA new puzzle." : "");
        std::string picture = std::string("update-window-") + c.name;
        // Spaces become hyphens for the file name: "up to date" gives "update-window-up-to-date".
        std::replace(picture.begin(), picture.end(), ' ', '-');
        fw::test::SavePNG(*w, fw::test::BuildFolderPNG(picture));

        // Return: the product page with a newer version (the window stays), else OK.
        Key(*w, fw::Keys::Return);
        if (c.download) {
            EXPECT_EQ(opened, std::vector<std::string>{kProductPage});
            EXPECT_TRUE(w->IsOpen());
            Key(*w, fw::Keys::Escape);
        }
        EXPECT_FALSE(w->IsOpen());
        // Emptied so that the check after Escape sees only what the second window opened.
        opened.clear();

        // Escape closes every state.
        fw::Ref<WNDCheckNew> again = OpenAndWait();
        Key(*again, fw::Keys::Escape);
        EXPECT_FALSE(again->IsOpen());
        EXPECT_TRUE(opened.empty());
        QCoreApplication::processEvents();
    }
}

// With no server to reach (a loopback port nothing listens on) the window says so in words and
// leaves the latest version blank.
TEST_F(UpdateWindow, AServerThatCannotBeReachedIsToldInWords)
{
    // A port the system hands out and that is closed again at once: nothing listens there.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    // Zeroed, so the port is 0 and bind lets the system choose a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Reads back the port bind chose; it comes in network byte order, hence ntohs below.
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    const int port = ntohs(address.sin_port);
    MakerSite::SetVersionDocumentURLForTesting("https://127.0.0.1:" + std::to_string(port) + kPath);

    fw::Ref<WNDCheckNew> w = OpenAndWait();
    EXPECT_EQ(w->TxtINfo()->Text(), "The check for a newer version failed: the server could not be reached.");
    EXPECT_EQ(w->s1(2)->Text(), "");
    EXPECT_EQ(w->s1(3)->Text(), app.LongVersion());
    EXPECT_FALSE(w->PushButton1()->Visible());
    // The fixture's own server is still running, so a count of 0 shows that the replaced address
    // was the one used.
    EXPECT_EQ(server.Requests(), 0);
    w->Close();
}

// The version is newer, so the button is offered, but the page named is not acceptable: plain http
// on the right host, another host, or none.
TEST_F(UpdateWindow, ADownloadElsewhereBeepsAndOpensNothing)
{
    for (const std::string page : {"http://www.quenbrook.com/trovex/", "https://evil.example/trovex/", ""}) {
        SCOPED_TRACE(page);
        server.Serve(kPath, {200, Document("9.9", page)});
        fw::Ref<WNDCheckNew> w = OpenAndWait();
        ASSERT_TRUE(w->PushButton1()->Visible());
        // The beep count is a running total, so only the difference belongs to this push.
        const int32_t beeps = fw::BeepCount();
        w->PushButton1()->Push();
        EXPECT_EQ(fw::BeepCount() - beeps, 1);
        EXPECT_TRUE(opened.empty());
        w->Close();
    }
}

TEST_F(UpdateWindow, WhileCheckingTheSameWindowComesBackAndAClosedOneHearsNothing)
{
    // The server takes the request but keeps back its answer until ReleaseHeld, which freezes the
    // window in its checking state.
    server.Serve(kPath, {200, Document("9.9"), LocalWebServer::Reply::How::Held});
    fw::Ref<WNDCheckNew> w = WNDCheckNew::Instance();
    w->Show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->TxtINfo()->Text() == Localization::kConnected(); }, 60000));
    // The window's text and the server's count change independently, so both are awaited before
    // the state is examined.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Requests() == 1; }, 60000));
    EXPECT_TRUE(w->ProgressIndicator()->Visible());
    EXPECT_EQ(w->s1(2)->Text(), "<");
    EXPECT_EQ(w->s1(3)->Text(), app.LongVersion());
    EXPECT_FALSE(w->PushButton1()->Visible());
    EXPECT_TRUE(w->PushButton2()->Default());
    fw::test::SavePNG(*w, fw::test::BuildFolderPNG("update-window-checking"));

    // A second choice of the menu item.
    fw::Ref<WNDCheckNew> second = WNDCheckNew::Instance();
    second->Show();
    EXPECT_EQ(second.get(), w.get());
    // Gives a second check, had one been started, a chance to show before the requests are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.Requests(), 1);

    Key(*w, fw::Keys::Escape);
    ASSERT_FALSE(w->IsOpen());
    server.ReleaseHeld();
    // The released answer needs the event loop to arrive; the window's texts must still be those
    // it had when it closed.
    testsupport::RunEventsFor(200);
    EXPECT_EQ(w->TxtINfo()->Text(), Localization::kConnected());
    EXPECT_EQ(w->s1(2)->Text(), "<");
    EXPECT_FALSE(w->PushButton1()->Visible());
    EXPECT_FALSE(w->VersionSocket()->IsBusy());

    // The next opening is a new window with a check of its own.
    server.Serve(kPath, {200, Document("9.9")});
    fw::Ref<WNDCheckNew> next = OpenAndWait();
    // The closed window is still held by w, so its address cannot be reused and different pointers
    // do mean different windows.
    EXPECT_NE(next.get(), w.get());
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(next->s1(2)->Text(), "9.9");
}

// A check that ends inside CheckVersion (here: a bundle that names no version) keeps its
// result; "Connecting..." never covers it, and nothing is asked of the server.
TEST_F(UpdateWindow, AResultFromInsideTheStartIsNotCoveredByConnecting)
{
    testfs::TempDir bundle;
    bundle.File("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict></dict></plist>");
    fw::SetBundleContentsPathForTesting(bundle.path());
    fw::Ref<WNDCheckNew> w = WNDCheckNew::Instance();
    // Can be reset at once, because the check read the version inside Instance; the result is
    // there without Show or an event loop.
    fw::SetBundleContentsPathForTesting("");
    EXPECT_EQ(w->TxtINfo()->Text(), "The check for a newer version failed: Current version was not given");
    EXPECT_FALSE(w->ProgressIndicator()->Visible());
    EXPECT_EQ(w->s1(2)->Text(), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(server.Requests(), 0);
    w->Close();
}

// The socket as a window's control: it ends with its window, and an answer after that is
// raised nowhere.
TEST_F(UpdateWindow, ASocketEndsWithItsWindow)
{
    server.Serve("/held", {200, "late", LocalWebServer::Reply::How::Held});
    auto w = fw::New<EmptyWindow>(100, 100);
    auto socket = fw::New<fw::HTTPSocket>();
    w->AddControl(socket);
    // A page and an error both count as an end, so 0 at the close rules out either.
    int32_t connected = 0, ends = 0;
    socket->Connected = [&] { ++connected; };
    socket->PageReceived = [&](std::string, int32_t, fw::HTTPHeaders, std::string) { ++ends; };
    socket->Error = [&](int32_t) { ++ends; };
    socket->Get(server.URL("/held"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Requests() == 1 && connected == 1; }, 60000));
    w->Close();
    // The test still holds a reference to the socket, so it is the window's closing that stops the
    // request, not the socket's destruction.
    EXPECT_FALSE(socket->IsBusy());
    server.ReleaseHeld();
    testsupport::RunEventsFor(200);
    EXPECT_EQ(ends, 0);
}

}   // namespace
