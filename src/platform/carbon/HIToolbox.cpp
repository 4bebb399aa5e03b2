/*
 * Keeps toolbars and their items as records behind number tokens and shows a toolbar as a Qt tool
 * bar in its host window. A call looks up the token, changes the record and mostly ends in
 * Rebuild, which refills the whole bar from the item list or, while changes are held, marks it
 * stale. Changes to the list, the mode or the size also notify the toolbar's event target and may
 * store the configuration. SetWindowToolbar creates the bar and, for a toolbar still empty, loads
 * its first items. Clicks travel back as events to the item, with its command as fallback.
 */
#include "platform/carbon/HIToolbox.h"

#include <algorithm>
#include <functional>
#include <map>

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "platform/carbon/HIToolboxInternal.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/KeptLooks.h"

namespace carbon {

using namespace toolbox;

namespace {

// The host window's property that names its toolbar.
constexpr const char* kToolbarProperty = "trovexHIToolbar";

// References are tokens: toolbars, items and events never share one, nor reuse one.
HIToolbarRef g_nextToolbar = 0x70000001;
// The two counters start 0x1000000 apart, so toolbar numbers would reach the item range only after
// 16777216 toolbars. Both start well above 0, which stands for "none" throughout, as in
// Item::toolbar for an item that is in no toolbar.
HIToolbarItemRef g_nextItem = 0x71000001;

// A std::map leaves its nodes in place when others are added, so a Toolbar pointer or reference
// held across an event stays valid even if the handler creates more toolbars. The same holds for
// Items.
std::map<HIToolbarRef, Toolbar>& Toolbars()
{
    static std::map<HIToolbarRef, Toolbar> toolbars;
    return toolbars;
}

std::map<HIToolbarItemRef, Item>& Items()
{
    static std::map<HIToolbarItemRef, Item> items;
    return items;
}

// A UTF-16 unit needs at most 3 bytes in UTF-8 (a surrogate pair needs 4 for its two), so length *
// 3 + 1 has room for the text and its end mark. A single "é" gets 4 bytes, uses 2 and is cut back
// to 2. Null, another CF type or a failed conversion gives an empty string, which the create calls
// refuse as an identifier.
std::string Text(CFStringRef s)
{
    if (!s || CFGetTypeID(s) != CFStringGetTypeID()) return {};
    std::string buffer(static_cast<size_t>(CFStringGetLength(s)) * 3 + 1, '\0');
    if (!CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool IsStandard(const std::string& id)
{
    for (const char* s : {kHIToolbarSeparatorIdentifier, kHIToolbarSpaceIdentifier, kHIToolbarFlexibleSpaceIdentifier,
                          kHIToolbarCustomizeIdentifier})
        if (fw::EqualsCI(id, s)) return true;
    return false;
}

// Sends a toolbar notification with the item and its index.
void Notify(Toolbar& t, uint32_t kind, HIToolbarItemRef item = 0, int32_t index = -1)
{
    EventRef e = 0;
    CreateEvent(0, kEventClassToolbar, kind, 0, 0, &e);
    // Item 0 and index -1 leave their parameters out, so the handler of a mode, size or layout
    // change finds neither in the event.
    if (item) SetEventParameter(e, kEventParamToolbarItem, typeHIToolbarItemRef, sizeof item, &item);
    if (index >= 0) {
        const int64_t i = index;
        SetEventParameter(e, kEventParamIndex, typeCFIndex, sizeof i, &i);
    }
    SendEventToEventTarget(e, t.ref);
    ReleaseEvent(e);
}

void SaveConfiguration(const Toolbar& t)
{
    // Nothing is stored before Populate has run, nor while it runs: each AddItem in it ends here,
    // and the first would replace the stored list with a list of one item.
    if (!(t.attributes & kHIToolbarAutoSavesConfig) || !t.populated || t.loading) return;
    CFMutableArrayRef ids = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (HIToolbarItemRef r : t.items)
        if (Item* i = FindItem(r)) {
            CFStringRef s = NewString(i->identifier);
            CFArrayAppendValue(ids, s);
            CFRelease(s);
        }
    const int32_t mode = static_cast<int32_t>(t.mode), size = static_cast<int32_t>(t.size);
    CFNumberRef m = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &mode);
    CFNumberRef z = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &size);
    CFStringRef keys[3] = {NewString("Items"), NewString("DisplayMode"), NewString("DisplaySize")};
    CFTypeRef values[3] = {ids, m, z};
    // The type callbacks make the dictionary retain its keys and values, as the array above
    // retains its strings. Every object created here therefore still has its own reference to give
    // up at the end.
    CFDictionaryRef config = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = NewString(t.identifier);
    CFPreferencesSetAppValue(key, config, kCFPreferencesCurrentApplication);
    for (CFTypeRef r :
         {CFTypeRef(key), CFTypeRef(config), CFTypeRef(ids), CFTypeRef(m), CFTypeRef(z), keys[0], keys[1], keys[2]})
        CFRelease(r);
}

// The stored configuration; False when there is none or it is not one.
bool ReadConfiguration(const Toolbar& t, std::vector<std::string>& ids, uint32_t& mode, uint32_t& size)
{
    CFStringRef key = NewString(t.identifier);
    CFPropertyListRef config = CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication);
    CFRelease(key);
    if (!config) return false;
    bool ok = false;
    if (CFGetTypeID(config) == CFDictionaryGetTypeID()) {
        CFStringRef k[3] = {NewString("Items"), NewString("DisplayMode"), NewString("DisplaySize")};
        // Values got from the dictionary are borrowed and live only as long as it does, so config
        // is released last.
        CFTypeRef list = CFDictionaryGetValue(config, k[0]);
        CFTypeRef m = CFDictionaryGetValue(config, k[1]);
        CFTypeRef z = CFDictionaryGetValue(config, k[2]);
        int32_t mv = 0, zv = 0;
        // The stored value may be anything, so each type is checked before it is read as such. The
        // mode must be 0 to 3 and the size 0 to 2; a stored mode of 4 rejects the whole
        // configuration.
        ok = list && CFGetTypeID(list) == CFArrayGetTypeID() && m && CFGetTypeID(m) == CFNumberGetTypeID() && z &&
             CFGetTypeID(z) == CFNumberGetTypeID() && CFNumberGetValue(m, kCFNumberSInt32Type, &mv) &&
             CFNumberGetValue(z, kCFNumberSInt32Type, &zv) && mv >= 0 && mv <= 3 && zv >= 0 && zv <= 2;
        for (CFIndex i = 0; ok && i < CFArrayGetCount(list); ++i) {
            CFTypeRef v = CFArrayGetValueAtIndex(list, i);
            if (CFGetTypeID(v) != CFStringGetTypeID()) ok = false;
            else ids.push_back(Text(v));
        }
        // It is all or nothing: one entry that is no string drops the identifiers already read,
        // and mode and size keep what the caller passed in. An empty list is valid, though, and
        // then the toolbar starts without items instead of with the defaults.
        if (ok) {
            mode = static_cast<uint32_t>(mv);
            size = static_cast<uint32_t>(zv);
        } else {
            ids.clear();
        }
        for (CFStringRef r : k) CFRelease(r);
    }
    CFRelease(config);
    return ok;
}

Qt::ToolButtonStyle ButtonStyle(uint32_t mode)
{
    switch (mode) {
    case kHIToolbarDisplayModeIconOnly:
        return Qt::ToolButtonIconOnly;
    case kHIToolbarDisplayModeLabelOnly:
        return Qt::ToolButtonTextOnly;
    default:
        return Qt::ToolButtonTextUnderIcon;
    }
}

void ClickItem(HIToolbarItemRef ref)
{
    EventRef e = 0;
    CreateEvent(0, kEventClassToolbarItem, kEventToolbarItemPerformAction, 0, 0, &e);
    OSStatus handled = SendEventToEventTarget(e, ref);
    ReleaseEvent(e);
    // The item is looked up only after the event, so a command that the handler has just set or
    // cleared is the one that counts. The command runs only if no handler took the event, and
    // command 0 means there is none.
    Item* i = FindItem(ref);
    if (handled == eventNotHandledErr && i && i->command) {
        HICommand c{0, i->command, {0, 0}};
        ProcessHICommand(&c);
    }
}

void ShowContextMenu(HIToolbarRef ref, const QPoint& at)
{
    Toolbar* t = FindToolbar(ref);
    if (!t || !t->bar || !(t->attributes & kHIToolbarIsConfigurable)) return;
    QMenu menu(t->bar);
    QActionGroup modes(&menu);
    // ButtonStyle draws the default mode as icon with text, so the menu ticks that entry for it.
    const uint32_t current = t->mode == kHIToolbarDisplayModeDefault ? kHIToolbarDisplayModeIconAndLabel : t->mode;
    for (auto [text, mode] : {std::pair{"Icon & Text", kHIToolbarDisplayModeIconAndLabel},
                              std::pair{"Icon Only", kHIToolbarDisplayModeIconOnly},
                              std::pair{"Text Only", kHIToolbarDisplayModeLabelOnly}}) {
        QAction* a = menu.addAction(fw::gui::ToMnemonicFree(text));
        a->setCheckable(true);
        a->setChecked(mode == current);
        a->setActionGroup(&modes);
        // The action keeps the token, not the Toolbar pointer, and looks it up again when it
        // fires. The mode is copied into m because it comes from a structured binding of the loop.
        QObject::connect(a, &QAction::triggered, [ref, m = mode] {
            fw::Guarded([&] {
                if (Toolbar* tb = FindToolbar(ref)) SetMode(*tb, m);
            });
        });
    }
    QAction* small = menu.addAction(QStringLiteral("Use Small Size"));
    small->setCheckable(true);
    small->setChecked(t->size == kHIToolbarDisplaySizeSmall);
    QObject::connect(small, &QAction::triggered, [ref](bool on) {
        fw::Guarded([&] {
            if (Toolbar* tb = FindToolbar(ref))
                SetSize(*tb, on ? kHIToolbarDisplaySizeSmall : kHIToolbarDisplaySizeNormal);
        });
    });
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("Customize Toolbar\u2026")), &QAction::triggered, [] {
        fw::Guarded([] {
            HICommand c{0, kHICommandCustomizeToolbar, {0, 0}};
            ProcessHICommand(&c);
        });
    });
    menu.exec(t->bar->mapToGlobal(at));
}

// Changes the window's bars so that its content keeps its size.
void ChangeBars(QMainWindow* host, const std::function<void()>& change)
{
    // A host that belongs to no framework window has no content size to keep, so the change runs
    // directly.
    if (fw::Window* w = fw::Window::FromWidget(host)) w->ChangeBars(change);
    else change();
}

// The bar shows the items in order: separators as lines, spaces as gaps, the rest as buttons.
void Fill(Toolbar& t)
{
    QToolBar* bar = t.bar;
    bar->clear();
    bar->setToolButtonStyle(ButtonStyle(t.mode));
    const int side = t.size == kHIToolbarDisplaySizeSmall ? 24 : 32;
    bar->setIconSize(QSize(side, side));
    for (HIToolbarItemRef r : t.items) {
        Item* i = FindItem(r);
        if (!i) continue;
        if (fw::EqualsCI(i->identifier, kHIToolbarSeparatorIdentifier)) {
            bar->addSeparator();
            continue;
        }
        const bool flexible = fw::EqualsCI(i->identifier, kHIToolbarFlexibleSpaceIdentifier);
        if (flexible || fw::EqualsCI(i->identifier, kHIToolbarSpaceIdentifier)) {
            // The gap is a widget 1 pixel high, so it never decides the height of the bar. A
            // flexible space takes the width left over; a plain one is as wide as an icon, 24
            // pixels in a small bar and 32 otherwise.
            auto* gap = new QWidget(bar);
            gap->setFixedHeight(1);
            if (flexible) gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            else gap->setFixedWidth(side);
            bar->addWidget(gap);
            continue;
        }
        QAction* a = bar->addAction(i->icon, fw::gui::ToMnemonicFree(i->label));
        a->setEnabled(i->enabled);
        a->setCheckable((i->attributes & kHIToolbarItemSelected) != 0);
        a->setChecked((i->attributes & kHIToolbarItemSelected) != 0);
        // With an empty tip Qt shows the action's text instead.
        a->setToolTip(i->shortHelp.empty() ? QString() : fw::gui::PlainToolTip(i->shortHelp));
        // This token ties the button to its item: HIToolbarItemSetEnabled and
        // HIToolbarItemClickForTesting search the bar's actions for it. Separators and gaps get
        // none, read as 0 and so match no item.
        a->setData(QVariant::fromValue(static_cast<quint32>(r)));
        QObject::connect(a, &QAction::triggered, [r] { fw::Guarded([r] { ClickItem(r); }); });
    }
}

void Rebuild(Toolbar& t)
{
    // While held, a rebuild is only noted, and EndHold makes up for it once. Without a bar there
    // is nothing to refill; SetWindowToolbar fills the new bar from the records.
    if (t.held > 0) {
        t.stale = true;
        return;
    }
    if (t.bar) ChangeBars(t.host, [&] { Fill(t); });
}

void RebuildHolder(HIToolbarItemRef item)
{
    if (Item* i = FindItem(item))
        if (Toolbar* t = FindToolbar(i->toolbar)) Rebuild(*t);
}

void Populate(Toolbar& t)
{
    // Both flags must be set before the first item is added. "populated" keeps a later attachment
    // from loading again, and "loading" stops SaveConfiguration from writing the half-filled list
    // over the stored one.
    t.populated = true;
    t.loading = true;
    std::vector<std::string> ids;
    uint32_t mode = t.mode, size = t.size;
    const bool saved = (t.attributes & kHIToolbarAutoSavesConfig) && ReadConfiguration(t, ids, mode, size);
    if (!saved) ids = AskIdentifiers(t, kEventToolbarGetDefaultIdentifiers);
    for (const std::string& id : ids)
        if (HIToolbarItemRef item = MakeItem(t, id)) AddItem(t, item, -1);
    if (saved) {
        // Mode and size go through the setters, so handlers are told of a stored value that
        // differs from the current one.
        SetMode(t, mode);
        SetSize(t, size);
    }
    t.loading = false;
}

}   // namespace

namespace toolbox {

// Holds rebuilding for as long as this object lives. It keeps the token rather than the reference,
// so the destructor finds the toolbar afresh.
HeldRebuilds::HeldRebuilds(Toolbar& t) : ref_(t.ref) { ++t.held; }

HeldRebuilds::~HeldRebuilds()
{
    if (Toolbar* t = FindToolbar(ref_)) EndHold(*t);
}

void EndHold(Toolbar& t)
{
    // Holds nest: with held at 2 the first call only brings it to 1, and the second reaches 0 and
    // rebuilds, provided something asked for it meanwhile. The mark is cleared before the rebuild,
    // so a new request made during it is not lost.
    if (t.held <= 0 || --t.held > 0 || !t.stale) return;
    t.stale = false;
    Rebuild(t);
}

CFStringRef NewString(const std::string& text)
{
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

HIToolbarItemRef MakeItem(Toolbar& t, const std::string& identifier)
{
    CFStringRef s = NewString(identifier);
    HIToolbarItemRef item = 0;
    if (HIToolbarCreateItemWithIdentifier(t.ref, s, &item) != kNoErr) item = 0;
    CFRelease(s);
    return item;
}

Item* FindItem(HIToolbarItemRef ref)
{
    auto it = Items().find(ref);
    return it == Items().end() ? nullptr : &it->second;
}

Toolbar* FindToolbar(HIToolbarRef ref)
{
    auto it = Toolbars().find(ref);
    return it == Toolbars().end() ? nullptr : &it->second;
}

// Asks the program for identifiers by sending an event that carries an empty array, which the
// handlers fill in place. The array is still owned here after the event is released, so it can be
// read then. Entries that are no strings are skipped; if nobody answers, the list is empty.
std::vector<std::string> AskIdentifiers(Toolbar& t, uint32_t kind)
{
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    EventRef e = 0;
    CreateEvent(0, kEventClassToolbar, kind, 0, 0, &e);
    SetEventParameter(e, kEventParamMutableArray, typeCFMutableArrayRef, sizeof array, &array);
    SendEventToEventTarget(e, t.ref);
    ReleaseEvent(e);
    std::vector<std::string> ids;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        CFTypeRef v = CFArrayGetValueAtIndex(array, i);
        if (CFGetTypeID(v) == CFStringGetTypeID()) ids.push_back(Text(v));
    }
    CFRelease(array);
    return ids;
}

OSStatus AddItem(Toolbar& t, HIToolbarItemRef item, int32_t index)
{
    Item* i = FindItem(item);
    // An item can be in one toolbar at a time, and only once; it must be removed before it is
    // added again.
    if (!i || i->toolbar) return kParamErr;
    const int32_t count = static_cast<int32_t>(t.items.size());
    // Any index outside the list means the end: with 3 items, -1 and 7 both become 3. The
    // notification carries this resolved index.
    if (index < 0 || index > count) index = count;
    t.items.insert(t.items.begin() + index, item);
    i->toolbar = t.ref;
    // The list and the item's back reference are both up to date before the bar is rebuilt and the
    // handlers run, so a handler sees the finished change. Saving comes last and thus includes
    // what a handler changed.
    Rebuild(t);
    Notify(t, kEventToolbarItemAdded, item, index);
    SaveConfiguration(t);
    return kNoErr;
}

OSStatus RemoveItem(Toolbar& t, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(t.items.size())) return kParamErr;
    HIToolbarItemRef item = t.items[static_cast<size_t>(index)];
    t.items.erase(t.items.begin() + index);
    // The item itself lives on under its token and, now without a toolbar, can be added again.
    if (Item* i = FindItem(item)) i->toolbar = 0;
    Rebuild(t);
    Notify(t, kEventToolbarItemRemoved, item, index);
    SaveConfiguration(t);
    return kNoErr;
}

// The target index counts in the list without the moved item, which is also where the item ends
// up. Moving 0 to 2 in A B C D first leaves B C D and then gives B C A D. An index out of range,
// or a move to the same place, does nothing and sends nothing.
void MoveItem(Toolbar& t, int32_t from, int32_t to)
{
    const int32_t count = static_cast<int32_t>(t.items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    HIToolbarItemRef item = t.items[static_cast<size_t>(from)];
    t.items.erase(t.items.begin() + from);
    t.items.insert(t.items.begin() + to, item);
    Rebuild(t);
    Notify(t, kEventToolbarLayoutChanged);
    SaveConfiguration(t);
}

OSStatus SetMode(Toolbar& t, uint32_t mode)
{
    if (mode > kHIToolbarDisplayModeLabelOnly) return kParamErr;
    // Setting the current mode again succeeds without a rebuild, a notification or a save, so a
    // handler that sets the same mode in reply does not start a loop. SetSize works alike.
    if (mode == t.mode) return kNoErr;
    t.mode = mode;
    Rebuild(t);
    Notify(t, kEventToolbarDisplayModeChanged);
    SaveConfiguration(t);
    return kNoErr;
}

OSStatus SetSize(Toolbar& t, uint32_t size)
{
    if (size > kHIToolbarDisplaySizeSmall) return kParamErr;
    if (size == t.size) return kNoErr;
    t.size = size;
    Rebuild(t);
    Notify(t, kEventToolbarDisplaySizeChanged);
    SaveConfiguration(t);
    return kNoErr;
}

std::string DisplayName(const Item& item)
{
    // The toolbox makes separators and spaces without a label, so they get fixed names here;
    // another item without a label shows its identifier.
    if (fw::EqualsCI(item.identifier, kHIToolbarSeparatorIdentifier)) return "Separator";
    if (fw::EqualsCI(item.identifier, kHIToolbarSpaceIdentifier)) return "Space";
    if (fw::EqualsCI(item.identifier, kHIToolbarFlexibleSpaceIdentifier)) return "Flexible Space";
    return item.label.empty() ? item.identifier : item.label;
}

}   // namespace toolbox

// ---- toolbars ------------------------------------------------------------------------

OSStatus HIToolbarCreate(CFStringRef identifier, OptionBits attributes, HIToolbarRef* outToolbar)
{
    if (!outToolbar) return kParamErr;
    *outToolbar = 0;
    const std::string id = Text(identifier);
    if (id.empty()) return kParamErr;
    Toolbar t;
    t.ref = g_nextToolbar++;
    t.identifier = id;
    t.attributes = attributes;
    Toolbars().emplace(t.ref, t);
    // The token is its own event target and must be registered as such before the caller gets it,
    // since handlers are reached through it.
    RegisterEventTarget(t.ref);
    *outToolbar = t.ref;
    return kNoErr;
}

OSStatus HIToolbarCopyIdentifier(HIToolbarRef toolbar, CFStringRef* outIdentifier)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    if (!outIdentifier) return kParamErr;
    *outIdentifier = NewString(t->identifier);
    return kNoErr;
}

OSStatus HIToolbarGetAttributes(HIToolbarRef toolbar, OptionBits* outAttributes)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    if (!outAttributes) return kParamErr;
    *outAttributes = t->attributes;
    return kNoErr;
}

OSStatus HIToolbarChangeAttributes(HIToolbarRef toolbar, OptionBits setAttributes, OptionBits clearAttributes)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    // A bit both set and cleared is contradictory and refused. Otherwise 0101 with 0010 set and
    // 0100 cleared becomes 0011. No rebuild is needed, as ShowContextMenu and SaveConfiguration
    // read the attributes at the moment they run.
    if (setAttributes & clearAttributes) return kParamErr;
    t->attributes = (t->attributes | setAttributes) & ~clearAttributes;
    return kNoErr;
}

OSStatus HIToolbarGetDisplayMode(HIToolbarRef toolbar, uint32_t* outMode)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    if (!outMode) return kParamErr;
    *outMode = t->mode;
    return kNoErr;
}

OSStatus HIToolbarSetDisplayMode(HIToolbarRef toolbar, uint32_t mode)
{
    Toolbar* t = FindToolbar(toolbar);
    return t ? SetMode(*t, mode) : errInvalidToolbar;
}

OSStatus HIToolbarGetDisplaySize(HIToolbarRef toolbar, uint32_t* outSize)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    if (!outSize) return kParamErr;
    *outSize = t->size;
    return kNoErr;
}

OSStatus HIToolbarSetDisplaySize(HIToolbarRef toolbar, uint32_t size)
{
    Toolbar* t = FindToolbar(toolbar);
    return t ? SetSize(*t, size) : errInvalidToolbar;
}

OSStatus HIToolbarCopyItems(HIToolbarRef toolbar, CFArrayRef* outItems)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    if (!outItems) return kParamErr;
    // The array holds item tokens, which are numbers and not CF objects. It is made without
    // callbacks so that CF does not try to retain or release them; the caller releases just the
    // array.
    std::vector<CFTypeRef> refs(t->items.begin(), t->items.end());
    *outItems = CFArrayCreate(kCFAllocatorDefault, refs.data(), static_cast<CFIndex>(refs.size()), nullptr);
    return kNoErr;
}

OSStatus HIToolbarAppendItem(HIToolbarRef toolbar, HIToolbarItemRef item)
{
    Toolbar* t = FindToolbar(toolbar);
    return t ? AddItem(*t, item, -1) : errInvalidToolbar;
}

OSStatus HIToolbarInsertItemAtIndex(HIToolbarRef toolbar, HIToolbarItemRef item, int32_t index)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    // Stricter than AddItem, which would take a wrong index as the end. An index equal to the item
    // count is allowed and appends.
    if (index < 0 || index > static_cast<int32_t>(t->items.size())) return kParamErr;
    return AddItem(*t, item, index);
}

OSStatus HIToolbarRemoveItemAtIndex(HIToolbarRef toolbar, int32_t index)
{
    Toolbar* t = FindToolbar(toolbar);
    return t ? RemoveItem(*t, index) : errInvalidToolbar;
}

// Each call needs its own HIToolbarEndChanges. Only the refilling of the bar waits: the item list
// changes at once, and notifications and saves still happen for every single change.
OSStatus HIToolbarBeginChanges(HIToolbarRef toolbar)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    ++t->held;
    return kNoErr;
}

OSStatus HIToolbarEndChanges(HIToolbarRef toolbar)
{
    Toolbar* t = FindToolbar(toolbar);
    if (!t) return errInvalidToolbar;
    // An end without a begin is an error, so the count never falls below 0.
    if (t->held <= 0) return kParamErr;
    EndHold(*t);
    return kNoErr;
}

OSStatus HIToolbarCreateItemWithIdentifier(HIToolbarRef toolbar, CFStringRef identifier, HIToolbarItemRef* outItem)
{
    if (!outItem) return kParamErr;
    *outItem = 0;
    if (!FindToolbar(toolbar)) return errInvalidToolbar;
    const std::string id = Text(identifier);
    EventRef e = 0;
    CreateEvent(0, kEventClassToolbar, kEventToolbarCreateItemWithIdentifier, 0, 0, &e);
    SetEventParameter(e, kEventParamToolbarItemIdentifier, typeCFStringRef, sizeof identifier, &identifier);
    HIToolbarItemRef made = 0;
    // The program's item counts only if a handler returned kNoErr; otherwise "made" stays 0, which
    // no item has.
    if (SendEventToEventTarget(e, toolbar) == kNoErr)
        GetEventParameter(e, kEventParamToolbarItem, typeHIToolbarItemRef, nullptr, sizeof made, nullptr, &made);
    ReleaseEvent(e);
    // An unknown token, or an item already in a toolbar, is not accepted, because AddItem would
    // refuse it. A standard identifier then still gets the toolbox's own item, while any other one
    // fails with outItem left at 0.
    if (Item* i = FindItem(made); i && !i->toolbar) {
        *outItem = made;
        return kNoErr;
    }
    if (!IsStandard(id)) return eventNotHandledErr;
    // Nobody made it: the toolbox's own standard item.
    const bool separator = fw::EqualsCI(id, kHIToolbarSeparatorIdentifier);
    const bool customize = fw::EqualsCI(id, kHIToolbarCustomizeIdentifier);
    OptionBits attributes = 0;
    // Separators and spaces may occur many times in one toolbar, so they allow duplicates. The
    // customize item is an ordinary button with a label and a command and gets no attributes.
    if (!customize) attributes = kHIToolbarItemAllowDuplicates | (separator ? kHIToolbarItemIsSeparator : 0u);
    OSStatus err = HIToolbarItemCreate(identifier, attributes, outItem);
    if (err == kNoErr && customize) {
        Item* i = FindItem(*outItem);
        i->label = "Customize";
        i->command = kHICommandCustomizeToolbar;
    }
    return err;
}

// ---- items ---------------------------------------------------------------------------

OSStatus HIToolbarItemCreate(CFStringRef identifier, OptionBits attributes, HIToolbarItemRef* outItem)
{
    if (!outItem) return kParamErr;
    *outItem = 0;
    const std::string id = Text(identifier);
    if (id.empty()) return kParamErr;
    Item i;
    i.ref = g_nextItem++;
    i.identifier = id;
    i.attributes = attributes;
    Items().emplace(i.ref, i);
    RegisterEventTarget(i.ref);
    *outItem = i.ref;
    return kNoErr;
}

OSStatus HIToolbarItemCopyIdentifier(HIToolbarItemRef item, CFStringRef* outIdentifier)
{
    Item* i = FindItem(item);
    if (!i || !outIdentifier) return kParamErr;
    *outIdentifier = NewString(i->identifier);
    return kNoErr;
}

OSStatus HIToolbarItemSetLabel(HIToolbarItemRef item, CFStringRef label)
{
    Item* i = FindItem(item);
    // A null label is allowed and clears the text, but another CF type is refused, since Text
    // would silently turn it into an empty label too.
    if (!i || (label && CFGetTypeID(label) != CFStringGetTypeID())) return kParamErr;
    i->label = Text(label);
    RebuildHolder(item);
    return kNoErr;
}

OSStatus HIToolbarItemCopyLabel(HIToolbarItemRef item, CFStringRef* outLabel)
{
    Item* i = FindItem(item);
    if (!i || !outLabel) return kParamErr;
    *outLabel = NewString(i->label);
    return kNoErr;
}

OSStatus HIToolbarItemSetHelpText(HIToolbarItemRef item, CFStringRef shortText, CFStringRef longText)
{
    Item* i = FindItem(item);
    if (!i) return kParamErr;
    i->shortHelp = Text(shortText);
    i->longHelp = Text(longText);
    // Only the short text reaches the bar, as its tool tip.
    RebuildHolder(item);
    return kNoErr;
}

OSStatus HIToolbarItemCopyHelpText(HIToolbarItemRef item, CFStringRef* outShort, CFStringRef* outLong)
{
    Item* i = FindItem(item);
    if (!i) return kParamErr;
    if (outShort) *outShort = NewString(i->shortHelp);
    // A missing long text is reported as 0, whereas an empty short text comes back as an empty
    // string. Either output may be null if the caller does not want it.
    if (outLong) *outLong = i->longHelp.empty() ? 0 : NewString(i->longHelp);
    return kNoErr;
}

OSStatus HIToolbarItemSetEnabled(HIToolbarItemRef item, bool enabled)
{
    Item* i = FindItem(item);
    if (!i) return kParamErr;
    if (i->enabled == enabled) return kNoErr;
    i->enabled = enabled;
    // Only the item's button changes, so a bar that shows it changes that button alone.
    if (Toolbar* t = FindToolbar(i->toolbar); t && t->bar && t->held == 0)
        for (QAction* a : t->bar->actions())
            if (a->data().value<quint32>() == item) {
                // While changes are held the bar may lag behind the records, so this short cut is
                // not taken then; RebuildHolder marks the bar stale and the later refill reads the
                // new state.
                a->setEnabled(enabled);
                return kNoErr;
            }
    RebuildHolder(item);
    return kNoErr;
}

bool HIToolbarItemIsEnabled(HIToolbarItemRef item)
{
    Item* i = FindItem(item);
    return i && i->enabled;
}

OSStatus HIToolbarItemSetCommandID(HIToolbarItemRef item, MenuCommand command)
{
    Item* i = FindItem(item);
    if (!i) return kParamErr;
    i->command = command;
    return kNoErr;
}

OSStatus HIToolbarItemGetCommandID(HIToolbarItemRef item, MenuCommand* outCommand)
{
    Item* i = FindItem(item);
    if (!i || !outCommand) return kParamErr;
    *outCommand = i->command;
    return kNoErr;
}

OSStatus HIToolbarItemGetAttributes(HIToolbarItemRef item, OptionBits* outAttributes)
{
    Item* i = FindItem(item);
    if (!i || !outAttributes) return kParamErr;
    *outAttributes = i->attributes;
    return kNoErr;
}

OSStatus HIToolbarItemChangeAttributes(HIToolbarItemRef item, OptionBits setAttributes, OptionBits clearAttributes)
{
    Item* i = FindItem(item);
    if (!i || (setAttributes & clearAttributes)) return kParamErr;
    i->attributes = (i->attributes | setAttributes) & ~clearAttributes;
    RebuildHolder(item);
    return kNoErr;
}

HIToolbarRef HIToolbarItemGetToolbar(HIToolbarItemRef item)
{
    Item* i = FindItem(item);
    return i ? i->toolbar : 0;
}

OSStatus HIToolbarItemSetImage(HIToolbarItemRef item, CGImageRef image)
{
    Item* i = FindItem(item);
    if (!i) return kParamErr;
    QImage pixels = CGImageCopyQImage(image);
    // An image that cannot be converted leaves the old icon in place.
    if (pixels.isNull()) return kParamErr;
    i->icon = QIcon(QPixmap::fromImage(pixels));
    RebuildHolder(item);
    return kNoErr;
}

OSStatus HIToolbarItemSetIconRef(HIToolbarItemRef item, IconRef icon)
{
    Item* i = FindItem(item);
    if (!i) return kParamErr;
    QIcon q;
    if (!IconRefGetQIcon(icon, &q)) return invalidIconRefErr;
    // Icons that come only small (the style's) are scaled up to the bar's normal size.
    QPixmap normal = q.pixmap(32);
    // QIcon scales down but never up, so a style icon may arrive smaller than asked. The aspect
    // ratio is kept: 16 by 16 becomes 32 by 32, and 16 by 8 becomes 32 by 16.
    if (!normal.isNull() && normal.width() < 32)
        normal = normal.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    i->icon = QIcon(normal);
    RebuildHolder(item);
    return kNoErr;
}

// A reference doubles as its event target, which is why events here are sent straight to t.ref or
// to an item's token.
HIObjectRef HIObjectGetEventTarget(HIObjectRef object) { return object; }

EventTargetRef GetControlEventTarget(ControlRef control) { return control; }

// ---- windows ---------------------------------------------------------------------------

OSStatus SetWindowToolbar(WindowRef window, HIToolbarRef toolbar)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w) return errInvalidWindowRef;
    QMainWindow* host = w->host();
    // A host that never had a toolbar lacks the property, which then reads as 0, the same as "no
    // toolbar". Passing 0 therefore detaches the present one.
    HIToolbarRef old = host->property(kToolbarProperty).value<quint32>();
    if (old == toolbar) return kNoErr;
    Toolbar* t = toolbar ? FindToolbar(toolbar) : nullptr;
    if (toolbar && !t) return errInvalidToolbar;
    // A toolbar has one bar and so one host; it must be detached from the other window first. This
    // is checked before the old toolbar is touched, so a refused call changes nothing.
    if (t && t->host && t->host != host) return kParamErr;
    if (Toolbar* previous = FindToolbar(old)) {
        // Only the widget goes. The items, mode and size stay in the record, so the toolbar can be
        // attached again later and looks as before.
        w->ChangeBars([&] { delete previous->bar; });
        previous->host = nullptr;
    }
    host->setProperty(kToolbarProperty, QVariant::fromValue(static_cast<quint32>(toolbar)));
    if (!t) return kNoErr;
    t->host = host;
    auto* bar = fw::gui::NewToolBar(host);
    bar->setObjectName(fw::gui::ToQ(t->identifier));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    // QMainWindow offers this action in its own context menu; hidden there, it leaves showing the
    // bar to ShowHideWindowToolbar.
    bar->toggleViewAction()->setVisible(false);
    // Hidden until shown with ShowHideWindowToolbar.
    bar->setVisible(false);
    w->ChangeBars([&] { host->addToolBar(Qt::TopToolBarArea, bar); });
    t->bar = bar;
    QObject::connect(bar, &QWidget::customContextMenuRequested,
                     [toolbar](const QPoint& at) { fw::Guarded([&] { ShowContextMenu(toolbar, at); }); });
    // Filling adds the items one by one: the new bar is built once, from all of them.
    HeldRebuilds once(*t);
    // Items that the program added beforehand take the place of both the stored configuration and
    // the defaults.
    if (!t->populated && t->items.empty()) Populate(*t);
    // Needed also when Populate was skipped, as the new bar is still empty. Under the hold this
    // only sets the stale mark; the bar is filled when "once" goes out of scope, or at
    // HIToolbarEndChanges if the program holds changes itself.
    Rebuild(*t);
    return kNoErr;
}

OSStatus GetWindowToolbar(WindowRef window, HIToolbarRef* outToolbar)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w) return errInvalidWindowRef;
    if (!outToolbar) return kParamErr;
    *outToolbar = w->host()->property(kToolbarProperty).value<quint32>();
    return kNoErr;
}

OSStatus ShowHideWindowToolbar(WindowRef window, bool show, bool)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w) return errInvalidWindowRef;
    Toolbar* t = FindToolbar(w->host()->property(kToolbarProperty).value<quint32>());
    if (!t || !t->bar) return errInvalidToolbar;
    w->ChangeBars([&] { t->bar->setVisible(show); });
    return kNoErr;
}

bool IsWindowToolbarVisible(WindowRef window)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w) return false;
    Toolbar* t = FindToolbar(w->host()->property(kToolbarProperty).value<quint32>());
    // Asks about the bar relative to its window, so the answer is true for a shown bar even while
    // the window itself is hidden.
    return t && t->bar && t->bar->isVisibleTo(w->host());
}

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, bool)
{
    if (!fw::Window::FromHandle(window)) return errInvalidWindowRef;
    return kNoErr;
}

OSStatus ProcessHICommand(const HICommand* command)
{
    if (!command) return kParamErr;
    // Customizing is the one command handled here; for others the result tells the caller that
    // nobody took them.
    if (command->commandID != kHICommandCustomizeToolbar) return eventNotHandledErr;
    fw::Window* w = fw::Window::FromWidget(QApplication::activeWindow());
    // The active window may be none of the framework's, or there may be none at all; then the
    // front window's toolbar is meant.
    if (!w) w = fw::FrontWindow().get();
    Toolbar* t = w ? FindToolbar(w->host()->property(kToolbarProperty).value<quint32>()) : nullptr;
    if (!t || !t->bar) return eventNotHandledErr;
    OpenCustomizationSheet(*t);
    return kNoErr;
}

QToolBar* HIToolbarGetWidget(HIToolbarRef toolbar)
{
    Toolbar* t = FindToolbar(toolbar);
    return t ? t->bar.data() : nullptr;
}

QDialog* HIToolbarGetCustomizationSheet(HIToolbarRef toolbar)
{
    Toolbar* t = FindToolbar(toolbar);
    return t ? t->sheet.data() : nullptr;
}

OSStatus HIToolbarItemClickForTesting(HIToolbarItemRef item)
{
    Item* i = FindItem(item);
    Toolbar* t = i ? FindToolbar(i->toolbar) : nullptr;
    if (!t || !t->bar) return kParamErr;
    for (QAction* a : t->bar->actions())
        if (a->data().value<quint32>() == item) {
            // Clicking the real button takes the same way as a user's click, through the action to
            // ClickItem. A disabled button gives kParamErr and sends no event.
            if (auto* button = qobject_cast<QToolButton*>(t->bar->widgetForAction(a)); button && button->isEnabled()) {
                button->click();
                return kNoErr;
            }
            return kParamErr;
        }
    return kParamErr;
}

}   // namespace carbon
