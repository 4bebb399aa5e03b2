/*
 * Wraps one toolbox toolbar item and passes its properties to and from the toolbox through its
 * reference. Only the help texts are also stored here, because the toolbox takes both in one call;
 * caption, enabled state, command and attributes are read back each time. An item made from an
 * identifier installs HIToolbarModule::ToolbarDelegate for its clicks; that callback wraps the
 * same reference again and finds the toolbar through Toolbar(). Where a method passes on a failed
 * status, it goes to HandleError, which does nothing unless a subclass overrides it.
 */
#include "bars/HIToolbarItem.h"

#include "bars/HIToolbar.h"
#include "bars/HIToolbarModule.h"
#include "cf/CFData.h"
#include "cf/CFString.h"
#include "cf/CGDataProvider.h"
#include "cf/CGImage.h"
#include "core/MGlobals.h"
#include "platform/carbon/HIToolbox.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Encodings.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Text.h"

using namespace carbon;

// HandleError and the attribute numbers resolve to this class's own versions here, because a
// subclass is not yet constructed. If creation fails, pHandle stays 0 and no click handler is
// installed.
HIToolbarItem::HIToolbarItem(const std::string& identifier)
{
    const bool separator =
        fw::EqualsCI(identifier, kSeparatorIdentifier) || fw::EqualsCI(identifier, kFlexibleSpaceIdentifier);
    // Separators may occur several times on one bar, so they get both bits, 8 + 1 = 9; other
    // identifiers start with 0.
    const int32_t attributes = separator ? kItemIsSeparator() + kAllowDuplicates() : 0;
    CFString id(identifier);
    HIToolbarItemRef made = 0;
    if (OSStatus err = HIToolbarItemCreate(id.Handle(), static_cast<OptionBits>(attributes), &made)) {
        HandleError(err);
        return;
    }
    pHandle = made;
    InstallCarbonEventsHandler();
}

// Installs no handler, so the temporary wrapper that ToolbarDelegate makes for a click does not
// add a second callback to the item.
HIToolbarItem::HIToolbarItem(uint32_t handle) : pHandle(handle) {}

bool HIToolbarItem::InstallCarbonEventsHandler()
{
    EventHandlerUPP upp = NewEventHandlerUPP(HIToolbarModule::ToolbarDelegate);
    if (!upp) return false;
    const EventTypeSpec click{MGlobals::OSTypeToUInt("tbit"), 8};
    EventHandlerRef installed = 0;
    // The user data is the item's reference as a number, not the address of this object, so a
    // click can still be handled after this wrapper is gone.
    return InstallEventHandler(HIObjectGetEventTarget(pHandle), upp, 1, &click,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(pHandle)), &installed) == kNoErr;
}

std::string HIToolbarItem::Identifier()
{
    CFStringRef id = 0;
    if (OSStatus err = HIToolbarItemCopyIdentifier(pHandle, &id)) {
        HandleError(err);
        return "";
    }
    // A Copy call gives its caller a reference of its own, hence false here, where the event's
    // borrowed string in CreateToolbarItem is wrapped with true.
    return CFString(id, false).Value();
}

void HIToolbarItem::HelpTag(const std::string& text)
{
    pShortHelpTag = text;
    SetHelpTags();
}

void HIToolbarItem::LongHelpTag(const std::string& text)
{
    pLongHelpTag = text;
    SetHelpTags();
}

// Sends both texts on every change, so that setting one does not lose the other. An empty long
// text is passed as 0 instead of as an empty string.
void HIToolbarItem::SetHelpTags()
{
    CFString shortText(pShortHelpTag);
    OSStatus err;
    if (!pLongHelpTag.empty()) {
        CFString longText(pLongHelpTag);
        err = HIToolbarItemSetHelpText(pHandle, shortText.Handle(), longText.Handle());
    } else {
        err = HIToolbarItemSetHelpText(pHandle, shortText.Handle(), 0);
    }
    if (err) HandleError(err);
}

void HIToolbarItem::Caption(const std::string& text)
{
    CFString label(text);
    if (OSStatus err = HIToolbarItemSetLabel(pHandle, label.Handle())) HandleError(err);
}

std::string HIToolbarItem::Caption()
{
    CFStringRef label = 0;
    if (OSStatus err = HIToolbarItemCopyLabel(pHandle, &label)) {
        HandleError(err);
        return "";
    }
    return CFString(label, false).Value();
}

bool HIToolbarItem::Enabled() { return HIToolbarItemIsEnabled(pHandle); }

void HIToolbarItem::Enabled(bool value)
{
    if (OSStatus err = HIToolbarItemSetEnabled(pHandle, value)) HandleError(err);
}

// Bits named in neither argument keep their state, so callers need not read the attributes first.
// CantBeRemoved(true) arrives as set 2, clear 0, and CantBeRemoved(false) as set 0, clear 2.
void HIToolbarItem::ChangeAttributes(int32_t set, int32_t clear)
{
    if (OSStatus err =
            HIToolbarItemChangeAttributes(pHandle, static_cast<OptionBits>(set), static_cast<OptionBits>(clear)))
        HandleError(err);
}

int32_t HIToolbarItem::GetAttributes()
{
    OptionBits attributes = 0;
    if (OSStatus err = HIToolbarItemGetAttributes(pHandle, &attributes)) {
        HandleError(err);
        // With 0 each attribute getter answers False, so a failed read looks the same as a cleared
        // bit.
        return 0;
    }
    return static_cast<int32_t>(attributes);
}

bool HIToolbarItem::CantBeRemoved() { return HasAttribute(kCantBeRemoved()); }
void HIToolbarItem::CantBeRemoved(bool value) { SetAttribute(kCantBeRemoved(), value); }
bool HIToolbarItem::AllowDuplicates() { return HasAttribute(kAllowDuplicates()); }
void HIToolbarItem::AllowDuplicates(bool value) { SetAttribute(kAllowDuplicates(), value); }
bool HIToolbarItem::AnchoredLeft() { return HasAttribute(kAnchoredLeft()); }
void HIToolbarItem::AnchoredLeft(bool value) { SetAttribute(kAnchoredLeft(), value); }
bool HIToolbarItem::Selected() { return HasAttribute(kSelected()); }
void HIToolbarItem::Selected(bool value) { SetAttribute(kSelected(), value); }
void HIToolbarItem::IsSeparator(bool value) { SetAttribute(kItemIsSeparator(), value); }

uint32_t HIToolbarItem::ToolbarHandle() { return HIToolbarItemGetToolbar(pHandle); }

fw::Ref<HIToolbar> HIToolbarItem::Toolbar()
{
    const uint32_t toolbar = ToolbarHandle();
    // Reference 0 is not looked up, because a HIToolbar that has no toolbox toolbar also reports
    // Handle 0.
    return toolbar ? HIToolbarModule::FindToolbar(toolbar) : nullptr;
}

std::string HIToolbarItem::CommandID()
{
    MenuCommand command = 0;
    if (OSStatus err = HIToolbarItemGetCommandID(pHandle, &command)) {
        HandleError(err);
        return "";
    }
    return fw::DefineEncoding(FourCharText(command), fw::Encodings::MacRoman);
}

void HIToolbarItem::CommandID(int32_t command)
{
    if (OSStatus err = HIToolbarItemSetCommandID(pHandle, static_cast<MenuCommand>(command))) HandleError(err);
}

// Goes from picture to PNG bytes, to CFData, to a data provider, to the decoded image. The result
// is tied to no item, so a caller can make it once and pass it to SetImage of several items.
std::shared_ptr<CGImage> HIToolbarItem::ImageOf(const fw::Ref<fw::Picture>& picture)
{
    if (!picture) throw fw::NilObjectException();
    fw::Ref<fw::MemoryBlock> png = HIToolbarModule::AsMemoryBlock(picture);
    auto data = CFData::FromString(png->StringValue());
    CGDataProvider provider(data);
    CGImageRef decoded = CGImageCreateWithPNGDataProvider(provider.Handle(), nullptr, false, kCGRenderingIntentDefault);
    if (!decoded) return nullptr;
    return std::make_shared<CGImage>(decoded);
}

void HIToolbarItem::SetImage(const fw::Ref<fw::Picture>& picture)
{
    if (auto image = ImageOf(picture)) SetImage(*image);
}

void HIToolbarItem::SetImage(const CGImage& image)
{
    if (OSStatus err = HIToolbarItemSetImage(pHandle, image.Handle())) HandleError(err);
}

void HIToolbarItem::SetImageFromIcon(const std::string& creator, const std::string& type)
{
    IconRef icon = nullptr;
    // An icon that is not found returns before the item is touched. On success GetIconRef has
    // acquired a reference, which is released below once the item has been given the icon.
    if (GetIconRef(kOnAppropriateDisk, MGlobals::OSTypeToUInt(creator), MGlobals::OSTypeToUInt(type), &icon) != noErr)
        return;
    HIToolbarItemSetIconRef(pHandle, icon);
    // The item keeps the icon itself.
    ReleaseIconRef(icon);
}
