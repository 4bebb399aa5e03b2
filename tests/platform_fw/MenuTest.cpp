/*
 * Checks the menu model from shortcut text to the rows a QMenuBar shows. Tests that look items up
 * by name first install the bar from MakeBar as app->MenuBar, then choose an item, press a key or
 * run the enabling pass. CommandWindow and the handlers bound on the application append to one
 * log, so a test reads both who got a command and in which order. Items start out enabled or not
 * according to AutoEnable and their handlers, and the window or application may then change that,
 * so a test's outcome depends on how MakeBar set each item up.
 */
#include "support/GuiFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <vector>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/TestHarness.h"
#include "platform/fw/controls/TextField.h"

using namespace fw;

namespace {

// A small bar: File (New, Close, -, Quit), Edit (Copy, Prefs), Window (WinList template).
Ref<MenuBar> MakeBar()
{
    auto bar = fw::New<MenuBar>();
    auto file = fw::New<MenuItem>("File");
    file->Name = "FileMenu";
    file->AutoEnable = false;
    bar->Append(file);
    // Sets an item up and appends it, returning it so that a caller can use it as a submenu, as
    // WindowSub does below.
    auto add = [](const Ref<MenuItem>& menu, Ref<MenuItem> item, const std::string& name, bool autoEnable,
                  const std::string& text, const std::string& shortcut) {
        item->Name = name;
        item->AutoEnable = autoEnable;
        item->Text = text;
        item->KeyboardShortcut = shortcut;
        menu->Append(item);
        return item;
    };
    // AutoEnable is off, so this item is on only after CommandWindow's Event_EnableMenuItems has
    // enabled it.
    add(file, fw::New<MenuItem>(), "FileNew", false, "New", "Cmd+N");
    add(file, fw::New<MenuItem>(), "FileClose", true, "Close", "Cmd+W");
    // Quit is appended third of five and Preferences first in its menu, so the test of platform
    // items can tell shown order from insertion order.
    add(file, fw::New<QuitMenuItem>(), "FileQuit", true, "Quit", "Cmd+Q");
    add(file, fw::New<MenuItem>(), "FileSep", false, "-", "");
    add(file, fw::New<MenuItem>(), "FileOpenIn", false, "Open With...", "Cmd+Option+O");
    auto edit = fw::New<MenuItem>("Edit");
    edit->Name = "EditMenu";
    bar->Append(edit);
    add(edit, fw::New<PrefsMenuItem>(), "EditPreferences", false, "Preferences", "Cmd+;");
    add(edit, fw::New<MenuItem>(), "EditCopy", false, "Copy", "Cmd+C");
    add(edit, fw::New<MenuItem>(), "EditSelectAll", false, "Select All", "Cmd+A");
    auto win = fw::New<MenuItem>("Window");
    win->Name = "WindowMenu";
    bar->Append(win);
    auto sub = add(win, fw::New<MenuItem>(), "WindowSub", false, "More", "");
    // Two menus down from the bar (Window, then More), which gives the by-name search some depth
    // to cover.
    add(sub, fw::New<MenuItem>(), "DeepItem", true, "Deep", "");
    auto tmpl = fw::New<MenuItem>();
    tmpl->Name = "WinList";
    tmpl->AutoEnable = false;
    // The index makes this element 0 of a menu item array; InstallClone needs an element with the
    // clone's name to find the menu and the next index.
    tmpl->Index = 0;
    tmpl->Text = "";
    win->Append(tmpl);
    return bar;
}

class CommandWindow : public Window {
public:
    // Borrowed from the test, so the vector has to live as long as the window can still log.
    std::vector<std::string>* log = nullptr;
    bool takeNew = true;
    // Construct runs in this class's own constructor body, when log is set and virtual calls
    // already reach the overrides below; from a base constructor they would not.
    CommandWindow(std::vector<std::string>* l) : log(l) { Construct(); }
    Ref<Canvas> canvas;

protected:
    void Layout() override
    {
        Width = 200;
        Height = 100;
    }
    void CreateControls() override
    {
        canvas = fw::New<Canvas>();
        canvas->Name = "Canvas1";
        canvas->AcceptFocus = true;
        canvas->Left = 10;
        canvas->Top = 10;
        canvas->Width = 50;
        canvas->Height = 50;
        AddControl(canvas);
    }
    void AddMenuHandlers() override
    {
        // Bound under a differently cased name than the item's.
        AddMenuHandler("fILEnEW", [this] {
            log->push_back("window.FileNew");
            return takeNew;
        });
        // Dereferences canvas, so CreateControls has to run before the handlers are added.
        canvas->AddMenuHandler("EDITcopy", [this] {
            log->push_back("canvas.EditCopy");
            return true;
        });
    }
    void Event_EnableMenuItems() override
    {
        log->push_back("window.enable");
        // The lookup's result is used unchecked, so a bar holding FileNew must be installed before
        // an enabling pass runs with this window in front.
        FindMenuItem("FileNew")->Enabled = true;
    }
};

class MenuTest : public GuiTest {};

}   // namespace

TEST_F(MenuTest, ShortcutGrammarMapsMacModifiers)
{
    // Cmd becomes Qt's CTRL, Control becomes META and Option becomes ALT. In "Cmd++" the first
    // plus separates and the second is the key. An unknown modifier such as Hyper voids the whole
    // shortcut instead of leaving a bare X.
    struct Case {
        const char* text;
        QKeySequence want;
    } cases[] = {
        {"Cmd+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Cmd+Shift+N", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"Cmd+Option+O", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O)},
        {"Control+Cmd+K", QKeySequence(Qt::META | Qt::CTRL | Qt::Key_K)},
        {"Cmd+;", QKeySequence(Qt::CTRL | Qt::Key_Semicolon)},
        {"Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"", QKeySequence()},
        {"Hyper+X", QKeySequence()},
    };
    for (const auto& c : cases) EXPECT_EQ(MenuItem::ParseShortcut(c.text), c.want) << c.text;

    MenuItem item;
    item.CommandKey = std::string(1, '\b');   // Command-Delete
    EXPECT_EQ(item.Shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
}

TEST_F(MenuTest, FindsByNameAtAnyDepthWithoutRegardToCase)
{
    auto bar = MakeBar();
    app->MenuBar = bar;
    ASSERT_TRUE(FindMenuItem("deepitem"));
    EXPECT_EQ(FindMenuItem("DeepItem")->Text(), "Deep");
    // The separator counts as a row: New, Close, Quit, "-" and Open With make 5.
    EXPECT_EQ(bar->Child("filemenu")->Count(), 5);
    EXPECT_FALSE(FindMenuItem("NoSuchItem"));
    EXPECT_TRUE(FindMenuItem("WinList", 0));
    EXPECT_FALSE(FindMenuItem("WinList", 1));
}

TEST_F(MenuTest, ItemArrayClonesGoAfterTheLastElementWithTheNextIndex)
{
    auto bar = MakeBar();
    app->MenuBar = bar;
    auto winMenu = bar->Child("WindowMenu");
    auto trailer = fw::New<MenuItem>("After");
    trailer->Name = "Trailer";
    winMenu->Append(trailer);   // the array is not the menu's last row

    for (int i = 0; i < 2; ++i) {
        auto e = fw::New<MenuItem>();
        e->Name = "WinList";
        // The clone carries only a name; InstallClone gives it its index and its place, 1 and then
        // 2.
        bar->InstallClone(e);
    }
    ASSERT_TRUE(FindMenuItem("WinList", 2));
    // WindowSub, WinList 0, 1, 2, Trailer
    ASSERT_EQ(winMenu->Count(), 5);
    EXPECT_EQ(winMenu->Item(2)->Index(), 1);
    EXPECT_EQ(winMenu->Item(3)->Index(), 2);
    EXPECT_EQ(winMenu->Item(4)->Name(), "Trailer");

    // Closing element 1 keeps the others' indexes; the next clone takes 3.
    FindMenuItem("WinList", 1)->Close();
    EXPECT_FALSE(FindMenuItem("WinList", 1));
    auto e = fw::New<MenuItem>();
    e->Name = "WinList";
    bar->InstallClone(e);
    // The next index is one past the highest in use, not the lowest gap or the count: with 0 and 2
    // left, the clone gets 3, not 1 or 2.
    EXPECT_EQ(e->Index(), 3);
    // Rows are now WindowSub, WinList 0, WinList 2, then the clone at row 3, still ahead of the
    // trailer.
    EXPECT_EQ(winMenu->Item(3).get(), e.get());

    auto stray = fw::New<MenuItem>();
    stray->Name = "NotAnArray";
    // No item bears this name, so there is no array to join and the call throws.
    EXPECT_THROW(bar->InstallClone(stray), NilObjectException);
}

TEST_F(MenuTest, CommandGoesToFocusThenFrontWindowThenApplication)
{
    auto bar = MakeBar();
    app->MenuBar = bar;
    std::vector<std::string> log;
    app->AddMenuHandler("FileNew", [&] {
        log.push_back("app.FileNew");
        return true;
    });
    app->AddMenuHandler("EditCopy", [&] {
        log.push_back("app.EditCopy");
        return true;
    });
    auto w = fw::New<CommandWindow>(&log);

    // The window answers True: the application never hears of it.
    EXPECT_TRUE(test::ChooseMenu("FileNew"));
    // ChooseMenu runs the enabling pass before dispatching, hence the leading "window.enable";
    // without that pass FileNew would be off.
    EXPECT_EQ(log, (std::vector<std::string>{"window.enable", "window.FileNew"}));

    // The window answers False: the command goes on to the application.
    log.clear();
    w->takeNew = false;
    EXPECT_TRUE(test::ChooseMenu("FileNew"));
    EXPECT_EQ(log, (std::vector<std::string>{"window.enable", "window.FileNew", "app.FileNew"}));

    // EditCopy is the focused canvas's; without the focus the application takes it.
    log.clear();
    // Dispatched directly, without an enabling pass: EditCopy has AutoEnable off and nothing here
    // enables it, so ChooseMenu would refuse it. That is also why the log has no "window.enable".
    DispatchMenuCommand(FindMenuItem("EditCopy"));
    EXPECT_EQ(log, (std::vector<std::string>{"app.EditCopy"}));
    log.clear();
    w->canvas->SetFocus();
    DispatchMenuCommand(FindMenuItem("EditCopy"));
    EXPECT_EQ(log, (std::vector<std::string>{"canvas.EditCopy"}));
}

TEST_F(MenuTest, EnablingPassStartsFromAutoEnableThenAsksWindowAndApplication)
{
    auto bar = MakeBar();
    app->MenuBar = bar;
    std::vector<std::string> log;
    auto w = fw::New<CommandWindow>(&log);
    app->onEnable = [] { FindMenuItem("EditCopy")->Enabled = true; };

    // Left over from earlier: everything enabled, Close disabled.
    FindMenuItem("FileOpenIn")->Enabled = true;
    FindMenuItem("FileClose")->Enabled = false;
    RunMenuEnabling();
    EXPECT_FALSE(FindMenuItem("FileOpenIn")->Enabled());   // AutoEnable off, nobody enables it
    EXPECT_FALSE(FindMenuItem("FileClose")->Enabled());    // AutoEnable on, but nobody binds it
    EXPECT_TRUE(FindMenuItem("FileNew")->Enabled());       // the window's EnableMenuItems
    EXPECT_TRUE(FindMenuItem("EditCopy")->Enabled());      // the application's
    ASSERT_GE(app->log.size(), 1u);
    // The window is asked before the application.
    EXPECT_EQ(log.back(), "window.enable");

    // A disabled item is not chosen, by menu or by key.
    app->onEnable = nullptr;
    // EditCopy is still on from the last pass, but ChooseMenu runs a new one, which resets it to
    // off now that the application no longer enables it.
    EXPECT_FALSE(test::ChooseMenu("EditCopy"));
}

TEST_F(MenuTest, MenuKeysRunTheEnablingPassAndDispatch)
{
    auto bar = MakeBar();
    app->MenuBar = bar;
    std::vector<std::string> log;
    auto w = fw::New<CommandWindow>(&log);
    test::KeyPress(*w, "n", Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"window.enable", "window.FileNew"}));

    // Cmd+Option+O belongs to a disabled item: nothing is dispatched.
    log.clear();
    bool opened = false;
    // Binding a handler does not help here, since only AutoEnable items are turned on by having
    // one; the lambda both records the call and answers true.
    app->AddMenuHandler("FileOpenIn", [&] { return opened = true; });
    test::KeyPress(*w, "o", Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(opened);
}

TEST_F(MenuTest, PlatformItemsGoLastInTheirMenuAndPrefsStaysReachable)
{
    auto bar = MakeBar();
    app->MenuBar = bar;
    auto prefs = FindMenuItem("EditPreferences");
    prefs->Visible = false;
    QMenu* edit = bar->Child("EditMenu")->qmenu();
    QList<QAction*> acts = edit->actions();
    ASSERT_FALSE(acts.isEmpty());
    EXPECT_EQ(acts.last(), prefs->qaction());
    // Hiding the item through the model leaves its action visible, so Preferences can still be
    // reached.
    EXPECT_TRUE(prefs->qaction()->isVisible());

    QMenu* file = bar->Child("FileMenu")->qmenu();
    EXPECT_EQ(file->actions().last(), FindMenuItem("FileQuit")->qaction());
    // Texts are shown as typed: "&" is no mnemonic.
    FindMenuItem("FileNew")->Text = "Save & Close";
    // Qt reads a single "&" as a mnemonic marker, so the action's text has to carry it doubled.
    // Only the start of the text is compared.
    EXPECT_TRUE(FindMenuItem("FileNew")->qaction()->text().startsWith("Save && Close"));
}

TEST_F(MenuTest, QuitItemQuitsUnlessAHandlerTakesIt)
{
    auto bar = MakeBar();
    app->MenuBar = bar;
    bool cancel = true;
    app->onCancelClose = [&] { return cancel; };
    // Nothing binds FileQuit, yet it is enabled and can be chosen. ChooseMenu answers true even
    // when CancelClose stops the quit, so IsQuitting is what tells the two runs apart.
    EXPECT_TRUE(test::ChooseMenu("FileQuit"));
    EXPECT_FALSE(app->IsQuitting());   // CancelClose said no
    cancel = false;
    EXPECT_TRUE(test::ChooseMenu("FileQuit"));
    EXPECT_TRUE(app->IsQuitting());
}

TEST_F(MenuTest, PopUpAnswersTheChosenItem)
{
    auto root = fw::New<MenuItem>();
    root->Append(fw::New<MenuItem>("One", "1"));
    root->Append(fw::New<MenuItem>("Two", "2"));
    // Answers in place of a user's choice; Item counts from 0, so this picks "Two", whose tag is
    // "2".
    SetPopUpAnswerForTesting([](MenuItem& m) { return m.Item(1); });
    Ref<MenuItem> chosen = root->PopUp();
    // Cleared before the ASSERT, which returns from the test on failure and would otherwise leave
    // the answer set for later tests.
    SetPopUpAnswerForTesting(nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Tag(), "2");
}

TEST_F(MenuTest, EveryAttachedBarShowsTheSameMenusAfterLaterChanges)
{
    auto bar = MakeBar();
    // Held by pointer so the QMenuBar objects stay where they are while the vector grows; the bar
    // has been given their addresses.
    std::vector<std::unique_ptr<QMenuBar>> shown;
    auto titles = [&](QMenuBar* b) {
        std::vector<QAction*> out;
        for (QAction* a : b->actions()) out.push_back(a);
        return out;
    };
    // Compares action pointers, not texts: the attached bars must share the very same QAction
    // objects, in the model's order.
    auto expected = [&] {
        std::vector<QAction*> out;
        for (int32_t i = 0; i < bar->Count(); ++i) out.push_back(bar->Item(i)->qaction());
        return out;
    };
    for (int i = 0; i < 3; ++i) {
        shown.push_back(std::make_unique<QMenuBar>());
        bar->AttachTo(shown.back().get());
        bar->AttachTo(shown.back().get());   // a second attach changes nothing
        for (auto& b : shown) EXPECT_EQ(titles(b.get()), expected()) << "after attaching bar " << i;
    }
    // Destroyed without DetachFrom, so the changes below must reach the two bars left and not the
    // one that is gone.
    shown.erase(shown.begin() + 1);   // a window's bar goes with its window
    auto help = fw::New<MenuItem>("Help");
    help->Name = "HelpMenu";
    bar->Append(help);
    ASSERT_EQ(expected().size(), 4u);
    for (auto& b : shown) EXPECT_EQ(titles(b.get()), expected());
    bar->Remove(0);
    for (auto& b : shown) EXPECT_EQ(titles(b.get()), expected());
    bar->DetachFrom(shown[0].get());
    EXPECT_TRUE(shown[0]->actions().isEmpty());
    // After the detach a new menu reaches only the bar still attached, now at position 1.
    bar->Append(fw::New<MenuItem>("Extra"));
    EXPECT_TRUE(shown[0]->actions().isEmpty());
    EXPECT_EQ(titles(shown[1].get()), expected());
}
