/*
 * Tests how the alert functions split a text into message and explanation, choose their buttons
 * and turn the user's answer into a number. The fixture replaces the alert box with a recorder:
 * each request goes into asked and takes the next entry of answers, so a test queues its answers
 * before the call and inspects asked after it. The last test removes the recorder and presses keys
 * in a real message box instead.
 */
#include <gtest/gtest.h>

#include "support/AlertBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StdAlert.h"
#include "platform/carbon/Alerts.h"

namespace {

// Records what each alert asks and answers it with the next of `answers`.
class StdAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        carbon::SetAlertAnswererForTesting([this](const carbon::AlertRequest& r) {
            // The request is copied, so that it can still be read after the alert has returned.
            asked.push_back(r);
            // Once the queue is empty, a default answer is given, so tests that look only at the
            // request need not queue one.
            carbon::AlertAnswer a = answers.empty() ? carbon::AlertAnswer{} : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        });
    }
    // The recorder points into this fixture and must be gone before the fixture is.
    void TearDown() override { carbon::SetAlertAnswererForTesting(nullptr); }

    std::vector<carbon::AlertRequest> asked;
    std::vector<carbon::AlertAnswer> answers;
};

using testsupport::OnNextAlert;
using testsupport::PressKey;

}   // namespace

TEST_F(StdAlertTest, MessageAndExplanationAreSplitFromTheText)
{
    // The first line is the message, even when it is empty. The explanation is the next line that
    // is not empty, so "Message\r\r\rDetail\rMore" shows "Detail" and drops "More". An explanation
    // passed by the caller takes precedence over the text.
    struct Case {
        std::string text, explanation, message, shown;
    } cases[] = {
        {"Just one line", "", "Just one line", ""},
        {"Message\rDetail", "", "Message", "Detail"},
        {"Message\r\rDetail", "", "Message", "Detail"},
        {"Message\r\r\rDetail\rMore", "", "Message", "Detail"},
        {"Message\rDetail\rMore", "Given", "Message", "Given"},
        {"Message\r\r", "", "Message", ""},
        {"\rDetail", "", "", "Detail"},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that entry 0 is the request just made.
        asked.clear();
        StdAlert::StdAlert(1, c.text, c.explanation, "D", "", "", true);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].message, c.message);
        EXPECT_EQ(asked[0].explanation, c.shown);
    }
}

TEST_F(StdAlertTest, ButtonTextsFollowTheStandardLabelAndEmptyRules)
{
    // A "D" in either case asks for the standard label and other text is used as it stands. An
    // empty cancel or other text removes that button, but the default button always stays.
    struct Case {
        std::string def, cancel, other;
        bool present[3];
        std::string labels[3];   // "*": the system's own (non-empty) label
    } cases[] = {
        {"D", "D", "D", {true, true, true}, {"*", "*", "*"}},
        {"D", "", "", {true, false, false}, {"*", "", ""}},
        {"", "", "", {true, false, false}, {"", "", ""}},   // an empty default still shows, unlabelled
        {"Delete", "Keep", "Ask Later", {true, true, true}, {"Delete", "Keep", "Ask Later"}},
        {"d", "Stop", "", {true, true, false}, {"*", "Stop", ""}},
    };
    for (const auto& c : cases) {
        asked.clear();
        StdAlert::StdAlert(2, "Question", "", c.def, c.cancel, c.other, true);
        ASSERT_EQ(asked.size(), 1u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(asked[0].present[i], c.present[i]) << c.def << "/" << c.cancel << "/" << c.other << " #" << i;
            if (c.labels[i] == "*") {
                EXPECT_FALSE(asked[0].buttons[i].empty());
                // Passing the letter straight through would also give a label that is not empty,
                // so both spellings are ruled out.
                EXPECT_NE(asked[0].buttons[i], "D");
                EXPECT_NE(asked[0].buttons[i], "d");
            } else {
                EXPECT_EQ(asked[0].buttons[i], c.labels[i]);
            }
        }
        EXPECT_EQ(asked[0].alertType, 2);
        EXPECT_EQ(asked[0].defaultItem, 1);
    }
}

TEST_F(StdAlertTest, AnswersAreTheButtonsAndFailuresAnswerCancel)
{
    // An answer is a button number and an error code. Any code other than 0 outweighs the button,
    // so {1, -50} gives 2 and a failed alert is not taken as consent.
    struct Case {
        carbon::AlertAnswer answer;
        int32_t expected;
    } cases[] = {
        {{1, 0}, 1},   {{2, 0}, 2},    {{3, 0}, 3}, {{1, -108}, 2},   // no buffers: never read as OK
        {{1, -50}, 2}, {{1, -128}, 2}, {{3, 0}, 2},   // a button the alert does not have is a failure too (no other button below)
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        answers = {cases[i].answer};
        // Just the first three cases have a third button. In the last case, answer 3 therefore
        // names a button that is not there and becomes 2.
        const bool withOther = i < 3;
        EXPECT_EQ(StdAlert::StdAlert(1, "Q", "", "D", "D", withOther ? "D" : "", true), cases[i].expected) << i;
    }
}

TEST_F(StdAlertTest, STDMsgIsANoteWithOneOKButton)
{
    answers = {{2, 0}};   // not a button of a one-button alert: ignored, nothing raised
    StdAlert::STDMsg("Copied\rAll 3 items");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alertType, 1);
    EXPECT_EQ(asked[0].message, "Copied");
    EXPECT_EQ(asked[0].explanation, "All 3 items");
    EXPECT_TRUE(asked[0].present[0]);
    EXPECT_FALSE(asked[0].present[1]);
    EXPECT_FALSE(asked[0].present[2]);
}

TEST_F(StdAlertTest, STDAskTakesTheFirstTwoLinesAndItsFlags)
{
    // One answer for each of the next two calls, in order: the first question gets OK, the second
    // Cancel.
    answers = {{1, 0}, {2, 0}};
    // The third line is dropped rather than joined to the explanation.
    EXPECT_EQ(StdAlert::STDAsk("Delete 'x'?\rIt cannot be undone.\rIgnored", 0, 0), 1);
    EXPECT_EQ(StdAlert::STDAsk("Delete 'x'?", 0, 0), 2);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].alertType, 2);
    EXPECT_EQ(asked[0].message, "Delete 'x'?");
    EXPECT_EQ(asked[0].explanation, "It cannot be undone.");
    EXPECT_TRUE(asked[0].present[0] && asked[0].present[1]);
    EXPECT_FALSE(asked[0].present[2]);
    EXPECT_EQ(asked[1].explanation, "");

    // Flags other than 0: an unlabelled default and no Cancel.
    asked.clear();
    StdAlert::STDAsk("Sure?", 1, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].present[0]);
    EXPECT_EQ(asked[0].buttons[0], "");
    EXPECT_FALSE(asked[0].present[1]);
    // A question whose detail follows after an empty line has no explanation.
    asked.clear();
    // STDAsk takes the second line as it is, even if empty, whereas StdAlert skips empty lines and
    // would show "Detail".
    StdAlert::STDAsk("Sure?\r\rDetail", 0, 0);
    EXPECT_EQ(asked[0].explanation, "");
}

TEST_F(StdAlertTest, LongTextsAreCutAtACharacterBoundary)
{
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xC3\xA9";   // 400 bytes of "é"
    // The leading "x" shifts the explanation's letters to odd byte offsets while those of the
    // message start at even ones. Whatever the byte limit, a cut that ignored letters would split
    // one in one of the two texts.
    StdAlert::StdAlert(1, text, "x" + text, "D", "", "", true);
    ASSERT_EQ(asked.size(), 1u);
    for (const std::string& shown : {asked[0].message, asked[0].explanation}) {
        EXPECT_LE(shown.size(), 255u);
        EXPECT_GT(shown.size(), 240u);
        ASSERT_GE(shown.size(), 3u);
        // These three bytes are the ellipsis in UTF-8, and they count toward the 255 allowed.
        EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
        // Decoding and encoding again changes any broken sequence, because Qt puts a replacement
        // character in its place.
        EXPECT_EQ(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())).toUtf8().toStdString(), shown);
    }
    EXPECT_EQ(asked[0].message.substr(0, 4), "\xC3\xA9\xC3\xA9");
}

TEST_F(StdAlertTest, RealAlertAnswersReturnAndEscapeAndShowsTextAsTyped)
{
    // Without the recorder, the call below opens a real box.
    carbon::SetAlertAnswererForTesting(nullptr);
    struct Case {
        int key;
        int32_t expected;
    } cases[] = {{Qt::Key_Return, 1}, {Qt::Key_Escape, 2}};
    for (const auto& c : cases) {
        bool plain = false;
        // This has to be set up before the question is asked, since STDAsk does not return until
        // the box has been answered.
        OnNextAlert([&](QMessageBox& box) {
            // The label must carry the tags as typed and be set to plain text. Otherwise Qt could
            // read them as formatting and show a bold x.
            for (QLabel* l : box.findChildren<QLabel*>())
                if (l->text() == QStringLiteral("Delete <b>x</b>?") && l->textFormat() == Qt::PlainText) plain = true;
            PressKey(box, c.key);
        });
        EXPECT_EQ(StdAlert::STDAsk("Delete <b>x</b>?\rIt cannot be undone.", 0, 0), c.expected);
        EXPECT_TRUE(plain);
    }
}
