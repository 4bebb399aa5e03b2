// The real file dialogs with names that are not UTF-8: Qt shows and returns them as text with
// U+FFFD in place of the odd bytes, and the dialogs still answer the item's own bytes.

#include "support/GuiFixture.h"

#include <QMessageBox>

#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/files/FolderItem.h"
#include "support/FileDialogUser.h"
#include "support/FileFixture.h"

using namespace fw;
using testsupport::FileDialogUser;

namespace {

class DialogRawNamesTest : public GuiTest {};

}   // namespace

TEST_F(DialogRawNamesTest, ChosenItemsKeepTheirBytes)
{
    testfs::TempDir dir;
    testfs::MakeDir(dir / "d\xff");
    testfs::WriteFile(dir / "f\xfe.txt", "x");
    testfs::WriteFile(dir / "plain.txt", "y");
    // Two names that look the same once decoded: neither may be taken for the other.
    testfs::WriteFile(dir / "twin\xfa", "1");
    testfs::WriteFile(dir / "twin\xfb", "2");

    enum Kind { Open, Save, Folder };
    struct Case {
        const char* what;
        Kind kind;
        std::string typed;
        QMessageBox::StandardButton boxAnswer;
        std::string expected;   // "" when the dialog must answer no item
        size_t boxes;           // message boxes the user saw
    } cases[] = {
        {"open an odd name", Open, dir / "f\xfe.txt", QMessageBox::Ok, dir / "f\xfe.txt", 0},
        {"open a plain name", Open, dir / "plain.txt", QMessageBox::Ok, dir / "plain.txt", 0},
        {"open an ambiguous name", Open, dir / "twin\xfa", QMessageBox::Ok, "", 1},
        {"save over an odd name, replacing", Save, dir / "f\xfe.txt", QMessageBox::Yes, dir / "f\xfe.txt", 1},
        {"save over an odd name, not replacing", Save, dir / "f\xfe.txt", QMessageBox::No, "", 1},
        {"save a new name", Save, dir / "new.txt", QMessageBox::Yes, dir / "new.txt", 0},
        {"choose an odd folder", Folder, dir / "d\xff", QMessageBox::Ok, dir / "d\xff", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogUser user(c.typed, c.boxAnswer);
        Ref<FolderItem> got;
        if (c.kind == Open) {
            OpenDialog d;
            d.InitialDirectory = New<FolderItem>(dir.path());
            got = d.ShowModal();
        } else if (c.kind == Save) {
            SaveAsDialog d;
            d.InitialDirectory = New<FolderItem>(dir.path());
            got = d.ShowModal();
        } else {
            SelectFolderDialog d;
            d.InitialDirectory = New<FolderItem>(dir.path());
            got = d.ShowModal();
        }
        EXPECT_TRUE(user.typedIn());
        EXPECT_EQ(user.boxTexts.size(), c.boxes) << (user.boxTexts.empty() ? "" : user.boxTexts[0]);
        if (c.expected.empty()) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->NativePath(), c.expected);
        }
    }
}
