#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QKeySequence>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/values/Ref.h"

class QAction;
class QMenu;
class QMenuBar;

namespace fw {

class MenuBar;

// A menu item: a command, a separator (Text "-"), a menu title or a submenu parent (an item
// with children). Items are addressed by Name; the elements of an item array share one
// name and differ by Index. Names compare without regard to case.
class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    enum class Role { Normal, Apple, Prefs, Quit };

    MenuItem();
    explicit MenuItem(const std::string& text);
    MenuItem(const std::string& text, const std::string& tag);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    Property<std::string> Name;
    Property<std::string> Text;   // "-" makes a separator
    // "Cmd+Shift+N", "Cmd+Option+O", "Cmd+;": Cmd is Ctrl here, Option Alt, Control Meta.
    Property<std::string> KeyboardShortcut;
    Property<std::string> CommandKey;   // one key taken together with Cmd (Ctrl)
    Property<std::string> Tag;
    Property<bool> Enabled;
    Property<bool> Checked;
    Property<bool> Visible;
    Property<bool> AutoEnable;
    Property<int32_t> Index;

    // Raised first when the item is chosen; True ends the command there.
    Event<bool()> Action;

    // Children, in order.
    void Append(Ref<MenuItem> item);
    void Insert(int32_t position, Ref<MenuItem> item);
    void Remove(int32_t position);
    void Remove(const Ref<MenuItem>& item);
    int32_t Count() const;
    Ref<MenuItem> Item(int32_t position) const;           // nil when out of range
    Ref<MenuItem> Child(const std::string& name) const;   // direct child by name, nil if none
    Ref<MenuItem> Find(const std::string& name) const;    // any depth, first in menu order
    Ref<MenuItem> Find(const std::string& name, int32_t index) const;
    MenuItem* Parent() const { return parent_; }
    // Removes the item from its parent (closing an item array element; others keep their indexes).
    void Close();

    bool IsSeparator() const { return Text() == "-"; }
    virtual Role ItemRole() const { return Role::Normal; }

    // Shows the children as a pop-up (contextual) menu at the pointer, or at a screen
    // point; answers the chosen item, nil when the user chose nothing.
    Ref<MenuItem> PopUp();
    Ref<MenuItem> PopUp(int32_t screenX, int32_t screenY);

    // The key that chooses the item (from KeyboardShortcut, else CommandKey), empty if none.
    QKeySequence Shortcut() const;
    // Parses the shortcut grammar ("Cmd+Shift+N"); empty for "" or an unknown key.
    static QKeySequence ParseShortcut(const std::string& text);

    // Called by fw::New after the item is made and owned (item-array classes install
    // themselves here, since a constructor cannot hand out a reference to itself).
    virtual void Constructed() {}

    // Qt side: the action shown for this item, and the menu of its children.
    QAction* qaction();
    QMenu* qmenu();

protected:
    virtual void StructureChanged();

private:
    friend class MenuBar;
    void Init(const std::string& text, const std::string& tag);
    void SyncAction();
    void RebuildMenu();
    void ChildrenChanged();
    void FindAll(const std::string& name, std::vector<Ref<MenuItem>>& out) const;

    MenuItem* parent_ = nullptr;
    std::vector<Ref<MenuItem>> children_;
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
    bool dispatching_ = false;
};

// Shown by the platform at the end of the Help menu (About, Check for Update).
class AppleMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Role ItemRole() const override { return Role::Apple; }
};
// The preferences item: shown at the end of the Edit menu and reachable whatever Visible says.
class PrefsMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Role ItemRole() const override { return Role::Prefs; }
};
// The quit item: at the end of the File menu; choosing it quits when no handler takes it.
class QuitMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Role ItemRole() const override { return Role::Quit; }
};

// The menu bar: its children are the menus (title items). One bar is shared by every
// document window (App().MenuBar).
class MenuBar : public MenuItem {
public:
    MenuBar();
    ~MenuBar() override;

    // Installs a new element of an item array: after the last element with the same name,
    // in the same menu, with Index one above the highest in use. Raises NilObjectException
    // when the bar holds no element of that name.
    void InstallClone(const Ref<MenuItem>& element);

    // Shows the bar in a window's QMenuBar (every attached bar shows the same menus).
    void AttachTo(QMenuBar* bar);
    void DetachFrom(QMenuBar* bar);

protected:
    void StructureChanged() override;

private:
    friend class MenuItem;   // a title's change re-letters the titles
    void RebuildBars();
    void SyncTitles();
    void FillBar(QMenuBar* bar);
    struct Attached;
    std::vector<QMenuBar*> bars_;
    std::vector<std::shared_ptr<Attached>> watch_;
};

// Makes a menu item owned by a Ref, then runs its Constructed hook.
template <class T, class... Args>
requires std::derived_from<T, MenuItem> Ref<T> New(Args&&... args)
{
    Ref<T> item(std::make_shared<T>(std::forward<Args>(args)...));
    static_cast<MenuItem&>(*item).Constructed();
    return item;
}

// The item of that name (and index) in the application's menu bar, nil if none.
Ref<MenuItem> FindMenuItem(const std::string& name);
Ref<MenuItem> FindMenuItem(const std::string& name, int32_t index);

// The enabling pass: every item disabled, an AutoEnable item enabled when the focused control,
// the front window or the application holds a handler of its name (case ignored; a quit item
// always, as the framework serves it), then the focused control's, the front window's and the
// application's EnableMenuItems.
void RunMenuEnabling();

// Chooses an item: its Action, then the focused control's handler of its name, the front
// window's, the application's; the first answering True ends it. A quit item quits and
// the standard Edit items reach a focused text field when nobody takes them. Answers
// whether the command was handled. The item's Enabled is not consulted (callers do).
bool DispatchMenuCommand(const Ref<MenuItem>& item);

// Test seam for PopUp: answers the chosen item instead of showing the menu (nil: none).
using PopUpAnswer = std::function<Ref<MenuItem>(MenuItem& menu)>;
void SetPopUpAnswerForTesting(PopUpAnswer answer);

}   // namespace fw
