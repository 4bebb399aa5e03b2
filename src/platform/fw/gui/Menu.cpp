#include "platform/fw/gui/Menu.h"

#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>

#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/InputWatch.h"

namespace fw {

namespace {
PopUpAnswer g_popUpAnswer;
MenuItem* g_popUpChosen = nullptr;
bool g_inPopUp = false;

Ref<MenuItem> RefOf(MenuItem* item)
{
    if (!item) return nullptr;
    std::shared_ptr<MenuItem> s = item->weak_from_this().lock();
    if (s) return Ref<MenuItem>(s);
    return Ref<MenuItem>(std::shared_ptr<MenuItem>(item, [](MenuItem*) {}));   // not shared-owned
}

bool BelongsToAppBar(const MenuItem* item)
{
    const MenuItem* root = item;
    while (root->Parent()) root = root->Parent();
    if (!AppExists()) return false;
    Ref<MenuBar> bar = App().MenuBar.Stored();
    return bar && bar.get() == root;
}

bool AnyEnabledBelow(const MenuItem& item)
{
    for (int32_t i = 0; i < item.Count(); ++i) {
        Ref<MenuItem> c = item.Item(i);
        if (c && !c->IsSeparator() && (c->Enabled() || AnyEnabledBelow(*c))) return true;
    }
    return false;
}

// The bar whose menu `item` is the title of; nil for any other item.
MenuBar* BarOfTitle(const MenuItem& item)
{
    MenuItem* parent = item.Parent();
    return parent && !parent->Parent() ? dynamic_cast<MenuBar*>(parent) : nullptr;
}

// A title as the bar shows it: its first letter or digit that no shown title before it took is
// its mnemonic, so Alt and that letter open its menu and no two titles answer the same key.
QString TitleText(const MenuItem& title, const MenuBar& bar)
{
    QString taken;
    for (int32_t i = 0; i < bar.Count(); ++i) {
        const Ref<MenuItem> t = bar.Item(i);
        const bool self = t.get() == &title;
        if (!self && !t->Visible.Stored()) continue;
        const QString text = gui::ToQ(t->Text.Stored());
        qsizetype at = -1;
        // Upper case, as the key Qt makes of a mnemonic is.
        for (qsizetype k = 0; k < text.size() && at < 0; ++k)
            if (text.at(k).isLetterOrNumber() && !taken.contains(text.at(k).toUpper())) at = k;
        if (self) {
            // A hidden title keeps no letter: the bar would still answer it.
            if (at < 0 || !t->Visible.Stored()) break;
            return gui::EscapeMnemonics(text.left(at)) + QLatin1Char('&') + gui::EscapeMnemonics(text.mid(at));
        }
        if (at >= 0) taken += text.at(at).toUpper();
    }
    return gui::ToMnemonicFree(title.Text.Stored());
}
}   // namespace

MenuItem::MenuItem() { Init("", ""); }
MenuItem::MenuItem(const std::string& text) { Init(text, ""); }
MenuItem::MenuItem(const std::string& text, const std::string& tag) { Init(text, tag); }

MenuItem::~MenuItem()
{
    for (auto& c : children_)
        if (c) c->parent_ = nullptr;
    delete menu_;
    delete action_;
}

void MenuItem::Init(const std::string& text, const std::string& tag)
{
    Text.Store(text);
    Tag.Store(tag);
    Enabled.Store(true);
    Visible.Store(true);
    AutoEnable.Store(true);
    Index.Store(-1);
    // A title's text or visibility moves the mnemonics of the titles after it.
    auto sync = [this](auto& prop, bool movesMnemonics = false) {
        prop.Bind(nullptr, [this, &prop, movesMnemonics](const auto& v) {
            prop.Store(v);
            MenuBar* bar = movesMnemonics ? BarOfTitle(*this) : nullptr;
            if (bar) bar->SyncTitles();
            else SyncAction();
        });
    };
    sync(Text, true);
    sync(KeyboardShortcut);
    sync(CommandKey);
    sync(Enabled);
    sync(Checked);
    sync(Visible, true);
}

void MenuItem::Append(Ref<MenuItem> item) { Insert(Count(), std::move(item)); }

void MenuItem::Insert(int32_t position, Ref<MenuItem> item)
{
    if (!item) throw NilObjectException();
    if (item->parent_) item->parent_->Remove(item);
    position = std::clamp<int32_t>(position, 0, Count());
    item->parent_ = this;
    children_.insert(children_.begin() + position, item);
    ChildrenChanged();
}

void MenuItem::Remove(int32_t position)
{
    if (position < 0 || position >= Count()) throw OutOfBoundsException();
    Ref<MenuItem> item = children_[static_cast<size_t>(position)];
    children_.erase(children_.begin() + position);
    if (item) item->parent_ = nullptr;
    ChildrenChanged();
}

void MenuItem::Remove(const Ref<MenuItem>& item)
{
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == item.get()) {
            Remove(static_cast<int32_t>(i));
            return;
        }
    }
}

int32_t MenuItem::Count() const { return static_cast<int32_t>(children_.size()); }

Ref<MenuItem> MenuItem::Item(int32_t position) const
{
    if (position < 0 || position >= Count()) return nullptr;
    return children_[static_cast<size_t>(position)];
}

Ref<MenuItem> MenuItem::Child(const std::string& name) const
{
    for (const auto& c : children_)
        if (gui::SameName(c->Name.Stored(), name)) return c;
    return nullptr;
}

void MenuItem::FindAll(const std::string& name, std::vector<Ref<MenuItem>>& out) const
{
    for (const auto& c : children_) {
        if (gui::SameName(c->Name.Stored(), name)) out.push_back(c);
        c->FindAll(name, out);
    }
}

Ref<MenuItem> MenuItem::Find(const std::string& name) const
{
    std::vector<Ref<MenuItem>> all;
    FindAll(name, all);
    return all.empty() ? nullptr : all.front();
}

Ref<MenuItem> MenuItem::Find(const std::string& name, int32_t index) const
{
    std::vector<Ref<MenuItem>> all;
    FindAll(name, all);
    for (auto& i : all)
        if (i->Index.Stored() == index) return i;
    return nullptr;
}

void MenuItem::Close()
{
    if (parent_) parent_->Remove(RefOf(this));
}

void MenuItem::ChildrenChanged()
{
    if (menu_) RebuildMenu();
    SyncAction();
    StructureChanged();
}

void MenuItem::StructureChanged() {}

QKeySequence MenuItem::ParseShortcut(const std::string& text)
{
    if (text.empty()) return {};
    QString t = gui::ToQ(text);
    // The key itself may be "+" ("Cmd++"): split off the last token by hand.
    QString key;
    QStringList mods;
    int cut = t.lastIndexOf(QLatin1Char('+'), t.size() - 2);
    if (cut >= 0) {
        key = t.mid(cut + 1);
        mods = t.left(cut).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    } else {
        key = t;
    }
    Qt::KeyboardModifiers m;
    for (QString mod : mods) {
        mod = mod.trimmed().toLower();
        if (mod == "cmd" || mod == "command" || mod == "ctrl") m |= Qt::ControlModifier;
        else if (mod == "shift") m |= Qt::ShiftModifier;
        else if (mod == "option" || mod == "opt" || mod == "alt") m |= Qt::AltModifier;
        else if (mod == "control" || mod == "meta") m |= Qt::MetaModifier;
        else return {};
    }
    key = key.trimmed();
    if (key.isEmpty()) return {};
    int qtKey = 0;
    if (key.size() == 1) {
        QChar c = key.at(0).toUpper();
        qtKey = c.unicode();
    } else {
        QKeySequence k = QKeySequence::fromString(key, QKeySequence::PortableText);
        if (k.isEmpty()) return {};
        qtKey = k[0].key();
    }
    if (qtKey == 0) return {};
    return QKeySequence(QKeyCombination(m, static_cast<Qt::Key>(qtKey)));
}

QKeySequence MenuItem::Shortcut() const
{
    QKeySequence s = ParseShortcut(KeyboardShortcut.Stored());
    if (!s.isEmpty()) return s;
    const std::string& ck = CommandKey.Stored();
    if (ck.empty()) return {};
    int k = QtKeyFor(ck);
    if (!k) return {};
    return QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(k)));
}

QAction* MenuItem::qaction()
{
    if (!action_) {
        action_ = new QAction();
        QObject::connect(action_, &QAction::triggered, [this] {
            if (g_inPopUp) {
                g_popUpChosen = this;
                return;
            }
            Ref<MenuItem> self = RefOf(this);
            Guarded([&] {
                gui::BusyScope busy;
                DispatchMenuCommand(self);
            });
        });
        SyncAction();
    }
    return action_;
}

QMenu* MenuItem::qmenu()
{
    if (!menu_) {
        menu_ = new QMenu();
        menu_->setSeparatorsCollapsible(true);
        QObject::connect(menu_, &QMenu::aboutToShow, [this] {
            if (!g_inPopUp && BelongsToAppBar(this)) Guarded([] { RunMenuEnabling(); });
        });
        RebuildMenu();
    }
    return menu_;
}

void MenuItem::SyncAction()
{
    if (!action_) return;
    bool sep = IsSeparator();
    action_->setSeparator(sep);
    // A separator's "-" is no label: a separator with text is drawn as a titled section, and
    // such sections never collapse when the items between them are hidden.
    const MenuBar* bar = BarOfTitle(*this);
    QString text = sep ? QString() : bar ? TitleText(*this, *bar) : gui::ToMnemonicFree(Text.Stored());
    QKeySequence sc = Shortcut();
    // The shortcut is shown in the menu but matched by the framework (see Application).
    if (!sep && !sc.isEmpty()) text += QLatin1Char('\t') + sc.toString(QKeySequence::NativeText);
    action_->setText(text);
    bool enabled = Enabled.Stored();
    if (!children_.empty()) {
        // Setting the same menu again still counts as a change, and a menu bar lays its titles
        // out anew on any change of one, forgetting the title that is open: the enabling pass
        // that runs as a menu opens would close a menu its mnemonic had just opened.
        if (action_->menu() != qmenu()) action_->setMenu(qmenu());
        // A title or submenu parent is usable whenever an item under it is; titles are
        // always usable, since opening them runs the enabling pass.
        enabled = enabled || bar || AnyEnabledBelow(*this);
    }
    action_->setEnabled(enabled);
    action_->setCheckable(Checked.Stored());
    action_->setChecked(Checked.Stored());
    action_->setVisible(Visible.Stored() || ItemRole() == Role::Prefs);
}

void MenuItem::RebuildMenu()
{
    if (!menu_) return;
    menu_->clear();
    std::vector<MenuItem*> special;
    bool anyNormal = false;
    for (auto& c : children_) {
        if (c->ItemRole() != Role::Normal) {
            special.push_back(c.get());
            continue;
        }
        menu_->addAction(c->qaction());
        anyNormal = true;
    }
    // The items that lived in the Mac's application menu go last in their own menu.
    if (!special.empty()) {
        if (anyNormal) menu_->addSeparator();
        for (MenuItem* c : special) menu_->addAction(c->qaction());
    }
}

Ref<MenuItem> MenuItem::PopUp() { return PopUp(MouseX(), MouseY()); }

Ref<MenuItem> MenuItem::PopUp(int32_t screenX, int32_t screenY)
{
    if (g_popUpAnswer) return g_popUpAnswer(*this);
    QMenu* m = qmenu();
    RebuildMenu();
    for (auto& c : children_) c->SyncAction();
    g_inPopUp = true;
    g_popUpChosen = nullptr;
    m->exec(QPoint(screenX, screenY));
    g_inPopUp = false;
    MenuItem* chosen = g_popUpChosen;
    g_popUpChosen = nullptr;
    return RefOf(chosen);
}

// ---- MenuBar ----

struct MenuBar::Attached {
    QMenuBar* bar;
    QMetaObject::Connection gone;
};

MenuBar::MenuBar() { AutoEnable.Store(false); }

MenuBar::~MenuBar()
{
    for (auto& w : watch_) QObject::disconnect(w->gone);
}

void MenuBar::InstallClone(const Ref<MenuItem>& element)
{
    if (!element) throw NilObjectException();
    std::vector<Ref<MenuItem>> all;
    FindAll(element->Name.Stored(), all);
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Ref<MenuItem>& i) { return i.get() == element.get(); }),
              all.end());
    if (all.empty()) throw NilObjectException("No menu item array named " + element->Name.Stored());
    int32_t highest = -1;
    for (auto& i : all) highest = std::max(highest, i->Index.Stored());
    Ref<MenuItem> last = all.back();
    MenuItem* parent = last->Parent();
    if (!parent) throw NilObjectException();
    int32_t pos = 0;
    for (int32_t i = 0; i < parent->Count(); ++i)
        if (parent->Item(i).get() == last.get()) pos = i + 1;
    element->Index.Store(highest + 1);
    parent->Insert(pos, element);
}

void MenuBar::AttachTo(QMenuBar* bar)
{
    if (!bar || std::find(bars_.begin(), bars_.end(), bar) != bars_.end()) return;
    bars_.push_back(bar);
    auto w = std::make_shared<Attached>();
    w->bar = bar;
    w->gone = QObject::connect(bar, &QObject::destroyed, [this, bar] {
        bars_.erase(std::remove(bars_.begin(), bars_.end(), bar), bars_.end());
        watch_.erase(std::remove_if(watch_.begin(), watch_.end(), [bar](const auto& x) { return x->bar == bar; }),
                     watch_.end());
    });
    watch_.push_back(w);
    // Only the new bar is filled, with the titles' actions as they are (every change to the
    // menus keeps them up to date): the other bars already show these menus, and refilling
    // or re-syncing every bar for each new window made opening many windows cost the square
    // of their number.
    FillBar(bar);
}

void MenuBar::DetachFrom(QMenuBar* bar)
{
    auto it = std::find(bars_.begin(), bars_.end(), bar);
    if (it == bars_.end()) return;
    bars_.erase(it);
    for (auto i = watch_.begin(); i != watch_.end(); ++i)
        if ((*i)->bar == bar) {
            QObject::disconnect((*i)->gone);
            watch_.erase(i);
            break;
        }
    bar->clear();
}

void MenuBar::StructureChanged() { RebuildBars(); }

void MenuBar::RebuildBars()
{
    SyncTitles();
    for (QMenuBar* b : bars_) FillBar(b);
}

// The titles' actions are shared by every bar, so each needs bringing up to date only once.
void MenuBar::SyncTitles()
{
    for (int32_t i = 0; i < Count(); ++i) Item(i)->SyncAction();
}

void MenuBar::FillBar(QMenuBar* bar)
{
    bar->clear();
    for (int32_t i = 0; i < Count(); ++i) bar->addAction(Item(i)->qaction());
}

// ---- look-ups, enabling, dispatch ----

Ref<MenuItem> FindMenuItem(const std::string& name)
{
    if (!AppExists()) return nullptr;
    Ref<MenuBar> bar = App().MenuBar.Stored();
    return bar ? bar->Find(name) : nullptr;
}

Ref<MenuItem> FindMenuItem(const std::string& name, int32_t index)
{
    if (!AppExists()) return nullptr;
    Ref<MenuBar> bar = App().MenuBar.Stored();
    return bar ? bar->Find(name, index) : nullptr;
}

namespace {
// Whether anyone a command of that name would reach holds a handler for it.
using HandlerFound = std::function<bool(const std::string& name)>;

void ResetEnabled(MenuItem& item, const HandlerFound& handled)
{
    for (int32_t i = 0; i < item.Count(); ++i) {
        Ref<MenuItem> c = item.Item(i);
        // The framework itself serves a quit item that nobody takes.
        c->Enabled = c->AutoEnable.Stored() && (c->ItemRole() == MenuItem::Role::Quit || handled(c->Name.Stored()));
        ResetEnabled(*c, handled);
    }
}
void SyncAll(MenuItem& item)
{
    for (int32_t i = 0; i < item.Count(); ++i) {
        Ref<MenuItem> c = item.Item(i);
        SyncAll(*c);
        c->Enabled = c->Enabled.Stored();   // re-runs the display sync after the children
    }
}
}   // namespace

void RunMenuEnabling()
{
    if (!AppExists()) return;
    Application& app = App();
    Ref<MenuBar> bar = app.MenuBar.Stored();
    if (!bar) return;
    Ref<Window> front = FrontWindow();
    Ref<RectControl> focus = front ? front->Focus() : nullptr;
    ResetEnabled(*bar, [&](const std::string& name) {
        return (focus && focus->HasMenuHandler(name)) || (front && front->HasMenuHandler(name)) ||
               app.HasMenuHandler(name);
    });
    if (focus) {
        focus->DefaultEnableMenuItems();
        focus->EnableMenuItems();
    }
    if (front) front->Event_EnableMenuItems();
    app.Event_EnableMenuItems();
    SyncAll(*bar);
}

bool DispatchMenuCommand(const Ref<MenuItem>& item)
{
    if (!item) return false;
    NoteUserAction();
    std::string name = item->Name.Stored();
    int32_t index = item->Index.Stored();
    if (item->Action()) return true;
    Ref<Window> front = FrontWindow();
    Ref<RectControl> focus = front ? front->Focus() : nullptr;
    if (focus && focus->RunMenuHandler(name, index)) return true;
    if (front && front->RunMenuHandler(name, index)) return true;
    if (AppExists() && App().RunMenuHandler(name, index)) return true;
    if (focus && focus->DefaultMenuCommand(name)) return true;
    if (item->ItemRole() == MenuItem::Role::Quit && AppExists()) {
        App().Quit();
        return true;
    }
    return false;
}

void SetPopUpAnswerForTesting(PopUpAnswer answer) { g_popUpAnswer = std::move(answer); }

}   // namespace fw
