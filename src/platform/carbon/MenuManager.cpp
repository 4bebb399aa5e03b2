/*
 * Keeps menus in one process-wide table, keyed by handle, and does everything else by looking the
 * handle up there. Calls that change or read an item go through FindItem, which turns the 1-based
 * number into a vector position. PopUpMenuSelect copies a menu into a temporary fw::MenuItem tree,
 * shows it, then maps the chosen child back to its number. The table has no lock, so calls must
 * not overlap on different threads.
 */
#include "platform/carbon/MenuManager.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/fw/gui/Menu.h"

namespace carbon {

namespace {
struct Item {
    std::string text;   // UTF-8
    bool enabled = true;
    bool checked = false;
    uint32_t indent = 0;
};
struct Menu {
    MenuID id = 0;
    int16_t fontID = 0;
    uint16_t fontSize = 0;
    std::vector<Item> items;
};

// Built on first use. The map's nodes don't move, so a Menu pointer from Find outlives changes to
// other menus and ends only when its own menu is disposed.
std::map<MenuRef, Menu>& Menus()
{
    static std::map<MenuRef, Menu> menus;
    return menus;
}
// Starts at 1 because 0 is GetMenuHandle's answer for no menu.
MenuRef g_nextRef = 1;

Menu* Find(MenuRef menu)
{
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : &it->second;
}
// Null for an unknown menu as well as for a number outside 1 to the item count. The pointer goes
// into a vector, so don't keep it across an append or a delete.
Item* FindItem(MenuRef menu, MenuItemIndex item)
{
    Menu* m = Find(menu);
    if (!m || item < 1 || item > m->items.size()) return nullptr;
    return &m->items[item - 1];
}
}   // namespace

MenuRef GetMenuHandle(MenuID menuID)
{
    // Identifiers need not be unique; the map is walked in ascending order, so the lowest handle
    // wins.
    for (auto& [ref, m] : Menus())
        if (m.id == menuID) return ref;
    return 0;
}

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu)
{
    if (!outMenu) return kParamErr;
    const MenuRef ref = g_nextRef++;
    // Indexing creates the entry, with no items and font values of 0.
    Menus()[ref].id = menuID;
    *outMenu = ref;
    return kNoErr;
}

bool IsValidMenu(MenuRef menu) { return Find(menu) != nullptr; }

void DisposeMenu(MenuRef menu) { Menus().erase(menu); }

MenuID GetMenuID(MenuRef menu)
{
    Menu* m = Find(menu);
    return m ? m->id : 0;
}

OSStatus SetMenuFont(MenuRef menu, int16_t fontID, uint16_t fontSize)
{
    Menu* m = Find(menu);
    if (!m) return menuNotFoundErr;
    m->fontID = fontID;
    m->fontSize = fontSize;
    return kNoErr;
}

OSStatus GetMenuFont(MenuRef menu, int16_t* outFontID, uint16_t* outFontSize)
{
    Menu* m = Find(menu);
    if (!m) return menuNotFoundErr;
    if (outFontID) *outFontID = m->fontID;
    if (outFontSize) *outFontSize = m->fontSize;
    return kNoErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes, MenuCommand,
                                        MenuItemIndex* outNewItem)
{
    Menu* m = Find(menu);
    if (!m) return menuNotFoundErr;
    // Must come before the length is asked for, which only makes sense on a string.
    if (CFGetTypeID(text) != CFStringGetTypeID()) return kParamErr;
    // Every UTF-16 unit takes at most three bytes of UTF-8.
    std::vector<char> buffer(static_cast<size_t>(CFStringGetLength(text)) * 3 + 1);
    if (!CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
        return kParamErr;
    // Item numbers are 16 bits wide: 65535 is the last that fits, and one more item would be
    // reported as number 0.
    if (m->items.size() >= 0xFFFF) return kMemFullErr;
    m->items.push_back(Item{std::string(buffer.data())});
    if (outNewItem) *outNewItem = static_cast<MenuItemIndex>(m->items.size());
    return kNoErr;
}

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, uint32_t count)
{
    Menu* m = Find(menu);
    if (!m) return menuNotFoundErr;
    // Tested before firstItem, so deleting nothing succeeds even with a number out of range.
    if (count == 0) return kNoErr;
    if (firstItem < 1 || firstItem > m->items.size()) return menuItemNotFoundErr;
    const size_t first = firstItem - 1;
    // Clips the count to the items left. With 5 items, firstItem 4 and count 10, first is 3 and n
    // is 2, so items 4 and 5 go. Items after a deleted range move down and take new numbers.
    const size_t n = std::min<size_t>(count, m->items.size() - first);
    m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(first),
                   m->items.begin() + static_cast<std::ptrdiff_t>(first + n));
    return kNoErr;
}

uint16_t CountMenuItems(MenuRef menu)
{
    Menu* m = Find(menu);
    return m ? static_cast<uint16_t>(m->items.size()) : 0;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString)
{
    if (!outString) return kParamErr;
    *outString = 0;
    // Looked up separately because FindItem's null doesn't tell an unknown menu from a bad item
    // number.
    if (!Find(menu)) return menuNotFoundErr;
    Item* it = FindItem(menu, item);
    if (!it) return menuItemNotFoundErr;
    *outString = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(it->text.data()),
                                         static_cast<CFIndex>(it->text.size()), kCFStringEncodingUTF8, false);
    return *outString ? kNoErr : kMemFullErr;
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, bool checked)
{
    if (Item* it = FindItem(menu, item)) it->checked = checked;
}

bool IsMenuItemChecked(MenuRef menu, MenuItemIndex item)
{
    Item* it = FindItem(menu, item);
    return it && it->checked;
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (Item* it = FindItem(menu, item)) it->enabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (Item* it = FindItem(menu, item)) it->enabled = false;
}

bool IsMenuItemEnabled(MenuRef menu, MenuItemIndex item)
{
    Item* it = FindItem(menu, item);
    return it && it->enabled;
}

OSStatus SetMenuItemIndent(MenuRef menu, MenuItemIndex item, uint32_t indent)
{
    if (!Find(menu)) return menuNotFoundErr;
    Item* it = FindItem(menu, item);
    if (!it) return menuItemNotFoundErr;
    it->indent = indent;
    return kNoErr;
}

OSStatus GetMenuItemIndent(MenuRef menu, MenuItemIndex item, uint32_t* outIndent)
{
    if (!outIndent) return kParamErr;
    *outIndent = 0;
    if (!Find(menu)) return menuNotFoundErr;
    Item* it = FindItem(menu, item);
    if (!it) return menuItemNotFoundErr;
    *outIndent = it->indent;
    return kNoErr;
}

int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, MenuItemIndex)
{
    Menu* m = Find(menu);
    if (!m || m->items.empty()) return 0;
    // Copied now because the menu may be disposed while the pop-up is open, which would leave m
    // dangling.
    const MenuID id = m->id;
    auto shown = fw::New<fw::MenuItem>();
    for (const Item& it : m->items) {
        // Indentation stops growing at 20 levels: level 2 gives 6 blanks, level 50 gives 60.
        auto child = fw::New<fw::MenuItem>(std::string(std::min<uint32_t>(it.indent, 20) * 3, ' ') + it.text);
        child->AutoEnable = false;
        child->Enabled = it.enabled;
        child->Checked = it.checked;
        shown->Append(child);
    }
    fw::Ref<fw::MenuItem> chosen = shown->PopUp(left, top);
    if (!chosen) return 0;
    // The menu may have changed while it was up: answer only an item that still stands.
    for (int32_t i = 0; i < shown->Count(); ++i) {
        // Children were appended in item order, so the position of the chosen one is its item's
        // position.
        if (shown->Item(i) != chosen) continue;
        m = Find(menu);
        // Tests the enabled state as it is now, not as it was when the menu was shown.
        if (!m || static_cast<size_t>(i) >= m->items.size() || !m->items[i].enabled) return 0;
        // Identifier 5 and i = 2 give 0x00050003. The cast to 16 bits keeps a negative
        // identifier's sign bits out of the shift, and the append limit keeps i + 1 within the low
        // half.
        return (static_cast<int32_t>(static_cast<uint16_t>(id)) << 16) | (i + 1);
    }
    return 0;
}

}   // namespace carbon
