#pragma once

// The toolbox's toolbar records, shared by the toolbar calls and the customisation sheet.

#include <string>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QToolBar>

#include "platform/carbon/HIToolbox.h"

class QMainWindow;

namespace carbon::toolbox {

struct Item {
    HIToolbarItemRef ref = 0;
    std::string identifier;
    OptionBits attributes = 0;
    std::string label;
    std::string shortHelp;
    std::string longHelp;
    bool enabled = true;
    MenuCommand command = 0;
    QIcon icon;
    HIToolbarRef toolbar = 0;
};

struct Toolbar {
    HIToolbarRef ref = 0;
    std::string identifier;
    OptionBits attributes = 0;
    uint32_t mode = kHIToolbarDisplayModeDefault;
    uint32_t size = kHIToolbarDisplaySizeDefault;
    std::vector<HIToolbarItemRef> items;
    QPointer<QMainWindow> host;   // the window it is attached to
    QPointer<QToolBar> bar;
    QPointer<QDialog> sheet;
    bool populated = false;
    bool loading = false;   // filling itself: the configuration is not saved meanwhile
    int held = 0;           // HeldRebuilds open on it: the bar is rebuilt when the last ends
    bool stale = false;     // a rebuild was asked for while held
};

// While one lives, changes to the toolbar's items, mode and size mark its bar stale instead of
// rebuilding it each time; the last one to end rebuilds the bar once if anything changed.
class HeldRebuilds {
public:
    explicit HeldRebuilds(Toolbar& t);
    ~HeldRebuilds();
    HeldRebuilds(const HeldRebuilds&) = delete;
    HeldRebuilds& operator=(const HeldRebuilds&) = delete;

private:
    HIToolbarRef ref_;
};
// Ends one hold (HeldRebuilds or HIToolbarBeginChanges): the last one rebuilds a stale bar.
void EndHold(Toolbar& t);

Item* FindItem(HIToolbarItemRef ref);
Toolbar* FindToolbar(HIToolbarRef ref);

CFStringRef NewString(const std::string& text);   // the caller owns it
// An item for the identifier as the toolbar makes one (HIToolbarCreateItemWithIdentifier); 0 when none.
HIToolbarItemRef MakeItem(Toolbar& t, const std::string& identifier);
// Asks the toolbar's handlers for identifiers ("tbar" 1 or 2).
std::vector<std::string> AskIdentifiers(Toolbar& t, uint32_t kind);
// Adds or removes an item, rebuilds the bar (when no HeldRebuilds is open), sends "tbar" 5 or 6 and
// saves the configuration.
OSStatus AddItem(Toolbar& t, HIToolbarItemRef item, int32_t index);
OSStatus RemoveItem(Toolbar& t, int32_t index);
// Moves an item (the sheet's arrows): "tbar" 9.
void MoveItem(Toolbar& t, int32_t from, int32_t to);
// Mode and size: "tbar" 7 and 8 when they change.
OSStatus SetMode(Toolbar& t, uint32_t mode);
OSStatus SetSize(Toolbar& t, uint32_t size);
// The item's name as the sheet lists it.
std::string DisplayName(const Item& item);

void OpenCustomizationSheet(Toolbar& t);

}   // namespace carbon::toolbox
