#pragma once

// The window toolbar of HIToolbox over a QToolBar at the top of a framework window. A
// toolbar and its items are toolbox objects with 32-bit references that are also their
// event targets (CarbonEvents.h); references are never reused and the toolbox never frees
// them. A toolbar asks its handlers for what it shows, as Carbon did: when it is attached to
// a window it takes the saved configuration (kHIToolbarAutoSavesConfig) or else the default
// identifiers ("tbar" 1), and makes each item by "tbar" 3 (the standard items when no
// handler made one); the customisation sheet asks for the allowed identifiers ("tbar" 2).
// Adding and removing items, mode, size and layout changes send "tbar" 5 to 9 to the
// toolbar; a click on an item sends "tbit" 8 to the item, and when no handler takes it, the
// item's command (ProcessHICommand). Labels and help texts are shown as plain text.
//
// The configuration of an auto-saving toolbar (its item identifiers, display mode and size)
// is kept in the application's preferences domain under the toolbar identifier
// (CFPreferences.h); a stored configuration that is not one gives the defaults.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/carbon/CarbonEvents.h"
#include "platform/carbon/IconRefs.h"
#include "platform/carbon/WindowServices.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/corefoundation/CoreGraphics.h"

class QDialog;
class QToolBar;

namespace carbon {

using HIToolbarRef = uint32_t;
using HIToolbarItemRef = uint32_t;
using HIObjectRef = uint32_t;
using ControlRef = uint32_t;
using MenuRef = uint32_t;
using OptionBits = uint32_t;
using MenuCommand = uint32_t;

enum : OSStatus { errUnknownControl = -30584, errInvalidToolbar = -30587 };

enum : OptionBits {
    kHIToolbarNoAttributes = 0,
    kHIToolbarAutoSavesConfig = 1u << 0,
    kHIToolbarIsConfigurable = 1u << 1,
};

enum : OptionBits {
    kHIToolbarItemNoAttributes = 0,
    kHIToolbarItemAllowDuplicates = 1u << 0,
    kHIToolbarItemCantBeRemoved = 1u << 1,
    kHIToolbarItemAnchoredLeft = 1u << 2,
    kHIToolbarItemIsSeparator = 1u << 3,
    kHIToolbarItemSendsCommand = 1u << 4,
    kHIToolbarItemSelected = 1u << 7,
};

// Display modes and sizes, Carbon's numbers; Default is IconAndLabel and Normal.
enum : uint32_t {
    kHIToolbarDisplayModeDefault = 0,
    kHIToolbarDisplayModeIconAndLabel = 1,
    kHIToolbarDisplayModeIconOnly = 2,
    kHIToolbarDisplayModeLabelOnly = 3,
};
enum : uint32_t {
    kHIToolbarDisplaySizeDefault = 0,
    kHIToolbarDisplaySizeNormal = 1,
    kHIToolbarDisplaySizeSmall = 2,
};

// Event classes and kinds.
inline constexpr uint32_t kEventClassToolbar = 0x74626172;       // 'tbar'
inline constexpr uint32_t kEventClassToolbarItem = 0x74626974;   // 'tbit'
enum : uint32_t {
    kEventToolbarGetDefaultIdentifiers = 1,
    kEventToolbarGetAllowedIdentifiers = 2,
    kEventToolbarCreateItemWithIdentifier = 3,
    kEventToolbarItemAdded = 5,
    kEventToolbarItemRemoved = 6,
    kEventToolbarDisplayModeChanged = 7,
    kEventToolbarDisplaySizeChanged = 8,
    kEventToolbarLayoutChanged = 9,
};
enum : uint32_t { kEventToolbarItemPerformAction = 8 };

// The standard identifiers.
inline constexpr const char* kHIToolbarSeparatorIdentifier = "com.apple.hitoolbox.toolbar.separator";
inline constexpr const char* kHIToolbarSpaceIdentifier = "com.apple.hitoolbox.toolbar.space";
inline constexpr const char* kHIToolbarFlexibleSpaceIdentifier = "com.apple.hitoolbox.toolbar.flexiblespace";
inline constexpr const char* kHIToolbarCustomizeIdentifier = "com.apple.hitoolbox.toolbar.customize";

inline constexpr MenuCommand kHICommandCustomizeToolbar = 0x74636667;   // 'tcfg'

#pragma pack(push, 2)
struct HICommand {
    uint32_t attributes;
    MenuCommand commandID;
    struct {
        MenuRef menuRef;
        uint16_t menuItemIndex;
    } menu;
};
#pragma pack(pop)

// ---- toolbars ------------------------------------------------------------------------

OSStatus HIToolbarCreate(CFStringRef identifier, OptionBits attributes, HIToolbarRef* outToolbar);
// A new string the caller owns.
OSStatus HIToolbarCopyIdentifier(HIToolbarRef toolbar, CFStringRef* outIdentifier);
OSStatus HIToolbarGetAttributes(HIToolbarRef toolbar, OptionBits* outAttributes);
OSStatus HIToolbarChangeAttributes(HIToolbarRef toolbar, OptionBits setAttributes, OptionBits clearAttributes);
OSStatus HIToolbarGetDisplayMode(HIToolbarRef toolbar, uint32_t* outMode);
OSStatus HIToolbarSetDisplayMode(HIToolbarRef toolbar, uint32_t mode);   // kParamErr above LabelOnly
OSStatus HIToolbarGetDisplaySize(HIToolbarRef toolbar, uint32_t* outSize);
OSStatus HIToolbarSetDisplaySize(HIToolbarRef toolbar, uint32_t size);   // kParamErr above Small
// A new array the caller owns, of the items' references (not retained values).
OSStatus HIToolbarCopyItems(HIToolbarRef toolbar, CFArrayRef* outItems);
// An item already on a toolbar (and not allowing duplicates) answers kParamErr.
OSStatus HIToolbarAppendItem(HIToolbarRef toolbar, HIToolbarItemRef item);
OSStatus HIToolbarInsertItemAtIndex(HIToolbarRef toolbar, HIToolbarItemRef item, int32_t index);
OSStatus HIToolbarRemoveItemAtIndex(HIToolbarRef toolbar, int32_t index);
// Changes made between these two (items added one by one, for one) build the toolbar's bar
// once, when the outermost end comes, instead of once each. They nest; an end without its
// begin answers kParamErr.
OSStatus HIToolbarBeginChanges(HIToolbarRef toolbar);
OSStatus HIToolbarEndChanges(HIToolbarRef toolbar);
// Makes an item as the toolbar's handlers would ("tbar" 3, then the standard items).
OSStatus HIToolbarCreateItemWithIdentifier(HIToolbarRef toolbar, CFStringRef identifier, HIToolbarItemRef* outItem);

// ---- items ---------------------------------------------------------------------------

OSStatus HIToolbarItemCreate(CFStringRef identifier, OptionBits attributes, HIToolbarItemRef* outItem);
OSStatus HIToolbarItemCopyIdentifier(HIToolbarItemRef item, CFStringRef* outIdentifier);
OSStatus HIToolbarItemSetLabel(HIToolbarItemRef item, CFStringRef label);
OSStatus HIToolbarItemCopyLabel(HIToolbarItemRef item, CFStringRef* outLabel);
// longText may be 0 (none).
OSStatus HIToolbarItemSetHelpText(HIToolbarItemRef item, CFStringRef shortText, CFStringRef longText);
OSStatus HIToolbarItemCopyHelpText(HIToolbarItemRef item, CFStringRef* outShort, CFStringRef* outLong);
OSStatus HIToolbarItemSetEnabled(HIToolbarItemRef item, bool enabled);
bool HIToolbarItemIsEnabled(HIToolbarItemRef item);   // False for an unknown item
OSStatus HIToolbarItemSetCommandID(HIToolbarItemRef item, MenuCommand command);
OSStatus HIToolbarItemGetCommandID(HIToolbarItemRef item, MenuCommand* outCommand);
OSStatus HIToolbarItemGetAttributes(HIToolbarItemRef item, OptionBits* outAttributes);
OSStatus HIToolbarItemChangeAttributes(HIToolbarItemRef item, OptionBits setAttributes, OptionBits clearAttributes);
HIToolbarRef HIToolbarItemGetToolbar(HIToolbarItemRef item);   // 0 when on none
OSStatus HIToolbarItemSetImage(HIToolbarItemRef item, CGImageRef image);
OSStatus HIToolbarItemSetIconRef(HIToolbarItemRef item, IconRef icon);

HIObjectRef HIObjectGetEventTarget(HIObjectRef object);   // an object is its own target
EventTargetRef GetControlEventTarget(ControlRef control);

// ---- windows ---------------------------------------------------------------------------

// Attaches the toolbar to the window (0 detaches it; a toolbar lives on one window).
// The first attachment fills an empty toolbar (see above) before the call returns.
OSStatus SetWindowToolbar(WindowRef window, HIToolbarRef toolbar);
OSStatus GetWindowToolbar(WindowRef window, HIToolbarRef* outToolbar);
OSStatus ShowHideWindowToolbar(WindowRef window, bool show, bool animate);
bool IsWindowToolbarVisible(WindowRef window);
// Control drags inside the window are tracked by the toolbox (nothing to switch on here).
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, bool enabled);

// 'tcfg' opens the customisation sheet of the toolbar of the active window (the front
// document window when none is active); other commands are not handled.
OSStatus ProcessHICommand(const HICommand* command);

// For tests and whoever shows it: the toolbar's bar widget, and its customisation sheet
// while one is open (nullptr otherwise).
QToolBar* HIToolbarGetWidget(HIToolbarRef toolbar);
QDialog* HIToolbarGetCustomizationSheet(HIToolbarRef toolbar);
// Clicks the item as the user would (a click on its button); kParamErr when it is not shown.
OSStatus HIToolbarItemClickForTesting(HIToolbarItemRef item);

}   // namespace carbon
