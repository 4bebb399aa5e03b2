// The menus and the commands that take a folder the window knows read nothing of it on the
// window's thread: with every status read of one folder held on the disk (a network mount that
// stopped answering) while it is shown, among the recent folders or on the shelf, opening the
// menu bar, the menu shortcuts, opening the folder from the pane, choosing it in the tree,
// choosing it among the Go menu's recent folders and adding it to the shelf keep the window
// painting and taking keys, and once the disk answers the menus name the folders as before and
// the command has done its work. Closing the window, saving its state and going into the folder
// renamed since it was in the history wait on nothing of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserMenuBar.h"
#include "BrowserWorld.h"
#include "PaintCount.h"
#include "ViewRows.h"
#include "bars/ShelfLink.h"
#include "browser/BrowserHostImpl.h"
#include "core/MGlobals.h"
#include "core/MenuAccessors.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/FileColumns.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/gui/CommandKeys.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Base64.h"
#include "platform/fw/values/Xml.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefs/TransportableTrovexWindows.h"
#include "prefs/mPreferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/RecordingHost.h"
#include "support/ScopedEnv.h"
#include "support/StatWatch.h"
#include "strings/Localization.h"
#include "support/TestHarness.h"

namespace {

namespace ft = fw::test;

class SlowFolderMenusTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
        app->MenuBar = BrowserMenuBar(
            {{"EditCopy", "Cmd+C"}, {"EditPaste", "Cmd+V"}, {"FileGetInfo", "Cmd+I"}, {"FileOpen", "Cmd+O"}});
        // The desktop's keys for going up and home, as the application sets them.
        fw::SetCommandKeys({{QKeyCombination(Qt::AltModifier, Qt::Key_Up), {"GoParentDirectory"}},
                            {QKeyCombination(Qt::AltModifier, Qt::Key_Home), {"GoHome"}}});
        // Two presses in a row are a double click, however long the machine takes between them.
        dblTime_ = MGlobals::DblTime;
        MGlobals::DblTime = 30;
        fw::SetTicksForTesting([] { return 1000; });
    }
    void TearDown() override
    {
        fw::SetPopUpAnswerForTesting(nullptr);
        fw::SetTicksForTesting(nullptr);
        MGlobals::DblTime = dblTime_;
        MGlobals::ToPaste.Clear();
        fw::SetCommandKeys({});
        BrowserWorld::TearDown();
    }

    // The pop-up menus answer with the entry of this text, and note what they offered.
    void ChooseInPopUps(const std::string& text)
    {
        fw::SetPopUpAnswerForTesting([this, text](fw::MenuItem& menu) -> fw::Ref<fw::MenuItem> {
            std::string entries;
            for (int32_t i = 0; i < menu.Count(); ++i) entries += (i ? " " : "") + menu.Item(i)->Text();
            offered.push_back(entries);
            for (int32_t i = 0; i < menu.Count(); ++i)
                if (menu.Item(i)->Text() == text) return menu.Item(i);
            return nullptr;
        });
    }

    testsupport::RecordingOpeners<BrowserHostImpl> host;   // Get Info's window recorded
    fw::Ref<fw::XmlElement> saved_;                        // a window's saved state
    fw::Ref<TrovexWND> restored_;                          // a window made from it
    std::vector<std::string> offered;                      // the pop-up menus' entries

private:
    int32_t dblTime_ = 0;
};

// Folders of a case: P holds b and slow, slow holds x and f.txt; src.txt lies beside P.
struct World {
    std::string root, p, slow, home;
    // A path as the cases name it: "P", "P/slow", ..., "~" for home.
    std::string Name(const std::string& path) const
    {
        if (path == home) return "~";
        if (path.compare(0, root.size() + 1, root + "/") == 0) return path.substr(root.size() + 1);
        return path;
    }
};

// The folder the window shows, by its current folder's record (read nothing), and what its pane
// lists: "P/slow: f.txt x".
std::string ShownNow(const TrovexWND& w, const World& world)
{
    std::string out = w.CurrFolder ? world.Name(w.CurrFolder->RecordedPath()) : "<none>";
    out += ":";
    for (const std::string& row : PaneRows(*w.CanvFileList())) out += " " + row;
    return out;
}

// The menus' state as the last pass made it: Go Up's enabling, the recent folders (the checked
// one starred) and the favourites (each with "+" when enabled).
std::string MenuState(const World& world)
{
    std::string out = std::string("up") + (fw::FindMenuItem("GoParentDirectory")->Enabled() ? "+" : "-");
    out += " recent";
    for (int32_t k = 1; auto item = subRecentFiles(k); ++k)
        out += " " + world.Name(item->Text()) + (item->Checked() ? "*" : "") + (item->Enabled() ? "" : "-");
    out += " links";
    for (int32_t k = 0; auto item = links(k); ++k)
        if (!item->Text().empty()) out += " " + item->Text() + (item->Enabled() ? "+" : "");
    return out;
}

// The shelf's buttons, each by its caption and its help (the item's path): "slow@P/slow".
std::string ShelfNow(const TrovexWND& w, const World& world)
{
    std::string out;
    for (int32_t i = 1; const auto link = w.FileLink(i); ++i)
        out += (out.empty() ? "" : " ") + link->Caption + "@" + world.Name(link->HelpTag());
    return out;
}

// The paths that a saved window's references were recorded at, by list: "tabs P/slow links
// P/slow" (read nothing).
std::string SavedPaths(const fw::Ref<fw::XmlElement>& saved, const World& world)
{
    std::string out;
    for (int32_t i = 0; saved && i < saved->ChildCount(); ++i) {
        const auto list = saved->Child(i);
        if (list->Name() != "Tabs" && list->Name() != "Links") continue;
        out += (out.empty() ? "" : " ") + (list->Name() == "Tabs" ? std::string("tabs") : std::string("links"));
        for (int32_t k = 0; k < list->ChildCount(); ++k) {
            pluginkit::MacAliasMBS record;
            const auto text = list->Child(k)->FirstChild();
            out += " " + (text && record.SetRecord(fw::DecodeBase64(text->Value())) ? world.Name(record.RecordedPath())
                                                                                    : std::string("?"));
        }
    }
    return out;
}

// What the settings document holds of folders, read nothing: "default P/slow" for the
// default folder, then each saved window's references as SavedPaths gives them.
std::string SettingsPaths(const std::string& document, const World& world)
{
    const auto doc = fw::XmlDocument::Create();
    doc->LoadXml(testfs::ReadFile(document));
    std::string out;
    std::function<void(const fw::Ref<fw::XmlNode>&)> walk = [&](const fw::Ref<fw::XmlNode>& node) {
        for (int32_t i = 0; node && i < node->ChildCount(); ++i) {
            const auto child = node->Child(i);
            if (child->Type() != fw::XmlNodeType::ELEMENT_NODE) continue;
            if (child->Name() == "file") {
                fw::fsys::ItemRecord record;
                const auto text = child->FirstChild();
                out += std::string(out.empty() ? "" : " ") + "default " +
                       (text && fw::ParseSaveInfo(fw::DecodeBase64(text->Value()), record) ? world.Name(record.path)
                                                                                           : std::string("?"));
            } else if (child->Name() == "TrovexWindow") {
                out += (out.empty() ? "" : " ") + SavedPaths(child.As<fw::XmlElement>(), world);
            } else {
                walk(child);
            }
        }
    };
    walk(doc->DocumentElement());
    return out;
}

// A point on the icon of the shelf's button `index`, in the window's coordinates.
QPoint ShelfButtonPoint(const TrovexWND& w, int32_t index)
{
    const auto link = w.FileLink(index);
    return link ? QPoint(link->Left + 3, link->Top + 3) : QPoint(-1, -1);
}

// Two presses on the icon of the pane's item.
void DoubleClickPaneItem(TrovexWND& w, const std::string& name)
{
    const auto pane = w.CanvFileList();
    const auto item = pane->Item(PaneIndexOf(*pane, name));
    ASSERT_TRUE(item);
    const int32_t x = pane->Left + item->x + item->Width / 2 - pane->ScrollPositionX;
    const int32_t y = pane->Top + item->y + pane->IconSize / 2 + 2 - pane->ScrollPositionY;
    ft::Click(w, x, y);
    ft::Click(w, x, y);
}

// When the window takes a key typed while slow is held.
enum class Keys {
    Meanwhile,    // at once, while a worker waits on slow
    Afterwards,   // once the command's own read of slow is done, which holds input back (the
                  // selection's snapshot): kept, then taken in order
    Done,         // the command waits on nothing of slow, so it is done first; then at once
    Never,        // nothing waits on slow: the command is done while it stays held
};

struct Case {
    const char* what;
    std::vector<std::string> visits;   // shown in turn below P before the case ("" is P)
    bool shelved;                      // slow is on the shelf
    Keys keys;
    // Before slow is held: the selection, the focus, the clipboard.
    std::function<void(TrovexWND&, const World&)> prepare;
    std::function<void(TrovexWND&, const World&)> act;
    // The result, once the disk answers.
    std::function<std::string(TrovexWND&, const World&)> result;
    std::string want;
};

}   // namespace

TEST_F(SlowFolderMenusTest, AFolderTheWindowKnowsIsReadOnlyOnWorkers)
{
    const auto none = [](TrovexWND&, const World&) {};
    const auto openMenus = [](TrovexWND&, const World&) { fw::RunMenuEnabling(); };
    const auto menus = [](TrovexWND&, const World& world) { return MenuState(world); };
    const auto shown = [](TrovexWND& w, const World& world) { return ShownNow(w, world); };
    const auto select = [](const char* name) {
        return [name](TrovexWND& w, const World&) { ASSERT_TRUE(SelectPaneRow(w, name)); };
    };
    const auto press = [](Qt::Key k, Qt::KeyboardModifiers mods) {
        return [k, mods](TrovexWND& w, const World&) { ft::KeyPress(w, k, mods); };
    };
    const Case cases[] = {
        {"the menu bar opened, slow shown",
         {"", "slow"},
         false,
         Keys::Meanwhile,
         none,
         openMenus,
         menus,
         "up+ recent P/slow* P ~ links No Favorites"},
        {"the menu bar opened, slow among the recent folders",
         {"", "slow", ""},
         false,
         Keys::Meanwhile,
         none,
         openMenus,
         menus,
         "up+ recent P* P/slow ~ links No Favorites"},
        {"the menu bar opened, slow on the shelf",
         {""},
         true,
         Keys::Meanwhile,
         none,
         openMenus,
         menus,
         "up+ recent P* ~ links slow+"},
        {"Alt-Up from slow",
         {"", "slow"},
         false,
         Keys::Meanwhile,
         none,
         press(Qt::Key_Up, Qt::AltModifier),
         shown,
         "P: b slow"},
        {"Alt-Up into slow, among the recent folders",
         {"", "slow", "slow/x"},
         false,
         Keys::Meanwhile,
         none,
         press(Qt::Key_Up, Qt::AltModifier),
         shown,
         "P/slow: f.txt x"},
        {"Alt-Up from slow/x once it is gone, into slow",
         {"", "slow", "slow/x"},
         false,
         Keys::Afterwards,
         [](TrovexWND& w, const World& world) {
             ASSERT_EQ(::rmdir((world.slow + "/x").c_str()), 0);
             ASSERT_TRUE(testsupport::WaitUntil([&] { return w.DesktopTitle() == "x (no longer found)"; }));
             // The key is the command's, not a move in a view.
             w.CanvFileList()->SetFocus();
         },
         press(Qt::Key_Up, Qt::AltModifier),
         shown,
         "P/slow: f.txt"},
        {"Alt-Home from slow",
         {"", "slow"},
         false,
         Keys::Meanwhile,
         none,
         press(Qt::Key_Home, Qt::AltModifier),
         shown,
         "~: fixture"},
        {"Ctrl-C on a file in slow",
         {"", "slow"},
         false,
         Keys::Afterwards,
         select("f.txt"),
         press(Qt::Key_C, Qt::ControlModifier),
         [](TrovexWND&, const World& world) {
             return MGlobals::ToPaste.Count() == 1 ? world.Name(MGlobals::ToPaste[0]->RecordedPath()) : "";
         },
         "P/slow/f.txt"},
        {"Ctrl-I on a file in slow",
         {"", "slow"},
         false,
         Keys::Afterwards,
         select("f.txt"),
         press(Qt::Key_I, Qt::ControlModifier),
         [this](TrovexWND&, const World&) {
             std::string out;
             for (const auto& call : host.calls)
                 for (const auto& item : call.items) out += call.opener + " " + item;
             return out;
         },
         "getInfo f.txt"},
        {"Ctrl-V into P, slow among the recent folders",
         {"", "slow", ""},
         false,
         Keys::Done,
         [](TrovexWND& w, const World& world) {
             w.CanvFileList()->SetFocus();
             MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item(world.root + "/src.txt")));
         },
         press(Qt::Key_V, Qt::ControlModifier),
         [](TrovexWND& w, const World& world) {
             return testfs::Exists(world.p + "/src.txt") && PaneIndexOf(*w.CanvFileList(), "src.txt") >= 0 ? "pasted"
                                                                                                           : "";
         },
         "pasted"},
        {"a double-click on slow, among the recent folders",
         {"", "slow", ""},
         false,
         Keys::Meanwhile,
         [](TrovexWND& w, const World&) { w.CanvFileList()->SetFocus(); },
         [](TrovexWND& w, const World&) { DoubleClickPaneItem(w, "slow"); },
         shown,
         "P/slow: f.txt x"},
        {"Ctrl-Down on slow, among the recent folders",
         {"", "slow", ""},
         false,
         Keys::Meanwhile,
         select("slow"),
         press(Qt::Key_Down, Qt::ControlModifier),
         shown,
         "P/slow: f.txt x"},
        {"Ctrl-O on slow, among the recent folders",
         {"", "slow", ""},
         false,
         Keys::Afterwards,
         select("slow"),
         press(Qt::Key_O, Qt::ControlModifier),
         shown,
         "P/slow: f.txt x"},
        {"a click on slow's tree row, among the recent folders",
         {"", "slow", ""},
         false,
         Keys::Meanwhile,
         none,
         [](TrovexWND& w, const World& world) {
             const auto tree = w.List1();
             const int32_t row = TreeRowOf(*tree, world.slow);
             ScrollToRow(*tree, row);
             const auto item = tree->Item(row);
             ft::Click(w, tree->Left + item->x + 30, tree->Top + item->y - tree->ScrollPositionY + item->Height / 2);
         },
         shown,
         "P/slow: f.txt x"},
        {"Down onto slow's tree row, among the recent folders",
         {"", "slow", ""},
         false,
         Keys::Meanwhile,
         [](TrovexWND& w, const World& world) {
             const auto tree = w.List1();
             tree->SetFocus();
             tree->ListIndex(TreeRowOf(*tree, world.p + "/b"));
         },
         [](TrovexWND& w, const World&) { ft::KeyPress(w, Qt::Key_Down); },
         shown,
         "P/slow: f.txt x"},
        {"Right from b onto slow, then Left back",
         {""},
         false,
         Keys::Afterwards,
         select("b"),
         [](TrovexWND& w, const World&) {
             // Typed together: Left comes while Right's target is looked at, and walks from there.
             ft::PostKey(w, std::string(1, fw::Keys::Right));
             ft::PostKey(w, std::string(1, fw::Keys::Left));
         },
         [](TrovexWND& w, const World&) {
             const auto pane = w.CanvFileList();
             std::string out;
             for (int32_t i = 0; i <= pane->ListCount(); ++i)
                 if (pane->IsSelected(i)) out += (out.empty() ? "" : " ") + pane->List(i);
             return out;
         },
         "b"},
        {"slow chosen among the Go menu's recent folders",
         {"", "slow", ""},
         false,
         Keys::Meanwhile,
         [](TrovexWND&, const World&) { fw::RunMenuEnabling(); },
         [](TrovexWND&, const World& world) {
             for (int32_t k = 1; auto item = subRecentFiles(k); ++k)
                 if (item->Text() == world.slow) ft::ChooseMenu("subRecentFiles", k);
         },
         shown,
         "P/slow: f.txt x"},
        {"Go Documents, where the desktop's folders file puts slow",
         {""},
         false,
         Keys::Afterwards,
         none,
         [](TrovexWND&, const World& world) {
             const std::string config = world.root + "/config";
             testfs::MakeDir(config);
             testfs::WriteFile(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + world.slow + "\"\n");
             const testfs::ScopedEnv env("XDG_CONFIG_HOME", config);
             ft::ChooseMenu("GoDocuments");
         },
         shown,
         "P/slow: f.txt x"},
        {"Add To Shelf from the File menu, slow shown",
         {"", "slow"},
         false,
         Keys::Afterwards,
         [](TrovexWND& w, const World&) { w.List1()->SetFocus(); },
         [](TrovexWND&, const World&) { ft::ChooseMenu("FileAddToShelf"); },
         ShelfNow,
         "slow@P/slow"},
        {"Add To Shelf on b and slow selected in the pane",
         {""},
         false,
         Keys::Afterwards,
         [](TrovexWND& w, const World&) {
             w.CanvFileList()->SetFocus();
             ASSERT_TRUE(SelectPaneRow(w, "b"));
             const auto pane = w.CanvFileList();
             pane->Selected(PaneIndexOf(*pane, "slow"), true);
         },
         [](TrovexWND&, const World&) { ft::ChooseMenu("FileAddToShelf"); },
         ShelfNow,
         "slow@P/slow b@P/b"},
        {"the close box, slow shown, in the tabs and on the shelf",
         {"", "slow"},
         true,
         Keys::Never,
         [](TrovexWND&, const World&) { PreferenceKeys::StartAtLoc.Set(0); },
         [](TrovexWND& w, const World&) { QCoreApplication::postEvent(w.host()->windowHandle(), new QCloseEvent); },
         [](TrovexWND& w, const World& world) {
             const auto folder = PreferenceKeys::DefaultFolder();
             return std::string(w.IsOpen() ? "open" : "closed") + " at " +
                    (folder ? world.Name(folder->NativePath()) : std::string("-"));
         },
         "closed at P/slow"},
        {"the saved state, slow shown, in the tabs and on the shelf",
         {"", "slow"},
         true,
         Keys::Never,
         [](TrovexWND& w, const World& world) {
             w.CreateNewTab(Item(world.p + "/b"), false);
             w.CreateNewTab(Item(world.slow), true);
         },
         [this](TrovexWND& w, const World&) { saved_ = w.AsXMLElement(); },
         [this](TrovexWND&, const World& world) { return SavedPaths(saved_, world); },
         "tabs P/b P/slow links P/slow"},
        {"the settings saved at quit, slow the default folder, shown, in the tabs and on the shelf",
         {"", "slow"},
         true,
         Keys::Never,
         [](TrovexWND&, const World& world) { PreferenceKeys::DefaultFolder.Set(Item(world.slow)); },
         [](TrovexWND& w, const World&) {
             auto windows = std::make_shared<TransportableTrovexWindows::WindowArray>();
             windows->Append(fw::Ref<fw::Window>(w.shared_from_this()).As<TrovexWND>());
             PreferenceKeys::AllTrovexSet.Set(fw::New<TransportableTrovexWindows>(windows));
             ASSERT_TRUE(Preferences::Save()) << Preferences::LastSaveError();
         },
         [this](TrovexWND&, const World& world) {
             return SettingsPaths(ConfigPath() + "/" + Preferences::FileName(), world);
         },
         "default P/slow tabs links P/slow"},
        {"a window restored with slow and b on its shelf",
         {""},
         true,
         Keys::Meanwhile,
         [this](TrovexWND& w, const World& world) {
             w.ShelveItem(Item(world.p + "/b"), -1);
             saved_ = w.AsXMLElement();
         },
         [this](TrovexWND&, const World&) { restored_ = fw::New<TrovexWND>(saved_); },
         [this](TrovexWND&, const World& world) { return restored_ ? ShelfNow(*restored_, world) : ""; },
         "slow@P/slow b@P/b"},
        {"a click on slow's shelf button",
         {""},
         true,
         Keys::Afterwards,
         none,
         [](TrovexWND& w, const World&) {
             const QPoint at = ShelfButtonPoint(w, 1);
             ft::PostClick(w, at.x(), at.y());
         },
         shown,
         "P/slow: f.txt x"},
        {"slow's shelf button held for its folder's menu, x chosen",
         {""},
         true,
         Keys::Afterwards,
         [this](TrovexWND&, const World&) { ChooseInPopUps("x"); },
         [this](TrovexWND& w, const World&) {
             const QPoint at = ShelfButtonPoint(w, 1);
             // Held until the menu comes, which then takes the release.
             ft::MouseDown(w, at.x(), at.y());
             EXPECT_TRUE(testsupport::WaitUntil([&] { return !offered.empty(); }, 10000)) << "no menu";
         },
         [this](TrovexWND& w, const World& world) {
             return (offered.empty() ? std::string("no menu") : offered[0]) + ", " + ShownNow(w, world);
         },
         "f.txt x, P/slow/x:"},
        {"Display In List from slow's shelf button's menu",
         {""},
         true,
         Keys::Afterwards,
         [this](TrovexWND&, const World&) { ChooseInPopUps(Localization::kDisplayInList()); },
         [](TrovexWND& w, const World&) {
             const QPoint at = ShelfButtonPoint(w, 1);
             ft::Click(w, at.x(), at.y(), Qt::RightButton);
         },
         shown,
         "P/slow: f.txt x"},
        {"a double-click on slow's folder renamed since it was in the history",
         {"slow", ""},
         false,
         Keys::Never,
         [](TrovexWND& w, const World& world) {
             ASSERT_EQ(::rename(world.slow.c_str(), (world.p + "/renamed").c_str()), 0);
             ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*w.CanvFileList(), "renamed") >= 0; }));
             w.CanvFileList()->SetFocus();
         },
         [](TrovexWND& w, const World&) { DoubleClickPaneItem(w, "renamed"); },
         [](TrovexWND& w, const World& world) {
             return ShownNow(w, world) + ", " + std::to_string(TrovexWNDTestAccess::Entries(w)) + " entries";
         },
         "P/renamed: f.txt x, 3 entries"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.root = temp / ("case" + std::to_string(n++));
        world.p = world.root + "/P";
        world.slow = world.p + "/slow";
        world.home = HomePath();
        testfs::MakeDir(world.root);
        for (const char* d : {"", "/b", "/slow", "/slow/x"}) testfs::MakeDir(world.p + d);
        testfs::WriteFile(world.slow + "/f.txt", "f");
        testfs::WriteFile(world.root + "/src.txt", "src");
        host.calls.clear();
        MGlobals::ToPaste.Clear();
        PreferenceKeys::StartAtLoc.Set(1);

        auto w = NewWindow();
        w->Show();
        const auto tree = w->List1();
        const auto pane = w->CanvFileList();
        // Icons: the list modes' kind column is drawn from what the window's thread reads.
        pane->SetView(FileColumns::kIconView);
        tree->DeleteAllFiles();
        tree->AddFile(fw::New<FastFolderItem>(Item(world.p)), 1);
        tree->Expanded(0, true);
        ASSERT_TRUE(TreeSettled(*w));
        for (const std::string& visit : c.visits) {
            TrovexWNDTestAccess::ShowFolder(*w, Item(world.p + (visit.empty() ? "" : "/" + visit)));
            ASSERT_TRUE(TreeSettled(*w));
            ASSERT_TRUE(testsupport::WaitUntil([&] { return !pane->ShowsBusyWheel(); }));
        }
        if (c.shelved) {
            TrovexWNDTestAccess::ShowLinksBar(*w, 2);
            w->ShelveItem(Item(world.slow), -1);
        }
        offered.clear();
        c.prepare(*w, world);

        bool seen = false, painted = false, keyTaken = false, letGo = false;
        std::string result;
        std::vector<std::string> slowReads;
        {
            PaintCount paints(pane->widget());
            testsupport::StatWatch watch(world.slow);
            QElapsedTimer held;
            QTimer poll;
            // While a worker waits on the disk the window paints and takes keys. The checks do not
            // wait inside the command's own wait, which may hold input back.
            bool acted = false;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!seen) {
                    if (!watch.Holding() || (c.keys == Keys::Done && !acted)) return;
                    seen = true;
                    held.start();
                    paints.painted = 0;
                    pane->widget()->update();
                    tree->KeyPressed = false;
                    tree->SetFocus();
                    ft::PostKey(*w, " ");
                    return;
                }
                painted = painted || paints.painted > 0;
                keyTaken = keyTaken || tree->KeyPressed;
                if ((painted && (keyTaken || c.keys == Keys::Afterwards)) || held.elapsed() > 10000) {
                    poll.stop();
                    letGo = true;
                    watch.LetGo();
                }
            });
            if (c.keys == Keys::Never) {
                // Done without slow: what it shows, or takes a key meanwhile, is the command's own.
                c.act(*w, world);
                EXPECT_TRUE(testsupport::WaitUntil([&] { return (result = c.result(*w, world)) == c.want; }))
                    << "not done while slow was held";
                painted = keyTaken = true;
            } else {
                poll.start(1);
                c.act(*w, world);
                acted = true;
                EXPECT_TRUE(testsupport::WaitUntil([&] { return seen; })) << "slow was not looked at on a worker";
            }
            testsupport::WaitUntil([&] { return letGo || c.keys == Keys::Never; }, 15000);
            watch.LetGo();
            if (c.keys == Keys::Afterwards) {
                EXPECT_TRUE(testsupport::WaitUntil([&] { return tree->KeyPressed; })) << "the key was lost";
                keyTaken = true;
            }
            testsupport::WaitUntil([&] { return (result = c.result(*w, world)) == c.want; });
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !pane->ShowsBusyWheel(); }));
            // Nor once the disk answered: the window would have waited on it all the same.
            for (const std::string& path : watch.OnWindowThread())
                if (path.compare(0, world.slow.size(), world.slow) == 0) slowReads.push_back(path);
        }
        EXPECT_TRUE(painted) << "the window did not paint";
        EXPECT_TRUE(keyTaken) << "a key was not taken";
        EXPECT_EQ(result, c.want);
        EXPECT_EQ(slowReads, std::vector<std::string>{}) << "read on the window's thread";
        fw::SetPopUpAnswerForTesting(nullptr);
        if (restored_) restored_->Close();
        restored_ = nullptr;
        w->Close();
    }
}
