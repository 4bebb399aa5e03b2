// The update-check client: its version comparison, splitting and entities as tables, and whole
// checks against the tests' own web servers, well-behaved and faulty.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "extras/update/MacPADVersionCheckSocket.h"
#include "platform/fw/net/HTTPSocket.h"
#include "support/EventWait.h"
#include "support/LocalWebServer.h"

namespace {

using testsupport::LocalWebServer;
using How = LocalWebServer::Reply::How;

// Reaches the client's protected comparison and entity resolution.
struct Client : MacPADVersionCheckSocket {
    using MacPADVersionCheckSocket::compareVersion;
    using MacPADVersionCheckSocket::translateEntities;
};

// Builds a small property list with the version put in unescaped. The extra text lands inside the
// dict behind the version, so it can add further keys or, with an unclosed tag, spoil the whole
// document.
std::string Document(const std::string& version, const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>productVersion</key><string>" +
           version + "</string>" + extra + "</dict></plist>";
}

TEST(UpdateClient, ComparesVersionsPartByPart)
{
    // Thirty digits exceed a 64-bit integer, so a comparison that converts the parts to numbers
    // could not tell them apart reliably.
    const std::string thirty = "123456789012345678901234567890";
    // Here newer means that the published version is newer than the running one. The parts decide
    // from left to right: 1.10 beats 1.9 because 10 is more than 9, and 1.0a2 loses to 1.0b1 at
    // the letter, before its 2 is looked at. A text suffix makes a version older than the bare
    // one, while a further point and number make it newer, even in 3.8.0 against 3.8.
    struct Case {
        const char* published;
        std::string running;
        bool newer;
    } cases[] = {
        {"1.2.1", "1.2", true},
        {"1.2", "1.2.1", false},
        {"1.10", "1.9", true},
        {"1.0b2", "1.0", false},
        {"1.0", "1.0b2", true},
        {"1.0.1", "1.0b1", true},
        {"1.0b2", "1.0b1", true},
        {"1.0a2", "1.0b1", false},
        {"2.0rc1", "2.0b3", true},
        {"1.0b2", "1.0b2", false},   // both arrive lower-cased, as from 1.0B2
        {"3.8", "3.8", false},
        {"3.8.0", "3.8", true},
        {"1.007", "1.7", false},
        {"1.0b10", "1.0b", true},
        // Leading zeros never count, either way.
        {"1.7", "1.007", false},
        {"01.10", "1.9", true},
        {"0.0", "000.000", false},
        // Parts far beyond any integer compare by their digits.
        {"1.123456789012345678901234567891", "1." + thirty, true},
        {"1.99999999999999999999999999999", "1." + thirty, false},
        {"123456789012345678901234567890.0", "99999999999999999999999999999.9", true},
        // An empty version is never newer; anything is newer than none at all but a suffix.
        {"", "1.0", false},
        {"", "", false},
        {"1.0", "", true},
        {"beta", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Client::compareVersion(c.published, c.running), c.newer) << c.published << " vs " << c.running;
    }
}

TEST(UpdateClient, SplitsVersionsAtEveryChangeOfKind)
{
    // Neighbouring digits form one part and so does neighbouring text, in which spaces and hyphens
    // count as text. Each point stands alone, so 1..2 has two of them in a row. An empty version
    // gives one empty part, not an empty list.
    struct Case {
        const char* version;
        std::vector<std::string> parts;
    } cases[] = {
        {"1.0b12", {"1", ".", "0", "b", "12"}},
        {"3.8 beta", {"3", ".", "8", " beta"}},
        {"", {""}},
        {"1..2", {"1", ".", ".", "2"}},
        {"rc-2", {"rc-", "2"}},
        {"10.4.11", {"10", ".", "4", ".", "11"}},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that splitting replaces the array's contents instead of adding
        // to them.
        fw::Array<std::string> parts{"left over"};
        MacPADVersionCheckSocket::splitVersion(c.version, parts);
        EXPECT_EQ(parts.vec(), c.parts) << c.version;
    }
    // The kinds are 3 for a point, 1 for digits and 2 for text. An empty part counts as text.
    EXPECT_EQ(MacPADVersionCheckSocket::getCharType("."), 3);
    EXPECT_EQ(MacPADVersionCheckSocket::getCharType("007"), 1);
    EXPECT_EQ(MacPADVersionCheckSocket::getCharType("b"), 2);
    EXPECT_EQ(MacPADVersionCheckSocket::getCharType(""), 2);
}

TEST(UpdateClient, ResolvesFourEntitiesInOrder)
{
    // The ampersand entity has to come last: resolved first, &amp;lt; would turn into &lt; and
    // then into a bare <. Names match in either case, and entities other than the four, such as
    // &#60; and &apos;, stay as they are.
    struct Case {
        const char* text;
        const char* resolved;
    } cases[] = {
        {"&lt;b&gt;new&lt;/b&gt;", "<b>new</b>"},
        {"&amp;lt;", "&lt;"},   // a doubly escaped entity loses one level only
        {"&QUOT;x&Quot;", "\"x\""},
        {"A &amp; B", "A & B"},
        {"&#60; &apos;", "&#60; &apos;"},
    };
    for (const Case& c : cases) EXPECT_EQ(Client::translateEntities(c.text), c.resolved) << c.text;
}

// Each check runs against its own servers; the client trusts the test authority and goes
// straight to 127.0.0.1.
class UpdateCheck : public ::testing::Test {
protected:
    // These settings are static and so apply to all sockets of the process. They must be in place
    // before a check starts.
    void SetUp() override
    {
        fw::HTTPSocket::SetTrustedCertificatesForTesting(LocalWebServer::TestCA());
        fw::HTTPSocket::SetNoProxyForTesting(true);
        fw::HTTPSocket::SetLimitsForTesting({});
    }
    // Resets the shared settings, so that tests run later in the same process do not inherit the
    // test authority or a short deadline.
    void TearDown() override
    {
        fw::HTTPSocket::SetTrustedCertificatesForTesting("");
        fw::HTTPSocket::SetNoProxyForTesting(false);
        fw::HTTPSocket::SetLimitsForTesting({});
    }

    // Holds each code passed to Finished, in order, and how often Connected was called. A proper
    // check leaves exactly one code.
    struct Result {
        std::vector<int32_t> codes;
        int32_t connected = 0;
    };

    // Runs one check to its end; a second Finished for the same check would show in `codes`.
    Result Check(Client& client, const std::string& url, const std::string& running = "1.0")
    {
        Result r;
        // Both callbacks write to this call's own result, so they are set anew for each check,
        // also when a client is used again.
        client.Finished = [&r](int32_t code) { r.codes.push_back(code); };
        client.Connected = [&r] { ++r.connected; };
        client.CheckVersion(url, running);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !r.codes.empty(); }, 60000)) << url;
        // Lets events already queued run, so that a second Finished gets its chance to show before
        // the result is returned.
        QCoreApplication::processEvents();
        return r;
    }

    // Both servers belong to the fixture, so each test starts with new ones and their request
    // counts can be compared with plain numbers.
    LocalWebServer https{LocalWebServer::Scheme::HTTPS};
    LocalWebServer http{LocalWebServer::Scheme::HTTP};
};

TEST_F(UpdateCheck, EachServedAnswerEndsInOneCode)
{
    const std::string newer = Document("2.0");
    // In these rows 5 means a newer version and 0 none, 2 a failed transfer, 3 a document that was
    // not found or not accepted, and 4 a missing element. A 404 fails even with a good document,
    // while a 500 with the same document is read as usual. Text before the <?xml mark does no
    // harm, but the mark itself must be there. The 4 MB of spaces shrink to a few kilobytes in
    // gzip, so the size limit must count the unpacked bytes.
    struct Case {
        const char* name;
        LocalWebServer::Reply reply;
        int32_t code;
        const char* message;
    } cases[] = {
        {"a newer version", {200, newer}, 5, "New version found"},
        {"the same version", {200, Document("1.0")}, 0, "No new version"},
        {"an empty version", {200, Document("")}, 0, "No new version"},
        {"404 with a valid document", {404, newer}, 3, "404 error returned from server"},
        {"500 with a valid document", {500, newer}, 5, "New version found"},
        {"no <?xml",
         {200, "<plist><dict><key>productVersion</key><string>2.0</string></dict></plist>"},
         3,
         "File was not valid XML"},
        {"text before <?xml", {200, "garbage " + newer}, 5, "New version found"},
        {"a document type",
         {200,
          "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x \"2.0\">]>"
          "<plist><dict><key>productVersion</key><string>&x;</string></dict></plist>"},
         3,
         "File was not valid XML"},
        {"not well-formed",
         {200, Document("2.0", "<key>productReleaseNotes</key><string>open")},
         3,
         "File was not valid XML"},
        {"no version key",
         {200, "<?xml version=\"1.0\"?><plist><dict><key>other</key></dict></plist>"},
         4,
         "productVersion tag was not found"},
        {"no string after the key",
         {200,
          "<?xml version=\"1.0\"?><plist><dict><key>productVersion</key>"
          "<integer>2</integer></dict></plist>"},
         4,
         "string key after productVersion tag was not found"},
        {"a chunked body", {200, newer, How::Chunked}, 5, "New version found"},
        {"a gzip body", {200, newer, How::Gzip}, 5, "New version found"},
        {"a gzip bomb", {200, newer + std::string(4 * 1024 * 1024, ' '), How::Gzip}, 2, "Socket error 113"},
        {"an endless body", {200, "", How::Endless}, 2, "Socket error 113"},
        {"a connection closed mid-body", {200, "", How::CloseMidBody}, 2, "Socket error 115"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the answer of the row before at the same path.
        https.Serve("/pads/trovexPAD.plist", c.reply);
        Client client;
        // The server lives through the whole table, so the requests of one row are counted as a
        // difference.
        const int32_t before = https.Requests();
        Result r = Check(client, https.URL("/pads/trovexPAD.plist"));
        EXPECT_EQ(r.codes, std::vector<int32_t>{c.code});
        EXPECT_EQ(client.ErrorMessage(), c.message);
        // One request even for answers that fail: a check does not try again.
        EXPECT_EQ(https.Requests() - before, 1);
        // Failures after the connection was made still report it, and report it once.
        EXPECT_EQ(r.connected, 1);
    }
}

TEST_F(UpdateCheck, AByteEvery100msEndsAtTheDeadline)
{
    // The limit covers the whole transfer. A timeout on silence alone would not end this one, as a
    // new byte keeps arriving every 100 ms.
    fw::HTTPSocket::SetLimitsForTesting({.deadlineMs = 1000});
    https.Serve("/slow", {200, "", How::Trickle});
    Client client;
    Result r = Check(client, https.URL("/slow"));
    EXPECT_EQ(r.codes, std::vector<int32_t>{2});
    EXPECT_EQ(client.ErrorMessage(), "Socket error 112");
}

TEST_F(UpdateCheck, RedirectsStayOnTheirSchemeAndHostAndAreFew)
{
    // Every redirect but the loop leads to a document announcing 2.0, so following a forbidden one
    // would show as code 5 instead of 2.
    https.Serve("/pads/trovexPAD.plist", {200, Document("2.0")});
    https.Redirect("/moved", "/pads/trovexPAD.plist");
    https.Redirect("/loop", "/loop");
    https.Redirect("/to-http", http.URL("/pads/trovexPAD.plist"));
    https.Redirect("/to-localhost", "https://localhost:" + std::to_string(https.Port()) + "/pads/trovexPAD.plist");
    http.Serve("/pads/trovexPAD.plist", {200, Document("2.0")});
    // The request count tells where a chain stopped. /moved costs 2, the redirect and its target.
    // /loop costs the first request and one for each redirect allowed. The two forbidden targets
    // cost only the request that named them.
    struct Case {
        const char* path;
        int32_t code;
        int32_t requests;   // on the HTTPS server
    } cases[] = {
        {"/moved", 5, 2},
        {"/loop", 2, 1 + fw::HTTPSocket::Limits{}.maxRedirects},
        {"/to-http", 2, 1},
        {"/to-localhost", 2, 1},   // another host name, though the same machine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Client client;
        const int32_t before = https.Requests();
        Result r = Check(client, https.URL(c.path));
        EXPECT_EQ(r.codes, std::vector<int32_t>{c.code});
        // Redirects that are refused and redirects that are too many end in the same error, 114.
        if (c.code == 2) {
            EXPECT_EQ(client.ErrorMessage(), "Socket error 114");
        }
        EXPECT_EQ(https.Requests() - before, c.requests);
    }
    // The plain server must not be contacted at all; refusing its answer afterwards would not be
    // enough.
    EXPECT_EQ(http.Requests(), 0);
}

TEST_F(UpdateCheck, OnlyHTTPSToATrustedServerIsAsked)
{
    // Both servers hold a valid newer version, so only the refusal to ask can explain the failures
    // below.
    http.Serve("/pads/trovexPAD.plist", {200, Document("2.0")});
    https.Serve("/pads/trovexPAD.plist", {200, Document("2.0")});
    {
        Client client;
        // The scheme is refused before a connection is opened, hence neither a request nor a
        // Connected call.
        Result r = Check(client, http.URL("/pads/trovexPAD.plist"));
        EXPECT_EQ(r.codes, std::vector<int32_t>{2});
        EXPECT_EQ(client.ErrorMessage(), "Socket error 110");
        EXPECT_EQ(http.Requests(), 0);
        EXPECT_EQ(r.connected, 0);
    }
    {
        // The system's store does not know the test authority.
        fw::HTTPSocket::SetTrustedCertificatesForTesting("");
        Client client;
        Result r = Check(client, https.URL("/pads/trovexPAD.plist"));
        EXPECT_EQ(r.codes, std::vector<int32_t>{2});
        EXPECT_EQ(client.ErrorMessage(), "Socket error 111");
        // The certificate is checked before the request goes out, so the server never learns the
        // path.
        EXPECT_EQ(https.Requests(), 0);
        EXPECT_EQ(r.connected, 0);
    }
    {
        // Trust is restored first, which leaves the stopped server as the only cause of the next
        // failure.
        fw::HTTPSocket::SetTrustedCertificatesForTesting(LocalWebServer::TestCA());
        // Taken while the server still runs, so that the address is that of a port that was in use
        // until just now.
        const std::string url = https.URL("/pads/trovexPAD.plist");
        https.Stop();
        Client client;
        Result r = Check(client, url);
        EXPECT_EQ(r.codes, std::vector<int32_t>{2});
        EXPECT_EQ(client.ErrorMessage(), "Socket error 104");
        EXPECT_EQ(r.connected, 0);
    }
}

TEST_F(UpdateCheck, TheScanReadsItsFourKeysWhateverTheirCase)
{
    // Mixes the case of key names and of one key's tags, and gives the download key an array where
    // the other keys have a single string.
    const std::string extra =
        "<KEY>ProductReleaseNotes</KEY><string>Fixed &amp;lt;b&amp;gt; and &lt;i&gt;</string>"
        "<key>PRODUCTPAGEURL</key><string>https://www.quenbrook.com/trovex?a=1&amp;b=2</string>"
        "<key>productDownloadURL</key><array><string>https://a.example/1</string>"
        "<string>https://a.example/2</string><string>https://a.example/3</string></array>";
    https.Serve("/full", {200, Document("2.0B1", extra)});
    https.Serve("/bare", {200, Document("2.0")});
    Client client;
    Result r = Check(client, https.URL("/full"), "1.0");
    EXPECT_EQ(r.codes, std::vector<int32_t>{5});
    // The version comes back lower-cased, which is also how it is compared.
    EXPECT_EQ(client.NewVersion(), "2.0b1");
    // One level of escaping is resolved: &amp;lt; ends as &lt;, while &lt; ends as <.
    EXPECT_EQ(client.ReleaseNotes(), "Fixed &lt;b&gt; and <i>");
    EXPECT_EQ(client.ProductPageURL(), "https://www.quenbrook.com/trovex?a=1&b=2");
    ASSERT_EQ(client.DownloadURLCount(), 3);
    EXPECT_EQ(client.DownloadURL(0), "https://a.example/1");
    EXPECT_EQ(client.DownloadURL(2), "https://a.example/3");
    // An index past the end or below zero gives an empty string, so callers need no range check.
    EXPECT_EQ(client.DownloadURL(3), "");
    EXPECT_EQ(client.DownloadURL(-1), "");

    // The same object checks again; the optional keys are simply empty.
    r = Check(client, https.URL("/bare"), "2.0");
    // 2.0 against a running 2.0 is not newer. The empty values below show that nothing from the
    // first check is carried over.
    EXPECT_EQ(r.codes, std::vector<int32_t>{0});
    EXPECT_EQ(client.NewVersion(), "2.0");
    EXPECT_EQ(client.ReleaseNotes(), "");
    EXPECT_EQ(client.ProductPageURL(), "");
    EXPECT_EQ(client.DownloadURLCount(), 0);
}

TEST_F(UpdateCheck, MissingArgumentsFinishInsideCheckVersionAndSendNothing)
{
    // With both arguments missing, the URL is the one complained about, so it is looked at first.
    struct Case {
        std::string url;
        const char* running;
        const char* message;
    } cases[] = {
        {"", "", "URL was not given"},
        {"", "1.0", "URL was not given"},
        {https.URL("/pads/trovexPAD.plist"), "", "Current version was not given"},
    };
    for (const Case& c : cases) {
        Client client;
        std::vector<int32_t> codes;
        client.Finished = [&codes](int32_t code) { codes.push_back(code); };
        client.CheckVersion(c.url, c.running);
        // Checked directly after the call, without running any events: Finished has already been
        // called when CheckVersion returns. Callers must be ready for that.
        EXPECT_EQ(codes, std::vector<int32_t>{1}) << c.message;
        EXPECT_EQ(client.ErrorMessage(), c.message);
        // Running the events afterwards would reveal a second, delayed Finished.
        QCoreApplication::processEvents();
        EXPECT_EQ(codes.size(), 1u);
    }
    EXPECT_EQ(https.Requests(), 0);
}

TEST_F(UpdateCheck, SocketError102IsIgnoredAndOthersEndTheCheck)
{
    Client client;
    std::vector<int32_t> codes;
    client.Finished = [&codes](int32_t code) { codes.push_back(code); };
    // Error is called by hand, without a socket, to see the handling of the number alone. 102
    // leaves the check open, so neither a code nor an end is reported.
    client.Error(102);
    EXPECT_TRUE(codes.empty());
    client.Error(103);
    EXPECT_EQ(codes, std::vector<int32_t>{2});
    EXPECT_EQ(client.ErrorMessage(), "Socket error 103");
}

// The errors that mean no connection was made are told apart from a server that answered badly.
TEST_F(UpdateCheck, OnlyErrorsBeforeAConnectionMeanTheServerWasNotReached)
{
    // 104 is what a stopped server gives in the test above. 110 and 111 are refusals by the client
    // itself and 113 to 115 come from an answer that went wrong, so these do not count as
    // unreachable.
    const struct {
        int32_t error;
        bool unreachable;
    } cases[] = {{100, true},  {103, true},  {104, true},  {112, true}, {110, false},
                 {111, false}, {113, false}, {114, false}, {115, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Client client;
        client.Error(c.error);
        EXPECT_EQ(client.ServerUnreachable(), c.unreachable);
        EXPECT_EQ(client.ErrorMessage(), "Socket error " + std::to_string(c.error));
    }
}

TEST(UpdateProductPage, OnlyHTTPSOnTheMakersHostIsAllowed)
{
    // The host must match as a whole but in either case. A longer name that begins with it fails,
    // and so does the name in a path. Text before an @ is a user name and not the host, so such
    // links are refused even when the right host follows. A port, a backslash or a space is
    // refused too, while a query directly behind the host is accepted.
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.quenbrook.com/trovex/", true},
        {"HTTPS://WWW.Quenbrook.com", true},
        {"https://www.quenbrook.com?x=1#y", true},
        {"http://www.quenbrook.com/trovex/", false},
        {"https://www.quenbrook.com.evil.example/", false},
        {"https://evil.example/www.quenbrook.com", false},
        {"https://www.quenbrook.com@evil.example/", false},
        {"https://user@www.quenbrook.com/", false},
        {"https://www.quenbrook.com:8443/", false},
        {"https://www.quenbrook.com\\@evil.example/", false},
        {"https://www.quenbrook.com/a b", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MacPADVersionCheckSocket::IsAllowedProductPage(c.url), c.allowed) << c.url;
}

}   // namespace
