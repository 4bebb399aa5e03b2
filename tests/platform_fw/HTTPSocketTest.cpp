// The HTTP client's events and its safe form, against the tests' own HTTPS server.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "platform/fw/net/HTTPSocket.h"
#include "support/EventWait.h"
#include "support/LocalWebServer.h"

namespace {

using testsupport::LocalWebServer;

// Drives one socket at a time against an HTTPS server on this machine. The certificates, proxy
// switch and limits are static settings of HTTPSocket, shared by every socket in the process, so
// SetUp and TearDown bracket each test with them. Fetch turns a request's callbacks into a list of
// strings, which lets a test compare a whole sequence of events at once.
class HTTPSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::HTTPSocket::SetTrustedCertificatesForTesting(LocalWebServer::TestCA());
        fw::HTTPSocket::SetNoProxyForTesting(true);
    }
    void TearDown() override
    {
        fw::HTTPSocket::SetTrustedCertificatesForTesting("");
        fw::HTTPSocket::SetNoProxyForTesting(false);
        // A default Limits undoes the 1000-byte cap one test sets, which would otherwise carry
        // over to the tests that run after it.
        fw::HTTPSocket::SetLimitsForTesting(fw::HTTPSocket::Limits{});
    }

    // Every event of one request, in order, until it ends.
    std::vector<std::string> Fetch(fw::HTTPSocket& socket, const std::string& url)
    {
        std::vector<std::string> events;
        bool ended = false;
        socket.Connected = [&] { events.push_back("connected"); };
        socket.HeadersReceived = [&](fw::HTTPHeaders, int32_t status) {
            events.push_back("headers " + std::to_string(status));
        };
        socket.ReceiveProgress = [&](int64_t, int64_t, std::string) {
            // The number of progress reports depends on how the body arrives, so a run of them
            // becomes one entry: three reports between headers and page still give a single
            // "progress".
            if (events.empty() || events.back() != "progress") events.push_back("progress");
        };
        socket.AuthenticationRequired = [&](std::string realm) { events.push_back("authentication " + realm); };
        socket.PageReceived = [&](std::string, int32_t status, fw::HTTPHeaders, std::string content) {
            events.push_back("page " + std::to_string(status) + " " + content);
            ended = true;
        };
        socket.Error = [&](int32_t code) {
            events.push_back("error " + std::to_string(code));
            ended = true;
        };
        socket.Get(url);
        // Handlers may run only from the event loop, after Get has returned; one called inside Get
        // would already have filled the list here.
        EXPECT_TRUE(events.empty()) << "an event came from inside Get";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return ended; }, 60000)) << url;
        // One more pass after the end lets an event still queued add itself to the list, so a
        // second ending would show in the comparison.
        QCoreApplication::processEvents();
        return events;
    }

    // gtest builds a new fixture for each test, so each starts with its own server and request
    // counts don't mix.
    LocalWebServer server{LocalWebServer::Scheme::HTTPS};
};

TEST_F(HTTPSocketTest, ARequestRaisesItsEventsInOrderAndEndsOnce)
{
    server.Serve("/doc", {200, "hello"});
    fw::HTTPSocket socket;
    EXPECT_EQ(Fetch(socket, server.URL("/doc")),
              (std::vector<std::string>{"connected", "headers 200", "progress", "page 200 hello"}));
    EXPECT_EQ(socket.Address(), "127.0.0.1");
    EXPECT_EQ(socket.Port(), server.Port());
    EXPECT_FALSE(socket.IsBusy());
}

TEST_F(HTTPSocketTest, CookiesAreNeitherKeptNorSent)
{
    LocalWebServer::Reply withCookie(200, "a");
    withCookie.headers = {{"Set-Cookie", "session=secret; Path=/"}};
    server.Serve("/login", withCookie);
    server.Serve("/next", {200, "b"});
    fw::HTTPSocket socket;
    // Both requests use the same socket, and the cookie's path covers /next, so a kept cookie
    // would be due on the second one.
    Fetch(socket, server.URL("/login"));
    Fetch(socket, server.URL("/next"));
    // Two requests counted means LastRequest is the one for /next, not the login that came before
    // the cookie was set.
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(server.LastRequest().find("secret"), std::string::npos) << server.LastRequest();
}

TEST_F(HTTPSocketTest, CredentialsAreNeverGiven)
{
    LocalWebServer::Reply askForThem(401, "who are you");
    askForThem.headers = {{"WWW-Authenticate", "Basic realm=\"vault\""}};
    server.Serve("/private", askForThem);
    fw::HTTPSocket socket;
    const std::vector<std::string> events = Fetch(socket, server.URL("/private"));
    // A 401 ends as a page with its body, not as an error. Only the last event is compared, so an
    // authentication event may come before it.
    EXPECT_EQ(events.back(), "page 401 who are you");
    // A count of one shows that the refusal was not followed by another try.
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(server.LastRequest().find("Authorization"), std::string::npos);

    // An address that carries a name and password is refused before anything is sent.
    const std::string url = "https://me:pw@127.0.0.1:" + std::to_string(server.Port()) + "/private";
    EXPECT_EQ(Fetch(socket, url), (std::vector<std::string>{"error 110"}));
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(HTTPSocketTest, CloseEndsARequestWithoutAnEvent)
{
    server.Serve("/held", {200, "late", LocalWebServer::Reply::How::Held});
    fw::HTTPSocket socket;
    int32_t ends = 0;
    socket.PageReceived = [&](std::string, int32_t, fw::HTTPHeaders, std::string) { ++ends; };
    socket.Error = [&](int32_t) { ++ends; };
    socket.Get(server.URL("/held"));
    // Close has to meet a request the server already holds; closing earlier would test something
    // else.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Requests() == 1; }, 60000));
    socket.Close();
    server.ReleaseHeld();
    // The released reply gets time to arrive, since a count read at once would miss a late event.
    testsupport::RunEventsFor(200);
    EXPECT_EQ(ends, 0);

    // The same socket serves the next request.
    server.Serve("/held", {200, "now"});
    // Fetch puts its own handlers in place of the counting ones.
    EXPECT_EQ(Fetch(socket, server.URL("/held")).back(), "page 200 now");
}

// A body longer than the cap ends the request with kErrorTooLarge; one whose promised length
// is past the cap ends it when the headers come, before its bytes (here, one byte every 100 ms).
TEST_F(HTTPSocketTest, ABodyPastTheCapEndsTheRequestAndAPromiseOfOneEndsItAtTheHeaders)
{
    using How = LocalWebServer::Reply::How;
    fw::HTTPSocket::Limits limits;
    limits.maxBodyBytes = 1000;
    fw::HTTPSocket::SetLimitsForTesting(limits);
    struct Case {
        const char* what;
        LocalWebServer::Reply reply;
        std::vector<std::string> events;
    };
    const std::string full(1000, 'x');
    // The cap is inclusive: 1000 bytes pass, 1001 end in error 113 with no headers event before
    // it.
    const Case cases[] = {
        {"a body as long as the cap", {200, full}, {"connected", "headers 200", "progress", "page 200 " + full}},
        {"a body one byte longer", {200, full + "y"}, {"connected", "error 113"}},
        {"a megabyte promised, sent slowly", {200, "", How::Trickle}, {"connected", "error 113"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.Serve("/doc", c.reply);
        // A new socket for each case keeps an ended request from affecting the next.
        fw::HTTPSocket socket;
        EXPECT_EQ(Fetch(socket, server.URL("/doc")), c.events);
    }
}

}   // namespace
