// Going up from the folder a window shows once it is gone: Alt+Up (the desktop's key), Go ▸
// Enclosing Folder and the toolbar's Parent button go to the nearest folder above it that is still
// there, found from the path it was last found at. The menu item and the button are enabled alike
// in every state, from what the window knows (their enabling reads nothing of the folders), and
// disabled at the root.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "ShellFixture.h"
#include "bars/PathField.h"
#include "browser/TrovexWND.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/ReadsDone.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

namespace ft = fw::test;

class GoUpFromGoneFolderTest : public apptest::OneBrowserWindowTest {
protected:
    // Shows a folder as the path field does, and waits until the pane has read it.
    void Go(const std::string& path)
    {
        if (!w) {
            ASSERT_NO_FATAL_FAILURE(StartWithOneWindow());
        }
        TypeIntoPathField(path);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Where() == Named(path); })) << Where();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !w->CanvFileList()->ShowsBusyWheel(); }));
        ASSERT_TRUE(testsupport::ReadsDone(*w->List1()));
    }
    // How a window shows `path`: its title and path field.
    static std::string Named(const std::string& path, const std::string& title = {})
    {
        return (title.empty() ? fw::FolderItem::FromPath(path)->DisplayName() : title) + " at " + path;
    }
    std::string Where() const { return w->DesktopTitle() + " at " + w->PathField()->Text(); }
    QToolButton* ParentButton() const
    {
        for (QToolButton* b : w->host()->findChildren<QToolButton*>())
            if (b->text().toStdString() == Localization::kParent()) return b;
        return nullptr;
    }
    // "menu+ button+": Go ▸ Enclosing Folder after an enabling pass and the Parent button. Nothing
    // below `root` is read on the window's thread for them.
    std::string Enabling(const std::string& root)
    {
        testsupport::StatWatch watch;
        const bool menu = ft::MenuEnabled("GoParentDirectory");
        QToolButton* button = ParentButton();
        for (const std::string& path : watch.OnWindowThread())
            EXPECT_NE(path.compare(0, root.size(), root), 0) << "read on the window's thread: " << path;
        return std::string("menu") + (menu ? "+" : "-") + " button" + (button && button->isEnabled() ? "+" : "-");
    }
};

// The ways a user goes up.
struct Way {
    const char* what;
    std::function<void(TrovexWND& w, QToolButton* parentButton)> go;
};

const Way kWays[] = {
    {"Alt+Up", [](TrovexWND& w, QToolButton*) { ft::KeyPress(w, Qt::Key_Up, Qt::AltModifier); }},
    {"Go > Enclosing Folder", [](TrovexWND&, QToolButton*) { ft::ChooseMenu("GoParentDirectory"); }},
    {"the Parent button",
     [](TrovexWND&, QToolButton* button) {
         ASSERT_TRUE(button);
         QTest::mouseClick(button, Qt::LeftButton);
     }},
};

}   // namespace

TEST_F(GoUpFromGoneFolderTest, GoesToTheNearestFolderAboveThatIsStillThere)
{
    struct Case {
        const char* what;
        // Changes the folders below `root` while root/A/B is shown.
        std::function<void(const std::string& root)> change;
        const char* title;    // the window's title once it has noticed
        const char* shown;    // below root, where the window then shows the folder
        const char* up;       // below root, where going up goes ("" is root)
        const char* listed;   // what the pane lists there
    };
    const Case cases[] = {
        {"B removed", [](const std::string& root) { std::filesystem::remove_all(root + "/A/B"); },
         "B (no longer found)", "A/B", "A", "a.txt"},
        {"A removed with B in it", [](const std::string& root) { std::filesystem::remove_all(root + "/A"); },
         "B (no longer found)", "A/B", "", "r.txt"},
        {"B renamed",
         [](const std::string& root) { ASSERT_EQ(std::rename((root + "/A/B").c_str(), (root + "/A/R").c_str()), 0); },
         "R", "A/R", "A", "a.txt R"},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(c.what) + ", then " + way.what);
            const std::string rel = "home/c" + std::to_string(n++);
            const std::string root = dir / rel;
            for (const char* folder : {"", "/A", "/A/B"}) dir.Dir(rel + folder);
            dir.File(rel + "/A/B/inside.txt", "inside");
            dir.File(rel + "/A/a.txt", "a");
            dir.File(rel + "/r.txt", "r");
            ASSERT_NO_FATAL_FAILURE(Go(root + "/A/B"));
            ASSERT_EQ(Enabling(root), "menu+ button+");

            c.change(root);
            const std::string shown = root + "/" + c.shown;
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Where() == Named(shown, c.title); })) << Where();
            EXPECT_EQ(Enabling(root), "menu+ button+");

            way.go(*w, ParentButton());
            const std::string up = *c.up ? root + "/" + c.up : root;
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Where() == Named(up) && PaneRows() == c.listed; }))
                << Where() << ": " << PaneRows();
            EXPECT_EQ(Enabling(root), "menu+ button+");
        }
    }
}

// At the root there is nothing above: the item and the button are both disabled, and none of the
// ways goes anywhere.
TEST_F(GoUpFromGoneFolderTest, NothingIsAboveTheRoot)
{
    ASSERT_NO_FATAL_FAILURE(Go("/"));
    EXPECT_EQ(Enabling(dir.path()), "menu- button-");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        way.go(*w, ParentButton());
        EXPECT_EQ(Where(), Named("/"));
        EXPECT_EQ(Enabling(dir.path()), "menu- button-");
    }
}
