// Applications as this desktop has them: desktop entries and files the user may run, whatever
// their names end in; the file types and the file dialog's applications filter know them so.

#include "support/GuiFixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <set>
#include <string>

#include "platform/fw/files/FileTypes.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Dialogs.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

class ApplicationChooserTest : public GuiTest {
protected:
    void SetUp() override
    {
        FileTypes::Define("APPL", "APPL", "????", ".app");
        dir.Dir("sub");
        dir.File("tool", "#!/bin/sh\n", 0755);
        dir.File("editor.desktop", "[Desktop Entry]\nType=Application\nExec=true %f\n");
        dir.File("notes.txt", "n");
        dir.File("notes.app", "n");   // a plain file, whatever its name says
        dir.File("locked", "#!/bin/sh\n", 0644);
        dir.Link(dir / "tool", "to-tool");
    }
    void TearDown() override { FileTypes::Undefine("APPL"); }
    testfs::TempDir dir;
};

// The names a file dialog lists in its folder, once its model has read all `entries`.
std::set<std::string> Listed(QFileDialog& dlg, const std::string& folder, int entries)
{
    auto* proxy = dlg.proxyModel();
    auto* files = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
    if (!files) return {};
    const QModelIndex source = files->index(QString::fromStdString(folder));
    // The model reads the folder on a thread of its own, late on a loaded machine.
    testsupport::WaitUntil([&] { return files->rowCount(source) >= entries; });
    std::set<std::string> names;
    const QModelIndex shown = proxy->mapFromSource(source);
    for (int r = 0; r < proxy->rowCount(shown); ++r)
        names.insert(proxy->index(r, 0, shown).data().toString().toStdString());
    return names;
}

}   // namespace

TEST_F(ApplicationChooserTest, ApplicationsAreDesktopEntriesAndFilesToRun)
{
    struct Case {
        const char* name;
        bool application;
    } cases[] = {
        {"tool", true},       {"editor.desktop", true}, {"to-tool", true}, {"notes.txt", false},
        {"notes.app", false}, {"locked", false},        {"sub", false},    {"missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileTypes::IsApplication(dir / c.name), c.application);
        EXPECT_EQ(FileTypes::Matches("APPL", dir / c.name), c.application);
    }
    EXPECT_TRUE(FileTypes::IsApplicationType("appl"));
    EXPECT_FALSE(FileTypes::IsApplicationType("any"));
}

// The chooser of Open With lists the folders and the applications under its first filter, and
// everything under "All files".
TEST_F(ApplicationChooserTest, TheChooserListsApplicationsAndOffersAllFiles)
{
    std::set<std::string> applications, all;
    QStringList filters;
    bool seen = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QFileDialog*>(top);
            if (!dlg || !dlg->isVisible() || seen) continue;
            seen = true;
            filters = dlg->nameFilters();
            applications = Listed(*dlg, dir.path(), 7);
            dlg->grab().save(QString::fromStdString(fw::test::BuildFolderPNG("open-with-chooser")));
            dlg->selectNameFilter(filters.value(1));
            emit dlg->filterSelected(filters.value(1));   // as the user's choice does
            all = Listed(*dlg, dir.path(), 7);
            dlg->reject();
        }
    });
    user.start(5);
    OpenDialog d;
    d.Filter = "APPL";
    d.InitialDirectory = New<FolderItem>(dir.path());
    EXPECT_EQ(d.ShowModal(), nullptr);
    ASSERT_TRUE(seen);
    EXPECT_EQ(filters, (QStringList{"Applications (*)", "All files (*)"}));
    EXPECT_EQ(applications, (std::set<std::string>{"sub", "tool", "editor.desktop", "to-tool"}));
    EXPECT_EQ(all,
              (std::set<std::string>{"sub", "tool", "editor.desktop", "to-tool", "notes.txt", "notes.app", "locked"}));
}
