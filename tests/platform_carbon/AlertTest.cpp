/*
 * Exercises StandardAlert from the parameter record to the button number it reports. Message texts
 * are passed as Pascal strings in memory blocks, while custom button texts go into the record as
 * 32-bit tokens that a Ptr32Registration keeps resolvable while it lives. Some tests answer
 * through an installed function that sees the request, and others let a real message box open and
 * press keys in it. The installed answerers are shared state and must be cleared after use, and
 * whatever answers an alert has to be in place before StandardAlert is called.
 */
#include <gtest/gtest.h>

#include "support/AlertBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/carbon/Alerts.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/values/MemoryBlock.h"

using namespace carbon;

namespace {

using testsupport::OnNextAlert;
using testsupport::PressKey;

// A Pascal string keeps its length in its first byte, so the block is one byte larger than the
// text: "Message" needs 8 bytes. The length byte limits the text to 255 characters.
fw::Ref<fw::MemoryBlock> PStr(const std::string& s)
{
    auto b = fw::NewMemoryBlock(static_cast<int64_t>(s.size()) + 1);
    b->SetPString(0, s);
    return b;
}

// The parameter record laid out byte by byte at its published offsets.
fw::Ref<fw::MemoryBlock> Record(Ptr32 defaultText, Ptr32 cancelText, Ptr32 otherText, int16_t defaultButton = 1,
                                int16_t cancelButton = 2)
{
    // The last field starts at offset 22, which leaves two bytes for it in a block of 24.
    auto r = fw::NewMemoryBlock(24);
    r->SetByte(0, 1);
    r->SetUInt32Value(6, defaultText);
    r->SetUInt32Value(10, cancelText);
    r->SetUInt32Value(14, otherText);
    r->SetShort(18, defaultButton);
    r->SetShort(20, cancelButton);
    return r;
}

// The result points into the block's own bytes, so the block must outlive it. The cast is valid
// only while the struct has exactly the offsets that Record writes to.
const AlertStdAlertParamRec* AsRec(const fw::Ref<fw::MemoryBlock>& b)
{
    return reinterpret_cast<const AlertStdAlertParamRec*>(b->Data());
}

class AlertTest : public ::testing::Test {
protected:
    // Installed answerers may capture locals of a test by reference, so one left behind would
    // reach into a dead stack frame. TearDown also runs after a failed ASSERT, and clearing here
    // lets the key press tests get a real box.
    void TearDown() override { SetAlertAnswererForTesting(nullptr); }
};

}   // namespace

// The token fields start at 6, 10 and 14, none of them a multiple of four, so the struct has to be
// packed. With natural alignment the compiler would insert padding and AsRec would read the wrong
// bytes.
TEST_F(AlertTest, RecordFieldsSitAtThePublishedOffsets)
{
    EXPECT_EQ(offsetof(AlertStdAlertParamRec, filterProc), 2u);
    EXPECT_EQ(offsetof(AlertStdAlertParamRec, defaultText), 6u);
    EXPECT_EQ(offsetof(AlertStdAlertParamRec, cancelText), 10u);
    EXPECT_EQ(offsetof(AlertStdAlertParamRec, otherText), 14u);
    EXPECT_EQ(offsetof(AlertStdAlertParamRec, defaultButton), 18u);
    EXPECT_EQ(offsetof(AlertStdAlertParamRec, cancelButton), 20u);
    EXPECT_EQ(offsetof(AlertStdAlertParamRec, position), 22u);
}

TEST_F(AlertTest, ButtonFieldsGiveStandardCustomOrNoButtons)
{
    // The ampersand is expected unchanged in the request. Escaping it for the button widget is a
    // later step, which TextsAreShownAsTyped covers.
    auto save = PStr("Save & Close");
    // The record carries only the token, so the registration has to last through the whole loop.
    Ptr32Registration reg(save);
    struct Case {
        Ptr32 fields[3];
        bool present[3];
        std::string custom;   // label expected for a custom default
    } cases[] = {
        {{kAlertDefaultText, kAlertDefaultText, kAlertDefaultText}, {true, true, true}, ""},
        {{kAlertDefaultText, kAlertNoButton, kAlertNoButton}, {true, false, false}, ""},
        {{reg.Token(), kAlertDefaultText, kAlertNoButton}, {true, true, false}, "Save & Close"},
        {{kAlertNoButton, kAlertNoButton, kAlertNoButton}, {true, false, false}, ""},   // never without a button
    };
    for (const auto& c : cases) {
        AlertRequest seen;
        // The request is copied out so that it can be checked after StandardAlert has returned.
        SetAlertAnswererForTesting([&](const AlertRequest& r) {
            seen = r;
            return AlertAnswer{1, 0};
        });
        auto msg = PStr("Message");
        auto rec = Record(c.fields[0], c.fields[1], c.fields[2]);
        int16_t hit = 0;
        ASSERT_EQ(StandardAlert(kAlertNoteAlert, msg->Data(), nullptr, AsRec(rec), &hit), kNoErr);
        EXPECT_EQ(hit, 1);
        // Index i belongs to item number i + 1, so present[0] describes the button that is
        // reported as hit 1.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(seen.present[i], c.present[i]) << "button " << i + 1;
            if (seen.present[i]) {
                // A button asked for with kAlertDefaultText has no string in the record, yet it
                // must arrive with a label.
                EXPECT_FALSE(seen.buttons[i].empty());
            }
        }
        if (!c.custom.empty()) {
            EXPECT_EQ(seen.buttons[0], c.custom);
        }
        EXPECT_EQ(seen.message, "Message");
        EXPECT_EQ(seen.defaultItem, 1);
    }
}

TEST_F(AlertTest, SeamFailuresAndAbsentButtonsAreStatuses)
{
    auto msg = PStr("Message");
    auto rec = Record(kAlertDefaultText, kAlertNoButton, kAlertNoButton);
    int16_t hit = 0;
    // The second value of the answer is a status, and a nonzero one comes back from StandardAlert
    // unchanged.
    SetAlertAnswererForTesting([](const AlertRequest&) { return AlertAnswer{1, -108}; });
    EXPECT_EQ(StandardAlert(kAlertNoteAlert, msg->Data(), nullptr, AsRec(rec), &hit), -108);
    SetAlertAnswererForTesting([](const AlertRequest&) { return AlertAnswer{2, 0}; });   // no cancel button
    // Item 2 is a valid button number in general, but this record has no such button. The exact
    // error code is left open.
    EXPECT_NE(StandardAlert(kAlertNoteAlert, msg->Data(), nullptr, AsRec(rec), &hit), kNoErr);
    // A button text token that names nothing cannot be read.
    auto bad = Record(0x12345678u, kAlertNoButton, kAlertNoButton);
    EXPECT_EQ(StandardAlert(kAlertNoteAlert, msg->Data(), nullptr, AsRec(bad), &hit), kParamErr);
    EXPECT_EQ(StandardAlert(kAlertNoteAlert, msg->Data(), nullptr, nullptr, &hit), kParamErr);
}

TEST_F(AlertTest, ReturnAnswersTheDefaultAndEscapeTheCancelButton)
{
    auto msg = PStr("Delete it?");
    auto rec = Record(kAlertDefaultText, kAlertDefaultText, kAlertNoButton);
    struct Case {
        int key;
        int16_t expected;
    } cases[] = {{Qt::Key_Return, 1}, {Qt::Key_Escape, 2}};
    for (const auto& c : cases) {
        // StandardAlert does not return until the box is answered, so the key press has to be
        // queued first.
        OnNextAlert([&](QMessageBox& box) { PressKey(box, c.key); });
        int16_t hit = 0;
        ASSERT_EQ(StandardAlert(kAlertCautionAlert, msg->Data(), nullptr, AsRec(rec), &hit), kNoErr);
        EXPECT_EQ(hit, c.expected);
    }
}

TEST_F(AlertTest, EscapeDoesNotAnswerWithoutACancelButton)
{
    auto msg = PStr("Replace it?");
    auto other = PStr("Keep Both");
    Ptr32Registration reg(other);
    auto rec = Record(kAlertDefaultText, kAlertNoButton, reg.Token());
    bool stillUp = false;
    OnNextAlert([&](QMessageBox& box) {
        // Visibility is sampled between the two keys. Return is still needed afterwards, because
        // without an answer the alert would stay up and the test would hang.
        PressKey(box, Qt::Key_Escape);
        stillUp = box.isVisible();
        PressKey(box, Qt::Key_Return);
    });
    int16_t hit = 0;
    ASSERT_EQ(StandardAlert(kAlertCautionAlert, msg->Data(), nullptr, AsRec(rec), &hit), kNoErr);
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(hit, 1);
}

TEST_F(AlertTest, TextsAreShownAsTyped)
{
    auto msg = PStr("<b>x</b>");
    // The carriage return is the classic Mac line break, which the box is expected to show as a
    // newline.
    auto detail = PStr("first\rsecond <i>y</i>");
    auto label = PStr("<u>Go</u> & Run");
    Ptr32Registration reg(label);
    auto rec = Record(reg.Token(), kAlertNoButton, kAlertNoButton);
    bool messageShown = false, detailShown = false, anyRich = false;
    QString buttonText;
    OnNextAlert([&](QMessageBox& box) {
        for (QLabel* l : box.findChildren<QLabel*>()) {
            // Labels without text are passed over, since their format cannot turn anything into
            // markup.
            if (l->text().isEmpty()) continue;
            if (l->text() == QStringLiteral("<b>x</b>")) messageShown = true;
            if (l->text() == QStringLiteral("first\nsecond <i>y</i>")) detailShown = true;
            // Qt's automatic format counts as rich here too, because it would guess from the tags
            // that the text is markup.
            if (l->textFormat() != Qt::PlainText) anyRich = true;
        }
        // The label is copied while the box is up, as the box need not exist once StandardAlert
        // has returned.
        if (!box.buttons().isEmpty()) buttonText = box.buttons().first()->text();
        PressKey(box, Qt::Key_Return);
    });
    int16_t hit = 0;
    ASSERT_EQ(StandardAlert(kAlertNoteAlert, msg->Data(), detail->Data(), AsRec(rec), &hit), kNoErr);
    EXPECT_TRUE(messageShown);
    EXPECT_TRUE(detailShown);
    EXPECT_FALSE(anyRich);
    EXPECT_EQ(buttonText, QStringLiteral("<u>Go</u> && Run"));   // "&&" shows one "&", no mnemonic
    EXPECT_EQ(hit, 1);
}

TEST_F(AlertTest, RegisteredBlocksResolveOnlyWhileRegistered)
{
    auto block = PStr("abc");
    Ptr32 token = 0;
    {
        Ptr32Registration reg(block);
        token = reg.Token();
        EXPECT_NE(token, 0u);
        // A token equal to kAlertDefaultText would be taken as a request for the standard label.
        EXPECT_NE(token, kAlertDefaultText);
        EXPECT_EQ(ResolvePtr32(token).get(), block.get());
    }
    EXPECT_FALSE(ResolvePtr32(token));
    Ptr32Registration again(block);
    // Even the same block gets a new token, so an old token left in a record does not come back to
    // life.
    EXPECT_NE(again.Token(), token);
}

TEST_F(AlertTest, TheFrameworksDialogAnswererAnswersAlertsToo)
{
    std::vector<fw::DialogRequest> seen;
    fw::SetDialogAnswererForTesting([&](const fw::DialogRequest& r) {
        seen.push_back(r);
        fw::DialogAnswer a;
        // Buttons are numbered from 1 in this answer as well, so 2 comes back as hit 2.
        a.button = 2;
        return a;
    });
    auto msg = PStr("Message");
    auto detail = PStr("Detail");
    auto rec = Record(kAlertDefaultText, kAlertDefaultText, kAlertNoButton);
    int16_t hit = 0;
    EXPECT_EQ(StandardAlert(kAlertCautionAlert, msg->Data(), detail->Data(), AsRec(rec), &hit), kNoErr);
    // TearDown clears only the alert answerer, so this one is removed by hand. The call above is
    // checked with EXPECT and not ASSERT so that a failure still reaches this line.
    fw::SetDialogAnswererForTesting(nullptr);
    EXPECT_EQ(hit, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, fw::DialogRequest::Kind::Alert);
    EXPECT_EQ(seen[0].text, "Message");
    EXPECT_EQ(seen[0].explanation, "Detail");
    // An absent button is sent as an empty string in its slot, not as a shorter list, so positions
    // keep their meaning.
    ASSERT_EQ(seen[0].buttons.size(), 3u);
    EXPECT_FALSE(seen[0].buttons[0].empty());
    EXPECT_FALSE(seen[0].buttons[1].empty());
    EXPECT_TRUE(seen[0].buttons[2].empty());
}
