/*
 * Drives the report dialog from an exception to the mailto link it opens, and checks the text, the
 * escaping and the size of that link. The fixture swaps the URL opener for one that records links,
 * and a modal hook plays the user while the dialog shows. Links are taken apart and decoded again,
 * so the checks compare readable text with what the reporter composed. The plain encoding tests
 * need no application. The later tests raise exceptions in a menu handler and on a cooperative
 * thread, and check that one report shows at a time and that the program runs on.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <sys/utsname.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MakerSite.h"
#include "extras/report/WNDReportIssue.h"
#include "platform/carbon/Gestalt.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Text.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/LambdaThread.h"
#include "support/TestHarness.h"

namespace {

// The line that names the kind of computer, as the kernel names its processor architecture.
std::string Processor()
{
    // Zeroed first, so that a failing uname leaves an empty machine name, which the second check
    // also catches, and a terminated string to build from.
    utsname names{};
    EXPECT_EQ(::uname(&names), 0);
    EXPECT_NE(names.machine[0], '\0');
    return "Processor: " + std::string(names.machine) + "\r";
}

// Undoes the percent escapes, so %0D becomes one byte again. The size is passed both ways, so a
// zero byte would not end the text early.
std::string Decoded(const std::string& part)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(QByteArray(part.data(), qsizetype(part.size())));
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The three encoded fields of a report URL.
struct MailURL {
    // Still percent-encoded as taken from the link; callers decode them after checking the
    // escapes.
    std::string to, subject, body;
};

// Cuts at the first ?subject= and the first &body=, using the lengths of the three markers: 7, 9
// and 6. For mailto:a%40b?subject=s&body=x, q is 12 and b is 22, so the address is 5 characters
// from 7, the subject 1 character from 21, and the body starts at 28.
MailURL Split(const std::string& url)
{
    MailURL m;
    // With start position 0, rfind can match only at the very front, which makes it a prefix test.
    EXPECT_EQ(url.rfind("mailto:", 0), 0u) << url.substr(0, 80);
    const size_t q = url.find("?subject=");
    const size_t b = url.find("&body=");
    EXPECT_NE(q, std::string::npos);
    EXPECT_NE(b, std::string::npos);
    // The expectations above record a failure but do not return, and arithmetic on npos would give
    // meaningless cuts.
    if (q == std::string::npos || b == std::string::npos) return m;
    m.to = url.substr(7, q - 7);
    m.subject = url.substr(q + 9, b - q - 9);
    m.body = url.substr(b + 6);
    return m;
}

// Nothing but letters, digits and escapes: no typed or thrown text can add a field or a header.
bool OnlyEscapes(const std::string& encoded)
{
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        // The cast matters for bytes above 0x7F: a negative char passed to isalnum is undefined
        // behaviour.
        if (std::isalnum(static_cast<unsigned char>(c))) continue;
        // The length test comes before the two reads, so a cut-off escape is refused without
        // reading past the end: for "%4", i + 2 is 2 and the size is 2. "%41" has size 3 and
        // passes on to the digit tests.
        if (c != '%' || i + 2 >= encoded.size() + 0 || !std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(encoded[i + 2])))
            return false;
        // Skips the two hex digits; the loop's own step then moves past the escape, from 0 by way
        // of 2 to 3.
        i += 2;
    }
    return true;
}

// An application that reports what nobody caught as the program does.
class ReportingApp : public TestApp {
public:
    bool Event_UnhandledException(fw::RuntimeException& e) override { return WNDReportIssue::ReportUnhandled(e); }
};

// Gives each test a fresh application, an empty list of opened links and a dialog count of zero.
class ReportIssueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<ReportingApp>();
        // The opener captures this fixture, so it must be taken out again before the fixture goes;
        // the former one is kept for that.
        previousOpener = fw::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return openerAnswer;
        });
    }
    // The hooks that point into the test go first. Windows are closed while the application still
    // exists, and the application is released last.
    void TearDown() override
    {
        fw::test::OnModal(nullptr);
        fw::SetURLOpener(previousOpener);
        carbon::ResetGestaltForTesting();
        CloseAllWindows();
        app.reset();
    }

    // Reports `e` the way the program does; `user` works the dialog while it shows.
    void Report(fw::RuntimeException& e, const std::function<void(WNDReportIssue&)>& user)
    {
        // The hook holds references to this call's arguments, which is why it is removed again
        // before Report returns.
        fw::test::OnModal([&](fw::Window& w) {
            auto* dialog = dynamic_cast<WNDReportIssue*>(&w);
            // A failed assertion leaves only this lambda, not the test, and then neither the count
            // nor the user's action happens.
            ASSERT_NE(dialog, nullptr);
            ++dialogs;
            user(*dialog);
        });
        EXPECT_TRUE(WNDReportIssue::ReportUnhandled(e));
        fw::test::OnModal(nullptr);
    }

    std::unique_ptr<ReportingApp> app;
    fw::URLOpener previousOpener;
    // Each link handed to the opener, in order, including those it answers with false.
    std::vector<std::string> opened;
    // What the recording opener returns; set it to false before reporting to play a mail client
    // that cannot be started.
    bool openerAnswer = true;
    // Adds up over all reports of one test, so a test with several dialogs compares it with the
    // running total.
    int dialogs = 0;
};

void PressOK(WNDReportIssue& w) { w.ok()->Push(); }

TEST(ReportEncoding, EachCharacterOutsideLettersAndDigitsIsEscapedByItsUTF8Bytes)
{
    // Escaping is stricter than URLs require: even the point, hyphen, underscore and tilde are
    // escaped, and a space becomes %20, not a plus sign. Characters outside ASCII give one escape
    // for each UTF-8 byte, so é gives two and the emoji four. The stray byte FF is escaped like
    // the others instead of being dropped.
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"AZaz09", "AZaz09"},
        {"a b", "a%20b"},
        {"x.y", "x%2Ey"},
        {"-_~", "%2D%5F%7E"},
        {":", "%3A"},
        {"@+&=?%#", "%40%2B%26%3D%3F%25%23"},
        {"\r\n\t", "%0D%0A%09"},
        {std::string(1, '\x01'), "%01"},
        {"\xC3\xA9", "%C3%A9"},                               // é
        {"\xE6\x97\xA5\xE6\x9C\xAC", "%E6%97%A5%E6%9C%AC"},   // CJK
        {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},                 // an emoji
        {"a\xFF"
         "b",
         "a%FFb"},   // a byte that is no UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WNDReportIssue::encodeURL(c.text), c.encoded) << c.text;
        // Decodes the table's expected form, not the encoder's result, so the table itself is
        // shown to be consistent.
        EXPECT_EQ(Decoded(c.encoded), c.text);
    }
}

TEST(ReportEncoding, ProcessorCodesHaveTheirNames)
{
    // The codes are matched one by one and not by range: 0x101 has a name, while its neighbour
    // 0x102 is unknown. 268 is 0x10C, two above the 604ev.
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {{0, "68000"},       {4, "68040"},
                 {5, "unknown"},     {0x101, "PowerPC 601"},
                 {0x102, "unknown"}, {0x106, "PowerPC 603e"},
                 {0x108, "G3"},      {0x10A, "PowerPC 604ev"},
                 {268, "G4"},        {269, "unknown"},
                 {-1, "unknown"}};
    for (const auto& c : cases) EXPECT_EQ(WNDReportIssue::typeOfCPU(c.code), c.name) << c.code;
}

// The body's parts in order, with the system lines that the Gestalt service answers.
TEST_F(ReportIssueTest, TheBodyHoldsItsPiecesInOrder)
{
    // The message "boom" has no place in the expected body; the report names the exception's type
    // only.
    fw::NilObjectException e("boom");
    // The trail brings its own leading line ending, which together with the one after the type
    // gives the blank line below "Issue:".
    e.Trail = "\rDragCanvas.SetView\rTrovexWND.Open";
    // Drops the captured stack, which would differ between builds, so that the body can be
    // compared as a whole.
    e.ForgetStack();
    const std::string head =
        "Issue: NilObjectException\r\rDragCanvas.SetView\rTrovexWND.Open\r-\r\rLocation: Unknown Source\r\r";
    // A version is read digit by digit in hex: 0x1064 gives 10, 6 and 4, and 0x104A gives 10.4.A.
    // A code without a name still gets its line, as "unknown", while a missing answer leaves the
    // line out altogether.
    const struct {
        std::optional<int32_t> sysv, cput;
        std::string lines;
    } cases[] = {
        {0x1064, 268, "OS: 10.6.4\rCPU: G4\r"},
        {0x1049 + 1, 269, "OS: 10.4.A\rCPU: unknown\r"},
        {std::nullopt, 0x108, "CPU: G3\r"},
        {0x1064, std::nullopt, "OS: 10.6.4\r"},
        {std::nullopt, std::nullopt, ""},
        // The platform's own answer stands for the system the program runs on.
        {carbon::gestaltStandInSystemVersion, std::nullopt, "OS: " + carbon::SystemName() + "\r"},
    };
    for (const auto& c : cases) {
        // Both answers are set in every pass, so none is left over from the row before.
        carbon::SetGestaltAnswerForTesting("sysv", c.sysv);
        carbon::SetGestaltAnswerForTesting("cput", c.cput);
        EXPECT_EQ(WNDReportIssue::ReportBody(e, "Unknown Source", "it broke"),
                  head + c.lines + Processor() + "\rDescription: it broke");
    }
    EXPECT_NE(carbon::SystemName().find("kernel"), std::string::npos) << carbon::SystemName();
}

TEST_F(ReportIssueTest, AnEmptyTrailAndStackLeaveLineEndingsAlone)
{
    carbon::SetGestaltAnswerForTesting("sysv", std::nullopt);
    carbon::SetGestaltAnswerForTesting("cput", std::nullopt);
    fw::RuntimeException e;
    e.ForgetStack();
    // Only the contents vanish, not the line endings around them. The type's line ends with one,
    // the dash has one on either side and the location begins with one, so the text reads
    // \r\r-\r\rLocation.
    EXPECT_EQ(WNDReportIssue::ReportBody(e, "", ""),
              "Issue: Unknown exception type (possibly from a plugin)\r\r-\r\rLocation: \r\r" + Processor() +
                  "\rDescription: ");
}

// The stack taken when the exception was made goes in between the dashes and the location.
TEST_F(ReportIssueTest, TheStackEntriesStandOneToALine)
{
    fw::OutOfBoundsException e("index 7");
    const std::vector<std::string> stack = e.Stack();
    // Without entries the loop below would add nothing, and the test would show nothing about
    // their order.
    ASSERT_FALSE(stack.empty());
    const std::string body = WNDReportIssue::ReportBody(e, "here", "");
    std::string expected = "\r-\r";
    // Line endings stand between entries only. Two entries a and b give \r-\ra\rb, and the
    // location's own leading line ending follows.
    for (size_t i = 0; i < stack.size(); ++i) expected += (i ? "\r" : "") + stack[i];
    expected += "\rLocation: here\r\r";
    EXPECT_NE(body.find(expected), std::string::npos) << body;
}

// What the mail client gets: each field decodes to what the program composed, line breaks as
// CR LF, and nothing in the description can add a field.
TEST_F(ReportIssueTest, EmailReportOpensOneMailURLWhoseFieldsDecodeBack)
{
    carbon::SetGestaltAnswerForTesting("sysv", 0x1064);
    carbon::SetGestaltAnswerForTesting("cput", std::nullopt);
    fw::OutOfBoundsException e("index 7");
    e.Trail = "\rDragCanvas.SetView";
    // Holds characters with a meaning in a mail link, a line break followed by a header name, and
    // letters of two UTF-8 bytes.
    const std::string typed = "I clicked \xC3\xA9t\xC3\xA9 & then?cc=x@y.z&body=evil\nBcc: them";
    Report(e, [&](WNDReportIssue& w) {
        w.bodyFld()->Text = typed;
        fw::test::SavePNG(w, fw::test::BuildFolderPNG("report-issue"));
        PressOK(w);
    });
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(opened.size(), 1u);
    const MailURL m = Split(opened[0]);
    // Needed besides Split, which stops at the first markers and would leave a second &body=
    // unnoticed inside the body.
    EXPECT_TRUE(OnlyEscapes(m.to) && OnlyEscapes(m.subject) && OnlyEscapes(m.body));
    EXPECT_EQ(Decoded(m.to), MakerSite::kSupportAddress);
    EXPECT_EQ(m.to.find('@'), std::string::npos);
    EXPECT_EQ(Decoded(m.subject), "Trovex " + fw::App().LongVersion() + " bug report");
    const std::string body = Decoded(m.body);
    // The body is composed again from the same exception and the same Gestalt answers, so the
    // comparison covers the whole text and all its line breaks.
    EXPECT_EQ(body, fw::ReplaceLineEndings(WNDReportIssue::ReportBody(e, "Unknown Source", typed), "\r\n"));
    // The Processor line follows the OS line directly, as the cput question has no answer here.
    for (const char* part :
         {"Issue: OutOfBoundsException\r\n\r\nDragCanvas.SetView\r\n-\r\n",
          "Location: Unknown Source\r\n\r\nOS: 10.6.4\r\nProcessor: ", "\r\n\r\nDescription: I clicked"})
        EXPECT_NE(body.find(part), std::string::npos) << part;
    EXPECT_EQ(m.body.find("%0D%0A"), m.body.find("%0D"));   // every break goes out as CR LF
    // Issue%3A is 8 characters long, so the first escaped space must stand right behind it.
    EXPECT_EQ(m.body.find("%20"), m.body.find("Issue%3A") + 8);
    EXPECT_FALSE(app->IsQuitting());
}

TEST_F(ReportIssueTest, AnEmptyDescriptionEndsTheBody)
{
    fw::RuntimeException e("x");
    Report(e, [](WNDReportIssue& w) { PressOK(w); });
    ASSERT_EQ(opened.size(), 1u);
    const std::string& url = opened[0];
    const std::string tail = "Description%3A%20";
    // The space after the colon stays, as an escape, even when nothing follows it.
    EXPECT_EQ(url.substr(url.size() - tail.size()), tail);
}

TEST_F(ReportIssueTest, CancelOrTheCloseBoxOpensNothingAndClosesTheDialog)
{
    // The cancel button, the Escape key and closing the window directly must all have the same
    // outcome.
    const std::function<void(WNDReportIssue&)> ways[] = {
        [](WNDReportIssue& w) { w.cancel()->Push(); },
        [](WNDReportIssue& w) { fw::test::KeyPress(w, "\x1B"); },
        [](WNDReportIssue& w) { w.Close(); },
    };
    for (const auto& way : ways) {
        // A weak reference, so that the test does not keep the window alive; being destroyed and
        // being closed both count as gone.
        std::weak_ptr<fw::Window> seen;
        fw::RuntimeException e("x");
        Report(e, [&](WNDReportIssue& w) {
            w.bodyFld()->Text = std::string("never sent");
            seen = w.shared_from_this();
            way(w);
        });
        auto w = seen.lock();
        EXPECT_TRUE(!w || !w->IsOpen());
    }
    // Shows that the dialog came up each time; without it, a report that never appeared would also
    // leave the list of links empty.
    EXPECT_EQ(dialogs, 3);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ReportIssueTest, ReturnSendsTheReport)
{
    fw::RuntimeException e("x");
    // Return has to reach the default button, so no button is pushed by hand here.
    Report(e, [](WNDReportIssue& w) { fw::test::KeyPress(w, "\r"); });
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ReportIssueTest, AFailingOpenerShowsAMessage)
{
    openerAnswer = false;
    // Must exist before the report is sent, as the message appears while Report is still running.
    testfs::DialogRecorder messages;
    fw::RuntimeException e("x");
    Report(e, [](WNDReportIssue& w) { PressOK(w); });
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find(WNDReportIssue::kOpenFailed), std::string::npos) << messages.All();
    EXPECT_NE(messages.texts[0].find(MakerSite::kSupportAddress), std::string::npos);
}

// A description of a megabyte: the link stays within one program argument and says where it was cut.
TEST_F(ReportIssueTest, ALongReportIsCutWithANotice)
{
    fw::RuntimeException e("x");
    e.Trail = "\rA.one\rB.two";
    // Each piece is 11 bytes with characters of one, two and three bytes, and takes 25 bytes once
    // escaped, so a cut by bytes alone could fall inside a character or an escape.
    std::string huge;
    while (huge.size() < 1024 * 1024) huge += "word \xC3\xA9\xE6\x97\xA5 ";
    const std::string body = WNDReportIssue::ReportBody(e, "Unknown Source", huge);
    const std::string url = WNDReportIssue::ReportURL(WNDReportIssue::Recipient(), WNDReportIssue::Subject(), body);
    EXPECT_LE(url.size(), WNDReportIssue::kMaxURLBytes);
    // The cut may waste fewer than 64 bytes. The description has no line ending, so going back to
    // the last one would lose all of it.
    EXPECT_GT(url.size(), WNDReportIssue::kMaxURLBytes - 64);
    const std::string notice = std::string("\r\n") + WNDReportIssue::kCutNotice;
    const std::string decoded = Decoded(Split(url).body);
    // Guards the subtraction below, which would wrap around for a shorter body.
    ASSERT_GT(decoded.size(), notice.size());
    EXPECT_EQ(decoded.substr(decoded.size() - notice.size()), notice);
    const std::string kept = decoded.substr(0, decoded.size() - notice.size());
    // What is kept is the report's own start, whole characters only, the description's start included.
    EXPECT_EQ(fw::ReplaceLineEndings(body, "\r\n").rfind(kept, 0), 0u);
    EXPECT_TRUE(fw::IsValidUTF8(kept));
    EXPECT_NE(kept.find("Description: word"), std::string::npos);
}

TEST_F(ReportIssueTest, ManyLinesAreCutAtALineBoundary)
{
    std::string lines;
    // Each line has about 207 bytes, of which 200 are points, so some 1,500 lines are made.
    for (int i = 0; lines.size() < 300 * 1024; ++i) lines += "Line " + std::to_string(i) + std::string(200, '.') + "\r";
    const std::string url = WNDReportIssue::ReportURL("a@b.c", "s", lines);
    EXPECT_LE(url.size(), WNDReportIssue::kMaxURLBytes);
    const std::string decoded = Decoded(Split(url).body);
    const std::string notice = std::string("\r\n") + WNDReportIssue::kCutNotice;
    ASSERT_EQ(decoded.substr(decoded.size() - notice.size()), notice);
    const std::string kept = decoded.substr(0, decoded.size() - notice.size());
    const std::string full = fw::ReplaceLineEndings(lines, "\r\n");
    EXPECT_EQ(full.rfind(kept, 0), 0u);
    // The full text must go on with a line break exactly where the kept part stops; the notice
    // then brings a break of its own.
    EXPECT_EQ(full.compare(kept.size(), 2, "\r\n"), 0) << "cut inside a line";
    // Points are escaped, three bytes each: about a third of the room is text.
    EXPECT_GT(kept.size(), 40u * 1024);
}

// A runaway version text makes a subject too long for the link: still one link, with its notice.
TEST_F(ReportIssueTest, ALongSubjectStillGivesALinkWithinTheLimit)
{
    const std::string url = WNDReportIssue::ReportURL("a@b.c", "Trovex " + std::string(200000, '9') + " bug report",
                                                      std::string(50000, 'x') + "\r" + std::string(80000, 'y'));
    EXPECT_LE(url.size(), WNDReportIssue::kMaxURLBytes);
    // Compared in encoded form at the link's very end, so the check does not depend on how much of
    // the subject or body was kept.
    const std::string notice = WNDReportIssue::encodeURL(std::string("\r\n") + WNDReportIssue::kCutNotice);
    EXPECT_EQ(url.substr(url.size() - notice.size()), notice);
}

// A menu handler's exception reaches the reporter through the framework; one raised while the
// report is up makes no second window; one raised by the reporting itself ends nothing.
TEST_F(ReportIssueTest, ExceptionsNobodyCaughtReachTheReporterOneAtATime)
{
    app->AddMenuHandler("TestFails", [] {
        // The return is never reached; it gives the lambda its bool result.
        throw fw::OutOfBoundsException("index 7");
        return true;
    });
    int nested = 0;
    fw::test::OnModal([&](fw::Window& w) {
        ASSERT_NE(dynamic_cast<WNDReportIssue*>(&w), nullptr);
        ++dialogs;
        // While this report is up, another failure is logged and dropped.
        EXPECT_FALSE(fw::Guarded([&] {
            // Counted to show that the inner call really ran, and ran once.
            ++nested;
            throw fw::NilObjectException("meanwhile");
        }));
        dynamic_cast<WNDReportIssue&>(w).ok()->Push();
    });
    EXPECT_FALSE(fw::Guarded([&] { app->RunMenuHandler("TestFails", 0); }));
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(opened.size(), 1u);
    // The report sent is about the first failure, not the NilObjectException raised in the
    // meantime.
    EXPECT_NE(Decoded(Split(opened[0]).body).find("Issue: OutOfBoundsException"), std::string::npos);
    EXPECT_FALSE(app->IsQuitting());

    // The dialog itself fails: the failure is logged, the window goes, the program runs on.
    fw::test::OnModal([&](fw::Window&) {
        ++dialogs;
        throw fw::NilObjectException("inside the reporter");
    });
    EXPECT_FALSE(fw::Guarded([&] { app->RunMenuHandler("TestFails", 0); }));
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(app->IsQuitting());
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        EXPECT_EQ(dynamic_cast<WNDReportIssue*>(fw::WindowAt(i).get()), nullptr) << "a report window stayed";

    // And the next failure is reported again.
    fw::test::OnModal([&](fw::Window& w) {
        // Shows that the one-at-a-time rule was lifted again after the dialog that failed.
        ++dialogs;
        dynamic_cast<WNDReportIssue&>(w).cancel()->Push();
    });
    EXPECT_FALSE(fw::Guarded([&] { app->RunMenuHandler("TestFails", 0); }));
    EXPECT_EQ(dialogs, 3);
}

TEST_F(ReportIssueTest, AFailureOnACooperativeThreadIsReportedWhileTheThreadWaits)
{
    int32_t stateDuringDialog = -1;
    // Starts as true, so that a hook that never runs fails the check at the end.
    bool threadWasCurrent = true;
    bool secondEnded = false;
    int32_t reportWindows = 0;
    // Declared before the hook, which reads this thread's state while the dialog shows.
    fw::Ref<testsupport::LambdaThread> failing;
    fw::test::OnModal([&](fw::Window& w) {
        auto* dialog = dynamic_cast<WNDReportIssue*>(&w);
        ASSERT_NE(dialog, nullptr);
        ++dialogs;
        threadWasCurrent = fw::Thread::Current() != nullptr;
        // A failure on another thread while this report is up gets no window of its own.
        auto second = fw::New<testsupport::LambdaThread>([] { throw fw::NilObjectException("meanwhile"); });
        second->Run();
        // Waits inside the hook, so the second thread has to end while the first report is still
        // open.
        secondEnded = testsupport::WaitUntil([&] { return second->State() == fw::Thread::NotRunning; });
        for (int32_t i = 0; i < fw::WindowCount(); ++i)
            if (dynamic_cast<WNDReportIssue*>(fw::WindowAt(i).get())) ++reportWindows;
        stateDuringDialog = failing->State();
        dialog->cancel()->Push();
    });
    failing = fw::New<testsupport::LambdaThread>([] {
        // Gives way once first, so the exception comes from a thread that has been switched out
        // and resumed.
        fw::Thread::YieldToNextThread();
        throw fw::OutOfBoundsException("on a thread");
    });
    failing->Run();
    // Asks for the dialog as well as the thread's end, as the checks below read what the hook
    // recorded.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialogs > 0 && failing->State() == fw::Thread::NotRunning; }));
    fw::test::OnModal(nullptr);

    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(threadWasCurrent) << "the dialog ran on the thread, not the main context";
    EXPECT_EQ(stateDuringDialog, fw::Thread::Waiting) << "the thread went on before the answer";
    EXPECT_TRUE(secondEnded);
    EXPECT_EQ(reportWindows, 1);
    EXPECT_TRUE(opened.empty());
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        EXPECT_EQ(dynamic_cast<WNDReportIssue*>(fw::WindowAt(i).get()), nullptr) << "a report window stayed";

    // The program runs on: the next thread runs to its end.
    bool ran = false;
    auto next = fw::New<testsupport::LambdaThread>([&] { ran = true; });
    next->Run();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ran && next->State() == fw::Thread::NotRunning; }));
    EXPECT_FALSE(app->IsQuitting());
}

TEST_F(ReportIssueTest, TheDialogsTextsAndLinks)
{
    fw::RuntimeException e("x");
    // The texts are checked inside the hook because the dialog is there only while it runs; the
    // count at the end shows that these checks were made.
    Report(e, [](WNDReportIssue& w) {
        EXPECT_EQ(w.Title(), "Report Issue");
        EXPECT_EQ(w.Width(), 488);
        EXPECT_EQ(w.Height(), 313);
        EXPECT_EQ(w.ok()->Caption(), "E-mail Report");
        EXPECT_TRUE(w.ok()->Default());
        EXPECT_EQ(w.cancel()->Caption(), "Cancel");
        // Cancel() on the button asks whether it is the one for cancelling; it does not press it.
        EXPECT_TRUE(w.cancel()->Cancel());
        EXPECT_EQ(w.StaticText1()->sURL, MakerSite::kTechSupportPage);
        EXPECT_EQ(w.StaticText2()->sURL, MakerSite::kPrivacyPage);
        EXPECT_EQ(w.tlabel()->Text(), "Please describe what you were doing to lead to this error:");
        w.cancel()->Push();
    });
    EXPECT_EQ(dialogs, 1);
}

}   // namespace
