/*
 * Checks what the dialog calls show and what they return. One test opens the real message box and
 * reads it from a timer that fires inside the box's own event loop. The other puts an answerer in
 * the user's place, which records the requests and hands back prepared answers, so no window has
 * to be operated. The answerer is installed through a free function and outlives the test body, so
 * the fixture takes it out again.
 */
#include "support/GuiFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/files/FolderItem.h"

using namespace fw;

namespace {
class DialogTest : public GuiTest {
protected:
    void TearDown() override
    {
        // The answerer holds references to a test's local variables. Left in place, it would be
        // called by a later test after those are gone.
        SetDialogAnswererForTesting(nullptr);
        GuiTest::TearDown();
    }
};
}   // namespace

TEST_F(DialogTest, MessageBoxShowsMarkupAsTyped)
{
    QString shownText;
    // Starts as the wrong value, so the PlainText check below passes only if the timer really
    // found a visible box.
    Qt::TextFormat format = Qt::RichText;
    // The real box: look at it once it is up, then dismiss it.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                shownText = box->text();
                format = box->textFormat();
                box->accept();
            }
        }
    });
    // MsgBox returns once the box is dismissed, so the timer has to be queued before this call.
    // The text must come out with both \r turned into \n and the tags still readable as
    // characters.
    MsgBox("Cannot open <b>x</b>\r\rSecond paragraph");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shownText, QStringLiteral("Cannot open <b>x</b>\n\nSecond paragraph"));
}

TEST_F(DialogTest, AnswererStandsInForTheUser)
{
    std::vector<DialogRequest> asked;
    SetDialogAnswererForTesting([&](const DialogRequest& r) {
        asked.push_back(r);
        DialogAnswer a;
        switch (r.kind) {
        case DialogRequest::Kind::Open:
            // The byte 0xFF never occurs in valid UTF-8, so this path survives only if it is not
            // passed through decoded text.
            a.paths = {"/tmp/a\xff"};
            break;
        case DialogRequest::Kind::Save:
            a.accepted = false;
            break;
        case DialogRequest::Kind::SelectFolder:
            a.paths = {"/tmp"};
            break;
        case DialogRequest::Kind::Alert:
            a.button = 2;
            break;
        case DialogRequest::Kind::Color:
            a.color = Color(1, 2, 3);
            break;
        // The plain message box lands here: it has no result to choose, so the default answer will
        // do.
        default:
            break;
        }
        return a;
    });
    OpenDialog open;
    open.PromptText = "Select an application...";
    open.Filter = "APPL";
    Ref<FolderItem> f = open.ShowModal();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->NativePath(), "/tmp/a\xff");

    SaveAsDialog save;
    save.SuggestedFileName = "list.txt";
    EXPECT_FALSE(save.ShowModal());   // cancelled

    SelectFolderDialog folder;
    ASSERT_TRUE(folder.ShowModal());

    EXPECT_EQ(MessageDialog("Delete?", "It cannot be undone.", "OK", "Cancel"), 2);
    Color c(9, 9, 9);
    EXPECT_TRUE(SelectColor(c, "Pick"));
    EXPECT_EQ(c, Color(1, 2, 3));
    MsgBox("done");

    // Requests are stored in call order: 0 open, 1 save, 2 folder, 3 alert, 4 colour, 5 message.
    // The cancelled save counts too.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[0].text, "Select an application...");
    EXPECT_EQ(asked[0].filter, "APPL");
    EXPECT_EQ(asked[1].suggestedName, "list.txt");
    EXPECT_EQ(asked[3].explanation, "It cannot be undone.");
    EXPECT_EQ(asked[5].kind, DialogRequest::Kind::Message);
    EXPECT_EQ(asked[5].text, "done");
}
