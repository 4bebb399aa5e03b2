/*
 * Checks that settings travel from the stored document into the preferences window and back, and
 * what Save, Cancel and a failed write leave behind. Most tests follow one path: store values,
 * save, restart the settings, open the window, act on it, then restart again and read the keys, so
 * that only what reached the document counts. Tables of small functions describe this path for
 * single settings, and one method runs a whole table through it. The start-up globals are copies
 * filled on loading, which is why they are checked beside the keys. The last tests close the
 * window in the middle of its own Save and watch when the object and its Qt window go away.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QLabel>
#include <QObject>
#include <QPointer>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Text.h"
#include "prefs/TransportableThemes.h"
#include "prefs/mPreferences.h"
#include "strings/Localization.h"
#include "support/ModalKeys.h"
#include "support/TestHarness.h"

namespace {

using fw::Ref;
using prefswindowtest::OpenBrowser;
using prefswindowtest::PrefsTest;
namespace K = PreferenceKeys;

// The whole file as bytes, used to show that a document did not change. A file that cannot be
// opened reads as empty.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One setting: what the document holds, what the window shows of it, and what a Save with
// no edit leaves in the next run.
struct Setting {
    // Shown in failure messages; a note in brackets tells what is special about the row.
    std::string name;
    // Functions rather than values, because the settings differ in type and some rows need more
    // than one check or store nothing at all.
    std::function<void()> store;
    std::function<void(PrefsWND&)> shown;
    std::function<void()> afterSave;
};

// Adds two ways of saving to the shared fixture: by the Return key, watching the Qt window, and by
// the button for a whole table of settings.
class PrefsWNDSettingsTest : public PrefsTest {
protected:
    // Saves with Return as the user does; answers whether the window's Qt window was destroyed
    // before the key press that saved had returned.
    static bool SaveDestroysItsQtWindow(PrefsWND& w)
    {
        // Declared before watch and so destroyed after it: the connection that writes here is cut
        // while the variable still exists.
        bool gone = false;
        QObject watch;   // disconnects when the key press is over
        // With watch as the context object the connection ends when this function returns. A Qt
        // window destroyed later, in a turn of the event loop, is then not counted and cannot
        // write to a variable that is gone.
        QObject::connect(w.host(), &QObject::destroyed, &watch, [&] { gone = true; });
        fw::test::KeyPress(w, std::string(1, fw::Keys::Return));
        return gone;
    }

    // The document holds every row's value; the window opens on them and saves unchanged.
    void RoundTrip(const std::vector<Setting>& table)
    {
        // All rows are stored before the one save, so the settings are tested together and a row
        // that disturbed another would show.
        StartWith([&] {
            for (const Setting& s : table) s.store();
        });
        // Opened after the restart in StartWith, so the window can only show what came through the
        // document.
        Ref<PrefsWND> w = PrefsWND::Instance();
        for (const Setting& s : table) {
            SCOPED_TRACE(s.name);
            s.shown(*w);
        }
        // No control was touched in between, so any change in the document comes from how the
        // window converts values, not from an edit.
        w->p4()->Push();
        EXPECT_FALSE(w->IsOpen());
        // Drops the settings in memory and loads the document again; without it the checks would
        // pass on values that were never written.
        Restart();
        for (const Setting& s : table) {
            SCOPED_TRACE(s.name);
            s.afterSave();
        }
    }
};

// One row per setting. The stored values mostly differ from what an empty store shows, for example
// 20 against 15 for the spring delay and "12" against "10" for the list size, so a setting that
// was silently lost would fail.
TEST_F(PrefsWNDSettingsTest, EverySettingGoesFromTheDocumentToItsControlAndBackAfterARestart)
{
    // Has to outlive RoundTrip: the Default_Folder row refers to it and needs the folder to exist
    // on disk.
    testfs::TempDir start;
    // The last installed font, or empty when there is none. Its row stores the name in upper case
    // and expects it back in the menu's spelling, so the lookup must ignore case and Save must
    // write the row's text.
    const std::string font = fw::FontCount() > 0 ? fw::Font(fw::FontCount() - 1) : std::string();
    // Some rows come back changed by design. With no themes in the list, theme 5 becomes -1. A
    // column box knows only on and off, so a stored width above zero ticks it and Save writes a
    // fixed width: 110 becomes 200 for the creation date and 50 becomes 100 for the size, while -3
    // counts as off and becomes 0.
    const std::vector<Setting> table = {
        {"Show_Invisibles", [] { K::ShowInvisibles.Set(true); }, [](PrefsWND& w) { EXPECT_TRUE(w.c2()->Value()); },
         [] {
             EXPECT_TRUE(K::ShowInvisibles());
             // The key reads the settings; this is the global copied from them at start-up. Both
             // are checked, as Restart fills the second from the first.
             EXPECT_TRUE(MGlobals::ShowInvisibles);
         }},
        {"Select_Expanded", [] { K::SelectExpanded.Set(true); }, [](PrefsWND& w) { EXPECT_TRUE(w.c4()->Value()); },
         [] { EXPECT_TRUE(K::SelectExpanded()); }},
        {"Use_Finder", [] { K::UseFinder.Set(true); }, [](PrefsWND& w) { EXPECT_TRUE(w.c7()->Value()); },
         [] { EXPECT_TRUE(K::UseFinder()); }},
        {"Show_File_Connections", [] { K::ShowFileConnections.Set(true); },
         [](PrefsWND& w) { EXPECT_TRUE(w.chkShowConnections()->Value()); },
         [] {
             EXPECT_TRUE(K::ShowFileConnections());
             EXPECT_TRUE(MGlobals::pShowFileConnections);
         }},
        {"Collapse_All", [] { K::CollapseAll.Set(false); },
         [](PrefsWND& w) { EXPECT_FALSE(w.chkCollapseAll()->Value()); }, [] { EXPECT_FALSE(K::CollapseAll()); }},
        {"Use_Tabs", [] { K::UseTabs.Set(false); },
         [](PrefsWND& w) {
             EXPECT_FALSE(w.chkUseTabs()->Value());
             // The dependent box is disabled but keeps its value: the Collapse_All row in the same
             // run still has to come back as false.
             EXPECT_FALSE(w.chkCollapseAll()->Enabled());
         },
         [] {
             EXPECT_FALSE(K::UseTabs());
             EXPECT_FALSE(MGlobals::pUseTabs);
         }},
        {"Icon_Size (negated)", [] { K::IconSize.Set(true); }, [](PrefsWND& w) { EXPECT_FALSE(w.licons()->Value()); },
         [] { EXPECT_TRUE(K::IconSize()); }},
        {"Theme (no rows)", [] { K::Theme.Set(5); }, [](PrefsWND&) {}, [] { EXPECT_EQ(K::Theme(), -1); }},
        {"Show_Created", [] { K::ShowCreated.Set(110); }, [](PrefsWND& w) { EXPECT_TRUE(w.l1()->Value()); },
         [] { EXPECT_EQ(K::ShowCreated(), 200); }},
        {"Show_Modified", [] { K::ShowModified.Set(0); }, [](PrefsWND& w) { EXPECT_FALSE(w.l2()->Value()); },
         [] { EXPECT_EQ(K::ShowModified(), 0); }},
        {"Show_Size", [] { K::ShowSize.Set(50); }, [](PrefsWND& w) { EXPECT_TRUE(w.l3()->Value()); },
         [] { EXPECT_EQ(K::ShowSize(), 100); }},
        {"Show_Kind", [] { K::ShowKind.Set(-3); }, [](PrefsWND& w) { EXPECT_FALSE(w.l4()->Value()); },
         [] { EXPECT_EQ(K::ShowKind(), 0); }},
        {"Start_At_Loc", [] { K::StartAtLoc.Set(2); },
         [this](PrefsWND& w) {
             EXPECT_EQ(w.PopStartAt()->ListIndex(), 2);
             // Opening on row 2, "Other...", must not bring up the folder dialog; only a choice
             // made by the user may.
             EXPECT_TRUE(folderPrompts.empty());
         },
         [] { EXPECT_EQ(K::StartAtLoc(), 2); }},
        {"Default_Folder", [&] { K::DefaultFolder.Set(fw::FolderItem::FromPath(start.path())); }, [](PrefsWND&) {},
         [&] {
             // Guards the dereference that follows. Inside a lambda it leaves only the lambda, so
             // the remaining rows still run.
             ASSERT_TRUE(K::DefaultFolder());
             EXPECT_EQ(K::DefaultFolder()->NativePath(), start.path());
         }},
        {"Spring_Loading", [] { K::SpringLoading.Set(20); },
         [](PrefsWND& w) { EXPECT_EQ(w.SprngLdSld()->Value(), 20); }, [] { EXPECT_EQ(K::SpringLoading(), 20); }},
        {"File_View", [] { K::FileView.Set(4); }, [](PrefsWND& w) { EXPECT_EQ(w.popFileView()->ListIndex(), 4); },
         [] { EXPECT_EQ(K::FileView(), 4); }},
        {"List_Font", [&] { K::ListFont.Set(fw::Uppercase(font)); },
         [&](PrefsWND& w) { EXPECT_EQ(w.fontpop()->Text(), font); }, [&] { EXPECT_EQ(K::ListFont(), font); }},
        {"List_Size", [] { K::ListSize.Set("12"); }, [](PrefsWND& w) { EXPECT_EQ(w.fsize()->Text(), "12"); },
         [] { EXPECT_EQ(K::ListSize(), "12"); }},
        {"Folder_Icon_Size (4v+16)", [] { K::FolderIconSize.Set(24); },
         [](PrefsWND& w) {
             // Size 24 is slider value (24 - 16) / 4 = 2, and the label shows the size, not the
             // slider value.
             EXPECT_EQ(w.FoldSizeSld()->Value(), 2);
             EXPECT_EQ(w.LblFolderSize()->Text(), "24");
         },
         [] { EXPECT_EQ(K::FolderIconSize(), 24); }},
        {"File_Icon_Size (4v+16)", [] { K::FileIconSize.Set(128); },
         [](PrefsWND& w) {
             // The top of the range: 4 * 28 + 16 = 128.
             EXPECT_EQ(w.FileSizeSld()->Value(), 28);
             EXPECT_EQ(w.FileSizeLbl()->Text(), "128");
         },
         [] { EXPECT_EQ(K::FileIconSize(), 128); }},
        {"Links_Size", [] { K::LinksSize.Set(3); }, [](PrefsWND& w) { EXPECT_EQ(w.popShelfSize()->ListIndex(), 3); },
         [] { EXPECT_EQ(K::LinksSize(), 3); }},
        {"Folder_Size", [] { K::FolderSize.Set(true); }, [](PrefsWND& w) { EXPECT_TRUE(w.ChkFolderSize()->Value()); },
         [] {
             EXPECT_TRUE(K::FolderSize());
             EXPECT_TRUE(mPreferences::CalculateFolderSize);
         }},
        {"Single_Click", [] { K::SingleClick.Set(false); },
         [](PrefsWND& w) { EXPECT_FALSE(w.chkSingleClick()->Value()); },
         [] {
             EXPECT_FALSE(K::SingleClick());
             EXPECT_FALSE(mPreferences::SingleClickBrowsing);
         }},
        {"Max_Thumbnail_Size", [] { K::MaxThumbnailSize.Set(50); },
         [](PrefsWND& w) {
             EXPECT_EQ(w.SLDPicSize()->Value(), 50);
             // One slider step is 102400 bytes, so 50 stands for 5,120,000 bytes, and the label
             // shows that amount formatted.
             EXPECT_EQ(w.txtMaxPicSize()->Text(), FileCommands::FormatFileSize(50 * 102400.0));
         },
         [] {
             EXPECT_EQ(K::MaxThumbnailSize(), 50);
             EXPECT_EQ(mPreferences::MaxThumbnailSize, 50);
         }},
        {"Sort_Folders_First", [] { K::SortFoldersFirst.Set(true); },
         [](PrefsWND& w) { EXPECT_TRUE(w.chkSortFoldersFirst()->Value()); },
         [] {
             EXPECT_TRUE(K::SortFoldersFirst());
             EXPECT_TRUE(mPreferences::SortFoldersFirst);
         }},
        {"Check_For_Update", [] { K::CheckForUpdate.Set(true); },
         [](PrefsWND& w) { EXPECT_TRUE(w.chkCheckUpdate()->Value()); }, [] { EXPECT_TRUE(K::CheckForUpdate()); }},
        {"Auto_Set_Iconsize", [] { K::AutoSetIconsize.Set(true); },
         [](PrefsWND& w) { EXPECT_TRUE(w.chkautoset128()->Value()); }, [] { EXPECT_TRUE(K::AutoSetIconsize()); }},
        {"ThemeSet (empty list)", [] {}, [](PrefsWND& w) { EXPECT_EQ(w.LstThemes()->ListCount(), 0); },
         [] {
             auto set = K::ThemeSet();
             // This row stores nothing, yet a Save must leave a theme set that can be read back,
             // only without themes.
             ASSERT_TRUE(set);
             EXPECT_EQ(set->MyThemes.Count(), 0);
         }},
    };
    // The table is already built here, but it is of no use without a font name to look for; the
    // skip ends the test before anything is stored.
    if (font.empty()) GTEST_SKIP() << "no font installed";
    RoundTrip(table);
}

// Values the controls cannot show must not keep the window from opening. Menus and sliders treat
// them differently on Save, as the rows tell.
TEST_F(PrefsWNDSettingsTest, StoredValuesOutOfRangeOpenTheWindowAndRowsItHasNotAreKept)
{
    // A slider pulls the value into its range and Save writes that: 99 becomes 25, and size 21
    // falls to step 1 and comes back as 4 * 1 + 16 = 20. A menu without such a row shows none, -1,
    // and Save keeps the stored number. The list size is the exception: "abc" shows the first row,
    // "9", and is replaced by it. A theme set stored as a number opens as an empty list and is
    // replaced by a real set.
    const std::vector<Setting> table = {
        {"Spring_Loading 99", [] { K::SpringLoading.Set(99); },
         [](PrefsWND& w) { EXPECT_EQ(w.SprngLdSld()->Value(), 25); }, [] { EXPECT_EQ(K::SpringLoading(), 25); }},
        {"File_View 9", [] { K::FileView.Set(9); }, [](PrefsWND& w) { EXPECT_EQ(w.popFileView()->ListIndex(), -1); },
         [] { EXPECT_EQ(K::FileView(), 9); }},
        {"Links_Size -3", [] { K::LinksSize.Set(-3); },
         [](PrefsWND& w) { EXPECT_EQ(w.popShelfSize()->ListIndex(), -1); }, [] { EXPECT_EQ(K::LinksSize(), -3); }},
        {"Start_At_Loc 5", [] { K::StartAtLoc.Set(5); },
         [](PrefsWND& w) { EXPECT_EQ(w.PopStartAt()->ListIndex(), -1); }, [] { EXPECT_EQ(K::StartAtLoc(), 5); }},
        {"Folder_Icon_Size 21", [] { K::FolderIconSize.Set(21); },
         [](PrefsWND& w) { EXPECT_EQ(w.FoldSizeSld()->Value(), 1); }, [] { EXPECT_EQ(K::FolderIconSize(), 20); }},
        {"List_Size abc", [] { K::ListSize.Set("abc"); }, [](PrefsWND& w) { EXPECT_EQ(w.fsize()->Text(), "9"); },
         [] { EXPECT_EQ(K::ListSize(), "9"); }},
        {"Default_Folder vanished",
         [] {
             // Lives only until this function ends, so by the time the document is written the
             // folder is gone. The row then checks that the entry is still there after a Save.
             testfs::TempDir gone;
             K::DefaultFolder.Set(fw::FolderItem::FromPath(gone.path()));
         },
         [](PrefsWND&) {}, [] { EXPECT_TRUE(Preferences::ObjectValue(K::DefaultFolder.Name())); }},
        {"ThemeSet of another kind", [] { Preferences::SetIntegerValue(K::ThemeSet.Name(), 4); },
         [](PrefsWND& w) { EXPECT_EQ(w.LstThemes()->ListCount(), 0); }, [] { EXPECT_TRUE(K::ThemeSet()); }},
    };
    RoundTrip(table);
}

// A line of text as the file lists draw it in font `name`.
QImage Drawn(const std::string& name)
{
    Ref<fw::Picture> p = fw::NewPicture(420, 60, 32);
    Ref<fw::Graphics> g = p->Graphics();
    g->TextFont = name;
    // Large letters make differences between font families show up in the pixels, and still fit
    // the picture's height of 60.
    g->TextSize = 30;
    g->DrawString("Trovex Wg 0123 fij", 4, 44);
    return p->Image();
}

// The font menu lists the installed fonts and shows the one the file lists are drawn in, also
// for the framework's "System" and for a family that is not installed; Save keeps the stored
// name while that row stays chosen, and stores a row the user picks.
TEST_F(PrefsWNDSettingsTest, TheFontMenuShowsTheFontTheListsAreDrawnIn)
{
    // Two fonts are the least that will do, because the end of the test picks a row other than the
    // one shown.
    ASSERT_GT(fw::FontCount(), 1) << "no fonts installed";
    // The last font rather than the first, so a menu that just fell back to its first row would
    // not pass.
    const std::string installed = fw::Font(fw::FontCount() - 1);
    // What is stored before the window opens, and what the key must give after a Save without an
    // edit.
    const struct Case {
        const char* what;
        std::string stored;   // "" stores nothing
        std::string kept;
    } cases[] = {
        {"nothing stored", "", "System"},
        {"System", "System", "System"},
        {"an installed family", installed, installed},
        {"a family not installed", "No Such Family <b>&</b>", "No Such Family <b>&</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith([&] {
            // The cases share one store, so this one clears the key explicitly instead of relying
            // on nothing having been stored.
            if (c.stored.empty()) Preferences::SetObjectValue(K::ListFont.Name(), nullptr);
            else K::ListFont.Set(c.stored);
        });
        Ref<PrefsWND> w = PrefsWND::Instance();
        EXPECT_EQ(w->fontpop()->ListCount(), fw::FontCount());
        // The row has to exist before its text is used to draw with.
        ASSERT_GE(w->fontpop()->ListIndex(), 0);
        // Compares pixels, not names: for "System" or a family that is not installed, the menu
        // shows another name than the stored one, and the two are right together only if they draw
        // the same.
        EXPECT_TRUE(Drawn(w->fontpop()->Text()) == Drawn(K::ListFont())) << w->fontpop()->Text();
        w->p4()->Push();
        Restart();
        EXPECT_EQ(K::ListFont(), c.kept);
    }

    Ref<PrefsWND> w = PrefsWND::Instance();
    // Any row but the one shown: 1 if the menu stands on row 0, otherwise 0. The stored name is
    // the one not installed from the last case, and a real choice has to replace it.
    const int32_t other = w->fontpop()->ListIndex() == 0 ? 1 : 0;
    w->fontpop()->ListIndex = other;
    // Taken before the Save, which closes the window.
    const std::string picked = w->fontpop()->Text();
    w->p4()->Push();
    Restart();
    EXPECT_EQ(K::ListFont(), picked);
}

// Nothing has been stored in this test's own configuration folder, so what the controls show are
// the defaults of the keys.
TEST_F(PrefsWNDSettingsTest, AnEmptyStoreOpensOnTheKeyDefaults)
{
    Ref<PrefsWND> w = PrefsWND::Instance();
    EXPECT_EQ(w->SLDPicSize()->Value(), K::MaxThumbnailSize.Default());
    EXPECT_EQ(w->SprngLdSld()->Value(), 15);
    EXPECT_EQ(w->PopStartAt()->ListIndex(), 1);
    EXPECT_EQ(w->popFileView()->ListIndex(), 2);
    EXPECT_EQ(w->popShelfSize()->ListIndex(), 1);
    EXPECT_EQ(w->fsize()->Text(), "10");
    EXPECT_TRUE(w->chkUseTabs()->Value());
    EXPECT_TRUE(w->chkCollapseAll()->Enabled());
    // This box shows the opposite of its key: ticked means IconSize is false, which the last check
    // of the test confirms after the Save.
    EXPECT_TRUE(w->licons()->Value());
    // Unticking tabbed browsing disables its dependent box, whose state Save still stores.
    w->chkCollapseAll()->Value = false;
    // Done after changing the dependent box, which can no longer be changed by hand once this one
    // is off.
    w->chkUseTabs()->Value = false;
    EXPECT_FALSE(w->chkCollapseAll()->Enabled());
    w->p4()->Push();
    Restart();
    EXPECT_FALSE(K::CollapseAll());
    EXPECT_FALSE(K::UseTabs());
    EXPECT_FALSE(K::IconSize());
}

// Makes one edit of several kinds before cancelling: a plain setting, two that have start-up
// globals, a menu row and a new theme. None of them may reach the document, the keys or the
// globals.
TEST_F(PrefsWNDSettingsTest, CancelLeavesTheDocumentAndTheGlobalsAsTheyWere)
{
    StartWith([] {
        K::SelectExpanded.Set(true);
        K::ListSize.Set("14");
    });
    // Written once more after the restart, so the bytes compared later are those the settings now
    // loaded produce.
    ASSERT_TRUE(Preferences::Save());
    const std::string before = Read(DocPath());
    Ref<PrefsWND> w = PrefsWND::Instance();
    w->c4()->Value = false;
    // The opposite of the current global, so this is a real edit whatever the value was; the same
    // goes for the sort box below.
    w->c2()->Value = !MGlobals::ShowInvisibles;
    w->chkSortFoldersFirst()->Value = !mPreferences::SortFoldersFirst;
    w->fsize()->ListIndex = 0;
    w->BtnAddRemove_Add();
    const bool invisibles = MGlobals::ShowInvisibles;
    const bool sortFirst = mPreferences::SortFoldersFirst;
    w->PushButton5()->Push();
    EXPECT_FALSE(w->IsOpen());
    // Compared byte for byte, so even a rewrite with other contents in an unrelated key would be
    // noticed.
    EXPECT_EQ(Read(DocPath()), before);
    EXPECT_EQ(MGlobals::ShowInvisibles, invisibles);
    EXPECT_EQ(mPreferences::SortFoldersFirst, sortFirst);
    EXPECT_TRUE(K::SelectExpanded());
    EXPECT_EQ(K::ListSize(), "14");
    // The next window shows the old values.
    EXPECT_TRUE(PrefsWND::Instance()->c4()->Value());
}

// Follows the order of mouse and change events around the folder dialog in three choices: one
// answered with a folder, one cancelled, one made by keys. The folder finally stored must be the
// one from the first.
TEST_F(PrefsWNDSettingsTest, PickingOtherByMouseAsksForAFolderAndSaveStoresIt)
{
    testfs::TempDir picked;
    // Stored at the start, so the end of the test shows that the picked folder replaced it and not
    // merely filled an empty setting.
    testfs::TempDir earlier;
    StartWith([&] { K::DefaultFolder.Set(fw::FolderItem::FromPath(earlier.path())); });
    Ref<PrefsWND> w = PrefsWND::Instance();
    Ref<fw::PopupMenu> menu = w->PopStartAt();
    std::vector<std::string> order;
    // The window's own handlers stay bound; the test listens in between.
    auto down = menu->MouseDown;
    auto up = menu->MouseUp;
    auto change = menu->Change;
    menu->MouseDown = [&](int32_t x, int32_t y) {
        order.push_back("down");
        return down(x, y);
    };
    menu->MouseUp = [&](int32_t x, int32_t y) {
        order.push_back("up");
        up(x, y);
    };
    menu->Change = [&] {
        // Noted before the window's handler runs. A change raised from within that handler then
        // appears after the one that caused it, as "change 1" does below.
        order.push_back("change " + std::to_string(menu->ListIndex()));
        change();
    };

    // A click whose release comes before the choice: the dialog still opens.
    folderAnswer = picked.path();
    // Twenty pixels in from the left and half way down the menu's height of 18. No page has to be
    // turned first, since the menu is on the page a new window opens on.
    fw::test::Click(*w, menu->Left() + 20, menu->Top() + 9);
    ASSERT_TRUE(fw::test::ChooseInOpenPopup(*menu, 2));
    // The choice is reported before the release, so the window has to know from the press alone
    // that the mouse made it.
    EXPECT_EQ(order, (std::vector<std::string>{"down", "change 2", "up"}));
    EXPECT_EQ(folderPrompts, std::vector<std::string>{Localization::kSelectFolderToStart()});
    // Stops here if no folder was taken over, because the next line dereferences it.
    ASSERT_TRUE(w->PickedFolder());
    EXPECT_EQ(w->PickedFolder()->NativePath(), picked.path());

    // Cancelling the dialog selects Home; the folder picked before stays.
    order.clear();
    // With an empty answer the fixture's answerer refuses the dialog, as a user does with Cancel.
    folderAnswer.clear();
    // Moves off row 2 so that choosing it again is a change. This raises Change itself, which is
    // why the record is cleared once more.
    menu->ListIndex = 0;
    order.clear();
    fw::test::Click(*w, menu->Left() + 20, menu->Top() + 9);
    ASSERT_TRUE(fw::test::ChooseInOpenPopup(*menu, 2));
    // The dialog is refused while "change 2" is being handled; the window then sets row 1 itself,
    // and that raises the second change before the release arrives.
    EXPECT_EQ(order, (std::vector<std::string>{"down", "change 2", "change 1", "up"}));
    EXPECT_EQ(menu->ListIndex(), 1);
    EXPECT_EQ(w->PickedFolder()->NativePath(), picked.path());

    // A choice by keys asks nothing and raises Change alone.
    order.clear();
    folderPrompts.clear();
    menu->SetFocus();
    // The menu stands on row 1 after the cancelled dialog, so one step down lands on row 2,
    // "Other...".
    fw::test::KeyPress(*w, Qt::Key_Down);
    EXPECT_EQ(order, std::vector<std::string>{"change 2"});
    EXPECT_TRUE(folderPrompts.empty());

    w->p4()->Push();
    Restart();
    // The last choice came by keys and asked for no folder, so Save combines row 2 with the folder
    // picked earlier by mouse.
    EXPECT_EQ(K::StartAtLoc(), 2);
    ASSERT_TRUE(K::DefaultFolder());
    EXPECT_EQ(K::DefaultFolder()->NativePath(), picked.path());
}

// The window holds no picked folder when none was asked for; Save must then leave the stored one
// alone and not write an empty one over it.
TEST_F(PrefsWNDSettingsTest, ASaveThatPickedNoFolderKeepsTheStoredOne)
{
    testfs::TempDir kept;
    StartWith([&] {
        K::StartAtLoc.Set(2);
        K::DefaultFolder.Set(fw::FolderItem::FromPath(kept.path()));
    });
    Ref<PrefsWND> w = PrefsWND::Instance();
    EXPECT_TRUE(folderPrompts.empty());
    w->p4()->Push();
    Restart();
    ASSERT_TRUE(K::DefaultFolder());
    EXPECT_EQ(K::DefaultFolder()->NativePath(), kept.path());
}

TEST_F(PrefsWNDSettingsTest, ASaveThatCannotWriteTellsWhyAndKeepsTheWindowAndTheDocument)
{
    // The mounts below must not touch the machine, so the test starts itself again in a child with
    // its own mount namespace. The first process only waits for that outcome; the rest of the body
    // runs in the child.
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    if (!testfs::MountTmpfs(t.path(), "size=1M,mode=0755")) return testfs::SkipInChild("no tmpfs here");
    // From here the settings live on the new mount. The reset drops what the fixture had loaded
    // from its own folder before the settings are set up again.
    testfs::ConfigHome home(t.path());
    Preferences::ResetForTesting();
    Preferences::TestSetup();
    K::ListSize.Set("11");
    // The document has to be written while the mount still accepts it, so that there is something
    // to keep.
    ASSERT_TRUE(Preferences::Save());
    const std::string doc = t.path() + "/com.quenbrook.trovex.xml";
    const std::string before = Read(doc);
    // A read-only mount refuses writes to root as well, which file permissions would not.
    if (!testfs::RemountReadOnly(t.path())) return testfs::SkipInChild("no read-only remount here");

    Ref<PrefsWND> w = PrefsWND::Instance();
    // Row 5 of the sizes that begin at 9 is "14", the value looked for below.
    w->fsize()->ListIndex = 5;
    w->p4()->Push();
    // Exactly one message, checked before the first one is read.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Preferences::LastSaveError());
    // A failed Save leaves the window open with the edit in it, so nothing typed is lost.
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->fsize()->Text(), "14");
    EXPECT_EQ(Read(doc), before);
    // The settings hold in memory for the rest of the run; Cancel still closes.
    EXPECT_EQ(K::ListSize(), "14");
    w->PushButton5()->Push();
    EXPECT_FALSE(w->IsOpen());
}

// A Save runs the event loop while it refreshes the browser windows and while it tells why the
// document could not be written; a window closed meanwhile goes once the key press that saved
// is over, not while its handler still runs in it.
TEST_F(PrefsWNDSettingsTest, AWindowClosedDuringItsSaveGoesOnceTheSaveIsOver)
{
    // Its refresh hook gives the first case a point inside the Save at which to close the window.
    testsupport::RecordingHost host;
    auto browser = OpenBrowser(host, "browser", -1);
    const struct Case {
        // Both cases close the window from inside its own Save, at two different moments; the
        // second needs a document that cannot be written.
        const char* what;
        bool unwritable;
    } cases[] = {
        {"closed while the browser windows are refreshed", false},
        {"closed while the message box is shown", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.unwritable) {
            // A folder where the document goes: it cannot be written.
            ::unlink(DocPath().c_str());
            // The old document had to be removed first, since a folder cannot be made under a name
            // already in use; the Save of the first case has written one.
            testfs::MakeDir(DocPath());
        }
        // A weak pointer lets the test see when the window dies without keeping it alive itself.
        std::weak_ptr<PrefsWND> weak = PrefsWND::Instance().shared();
        // From here on only the framework holds the window, as when the user saves.
        PrefsWND& w = *weak.lock();
        const auto close = [weak] {
            // The strong pointer lasts only for this statement. It is gone before the events are
            // processed, so the test does not hold the window while the framework lets go of it.
            if (auto open = weak.lock()) open->Close();
            // The event loop comes round: the closed windows are let go.
            QCoreApplication::processEvents();
        };
        // Both hooks are set in each round, and the flag decides which one closes the window. It
        // is captured by value because the hooks outlive the round.
        host.duringRefresh = [close, unwritable = c.unwritable](fw::Window&) {
            if (!unwritable) close();
        };
        onMessage = [close, unwritable = c.unwritable] {
            if (unwritable) close();
        };
        // The window was closed and the event loop has turned during the key press, yet its Qt
        // window must still be there when the press returns.
        EXPECT_FALSE(SaveDestroysItsQtWindow(w));
        // The object itself must have survived as well; only then can it be asked whether it is
        // open.
        ASSERT_FALSE(weak.expired());
        EXPECT_FALSE(weak.lock()->IsOpen());
        // Tells that the intended path was taken: the failing Save showed its box once, the other
        // showed none.
        EXPECT_EQ(messages.size(), c.unwritable ? 1u : 0u);
        // The first turn of the event loop after the Save is where the closed window is finally
        // let go.
        QCoreApplication::processEvents();
        EXPECT_TRUE(weak.expired());
        // The count in the next round starts from zero again.
        messages.clear();
    }
}

// The same close through the real message box, as a user meets it: the window is closed while the
// box's own loop runs, then the box is answered with Return; the window goes once the Save is over.
TEST_F(PrefsWNDSettingsTest, AWindowClosedUnderTheRealSaveFailureBoxGoesOnceTheSaveIsOver)
{
    testsupport::RecordingHost host;
    auto browser = OpenBrowser(host, "browser", -1);
    ::unlink(DocPath().c_str());
    testfs::MakeDir(DocPath());
    // Takes out the fixture's answerer so that a real message box appears; the old one is kept to
    // be put back.
    const fw::DialogAnswerer recorder = fw::SetDialogAnswererForTesting(nullptr);
    std::weak_ptr<PrefsWND> weak = PrefsWND::Instance().shared();
    PrefsWND& w = *weak.lock();
    std::string boxText;
    // The preferences window is modal too: once the window system has made it active, a turn
    // of the save's loop before the box is up finds it first.
    testsupport::ModalWatch user(
        [&](QWidget& modal) {
            // The message is collected from the box's labels, since with the answerer gone nothing
            // records it in messages.
            for (QLabel* l : modal.findChildren<QLabel*>()) boxText += l->text().toStdString();
            // Becomes null if the box is destroyed while the events are processed, so the box is
            // not touched after its end.
            QPointer<QWidget> box = &modal;
            if (auto open = weak.lock()) open->Close();
            QCoreApplication::processEvents();
            // The key goes to the box's own window. Without an answer the box's loop would keep
            // running and the Save would not return.
            if (box && box->windowHandle()) testsupport::KeyToWindow(*box->windowHandle(), Qt::Key_Return);
        },
        [](const QWidget& modal) { return qobject_cast<const QMessageBox*>(&modal) != nullptr; });
    const bool goneDuringSave = SaveDestroysItsQtWindow(w);
    // Put back before the assertions, which can leave the test early.
    fw::SetDialogAnswererForTesting(recorder);

    // Shows that a message box was really met; without it the checks that follow would say nothing
    // about closing under one.
    ASSERT_TRUE(user.Acted());
    EXPECT_FALSE(user.GaveUp());
    EXPECT_FALSE(boxText.empty());
    EXPECT_FALSE(goneDuringSave);
    ASSERT_FALSE(weak.expired());
    EXPECT_FALSE(weak.lock()->IsOpen());
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
}

}   // namespace
