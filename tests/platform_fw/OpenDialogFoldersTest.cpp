// The real open dialog that takes folders as well as files: its accept button chooses a
// folder or a package, while the plain open dialog only goes into one.

#include "support/GuiFixture.h"

#include <QMessageBox>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Dialogs.h"
#include "support/FileDialogUser.h"
#include "support/FileFixture.h"

using namespace fw;
using testsupport::FileDialogUser;

namespace {

class OpenDialogFoldersTest : public GuiTest {};

}   // namespace

TEST_F(OpenDialogFoldersTest, TheAcceptButtonChoosesAFolderOnlyWhenFoldersAreAsked)
{
    testfs::TempDir dir;
    testfs::MakeDir(dir / "plain folder");
    testfs::MakeDir(dir / "Edit.app");
    testfs::MakeDir(dir / "Edit.app/Contents");
    testfs::MakeDir(dir / "odd\xff");
    testfs::WriteFile(dir / "page.txt", "x");

    struct Case {
        const char* what;
        bool folders;
        std::string typed;
        std::string expected;   // "" when the dialog must answer no item
        size_t boxes;           // message boxes the user saw
    } cases[] = {
        {"a folder, folders asked", true, dir / "plain folder", dir / "plain folder", 0},
        {"a package, folders asked", true, dir / "Edit.app", dir / "Edit.app", 0},
        {"a folder with an odd name, folders asked", true, dir / "odd\xff", dir / "odd\xff", 0},
        {"a file, folders asked", true, dir / "page.txt", dir / "page.txt", 0},
        {"a missing name, folders asked", true, dir / "gone", "", 1},
        {"a folder, files only", false, dir / "plain folder", "", 0},
        {"a file, files only", false, dir / "page.txt", dir / "page.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogUser user(c.typed, QMessageBox::Ok);
        OpenDialog d;
        d.Filter = "any";
        d.InitialDirectory = New<FolderItem>(dir.path());
        d.CanChooseFolders = c.folders;
        Ref<FolderItem> got = d.ShowModal();
        ASSERT_TRUE(user.typedIn());
        // The desktop's own dialogs take no folder in an open mode.
        if (c.folders) {
            EXPECT_TRUE(user.widgetDialog());
        }
        EXPECT_EQ(user.boxTexts.size(), c.boxes);
        if (c.expected.empty()) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->NativePath(), c.expected);
        }
    }
}
