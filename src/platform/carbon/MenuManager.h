#pragma once

// Menu Manager calls for menus that live outside the menu bar: made by identifier, filled
// with CoreFoundation strings, shown as pop-ups. Item numbers count from 1. A MenuRef is a
// handle that is never reused within a run, so a disposed menu is simply unknown: calls on it
// do nothing and answer menuNotFoundErr (or 0 / False). PopUpMenuSelect shows the menu
// through fw::MenuItem::PopUp, whose test seam (fw::SetPopUpAnswerForTesting) answers
// for the user; the menu it is handed holds one child per item, in order, with the item's
// text indented by three blanks per level, its check mark and its enabled state.

#include <cstdint>

#include "platform/carbon/QuickDraw.h"
#include "platform/corefoundation/CFCore.h"

namespace carbon {

using MenuRef = uint32_t;
using MenuID = int16_t;
using MenuItemIndex = uint16_t;
using MenuAttributes = uint32_t;
using MenuItemAttributes = uint32_t;
using MenuCommand = uint32_t;

enum : OSStatus {
    menuNotFoundErr = -5620,
    menuItemNotFoundErr = -5622,
};

// The menu made with that identifier and not yet disposed; 0 when there is none.
MenuRef GetMenuHandle(MenuID menuID);
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
bool IsValidMenu(MenuRef menu);
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);   // 0 for an unknown menu

// The font is kept for the menu; pop-ups show in the application's menu font.
OSStatus SetMenuFont(MenuRef menu, int16_t fontID, uint16_t fontSize);
OSStatus GetMenuFont(MenuRef menu, int16_t* outFontID, uint16_t* outFontSize);

// A new item at the end: enabled, not checked, not indented. The string is copied (the caller
// keeps its reference); a string that is not a CFString answers paramErr and adds nothing.
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand commandID, MenuItemIndex* outNewItem);
// Deletes `count` items from firstItem on (fewer where the menu ends sooner).
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, uint32_t count);
uint16_t CountMenuItems(MenuRef menu);
// A new string the caller releases.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString);

void CheckMenuItem(MenuRef menu, MenuItemIndex item, bool checked);
bool IsMenuItemChecked(MenuRef menu, MenuItemIndex item);
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
bool IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
OSStatus SetMenuItemIndent(MenuRef menu, MenuItemIndex item, uint32_t indent);
OSStatus GetMenuItemIndent(MenuRef menu, MenuItemIndex item, uint32_t* outIndent);

// Shows the menu with its top-left corner at the global point (left, top) and waits for the
// user: answers the menu's identifier in the high 16 bits and the chosen item's number in
// the low 16 bits, or 0 when nothing (or a disabled item) was chosen. popUpItem is not used.
int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, MenuItemIndex popUpItem);

}   // namespace carbon
