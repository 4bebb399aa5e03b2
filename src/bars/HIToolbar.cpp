/*
 * Wraps a Carbon toolbar and turns its system events into calls on this object. Create works in a
 * fixed order: make the toolbar, install the handlers, enter the object in HIToolbarModule's
 * registry, then attach the bar to the window. pIdentifiers holds the identifiers the program
 * registered, while the items actually on the bar are asked of the system each time. New items
 * pass through AddItem, where ItemCreated can turn one down. Destroy saves the configuration and
 * takes the object out of the registry.
 */
#include "bars/HIToolbar.h"

#include <vector>

#include "bars/HIToolbarItem.h"
#include "bars/HIToolbarModule.h"
#include "cf/CFArray.h"
#include "cf/CFString.h"
#include "core/MGlobals.h"
#include "platform/carbon/HIToolbox.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Text.h"

using namespace carbon;

namespace {
// What a failed save of the configuration reports (the preferences call tells no more).
constexpr int32_t kConfigurationSaveFailed = -36;   // ioErr
}   // namespace

HIToolbar::~HIToolbar()
{
    // The owner may already be gone: no event is raised from here.
    pDestroying = true;
    // By now no shared pointer owns the object, so the lock in Destroy gives nil and Remove is
    // skipped; only the preferences are saved.
    Destructor();
}

std::string HIToolbar::Identifier()
{
    CFStringRef id = 0;
    if (OSStatus err = HIToolbarCopyIdentifier(Handle(), &id)) {
        HandleError(err);
        return "";
    }
    return CFString(id, false).Value();
}

fw::Ref<fw::Window> HIToolbar::Parent() const { return fw::Ref<fw::Window>(LiveWindow()); }

std::shared_ptr<fw::Window> HIToolbar::LiveWindow() const
{
    if (std::shared_ptr<fw::Window> w = pWindow.lock()) return w;
    // The weak pointer may be empty although the window's handle is still known. A window already
    // being destroyed gives nil here too, because its own weak pointer no longer locks.
    if (fw::Window* w = fw::Window::FromHandle(pWindowHandle)) return w->weak_from_this().lock();
    return nullptr;
}

void HIToolbar::DisplayMode(int32_t mode)
{
    if (OSStatus err = HIToolbarSetDisplayMode(Handle(), static_cast<uint32_t>(mode))) HandleError(err);
}

int32_t HIToolbar::DisplayMode()
{
    uint32_t mode = 0;
    if (OSStatus err = HIToolbarGetDisplayMode(Handle(), &mode)) {
        HandleError(err);
        // HIToolbox also uses 0 for the default display mode, so the value alone does not reveal a
        // failure; the error raised before it does.
        return 0;
    }
    return static_cast<int32_t>(mode);
}

void HIToolbar::DisplaySize(int32_t size)
{
    if (OSStatus err = HIToolbarSetDisplaySize(Handle(), static_cast<uint32_t>(size))) HandleError(err);
}

int32_t HIToolbar::DisplaySize()
{
    uint32_t size = 0;
    if (OSStatus err = HIToolbarGetDisplaySize(Handle(), &size)) {
        HandleError(err);
        return 0;
    }
    return static_cast<int32_t>(size);
}

void HIToolbar::HandleError(int32_t code)
{
    if (!pDestroying) Error(code);
}

void HIToolbar::IsCustomizable(bool value)
{
    // The second argument lists the bits to set and the third those to clear, so the other
    // attributes stay as they are.
    OSStatus err = value ? HIToolbarChangeAttributes(Handle(), kIsConfigurable(), 0)
                         : HIToolbarChangeAttributes(Handle(), 0, kIsConfigurable());
    if (err) HandleError(err);
}

bool HIToolbar::IsCustomizable()
{
    OptionBits attributes = 0;
    if (OSStatus err = HIToolbarGetAttributes(Handle(), &attributes)) {
        HandleError(err);
        return false;
    }
    return (attributes & static_cast<OptionBits>(kIsConfigurable())) == static_cast<OptionBits>(kIsConfigurable());
}

// The window must not be nil, and this object must already be owned by a shared pointer, because
// it registers itself on the way. False means the bar was not attached; errors after attaching are
// reported but still answer true.
bool HIToolbar::Create(const fw::Ref<fw::Window>& window, const std::string& identifier,
                       const std::string& applicationIdentifier)
{
    const WindowRef windowRef = window->Handle();
    pWindow = window.shared();
    pWindowHandle = windowRef;
    pApplicationIdentifier = applicationIdentifier;

    CFString id(identifier);
    HIToolbarRef made = 0;
    if (OSStatus err = HIToolbarCreate(id.Handle(), static_cast<OptionBits>(kAutoSavesConfig()), &made)) {
        HandleError(err);
        return false;
    }
    // Stored before the handlers go in, since installing them and attaching the bar both go
    // through Handle().
    pHandle = made;
    if (!InstallCarbonEventsHandler()) return false;
    // From here on the toolbar's events, also those sent while it attaches, find this object.
    HIToolbarModule::Append(fw::Ref<HIToolbar>(shared_from_this()));
    if (OSStatus err = SetWindowToolbar(windowRef, Handle())) {
        HandleError(err);
        return false;
    }
    if (OSStatus err = ShowHideWindowToolbar(windowRef, true, false)) HandleError(err);
    if (OSStatus err = ChangeWindowAttributes(windowRef, 64, 0)) HandleError(err);
    if (OSStatus err = SetAutomaticControlDragTrackingEnabledForWindow(windowRef, true)) HandleError(err);
    if (!SynchronizePreferences()) HandleError(kConfigurationSaveFailed);
    return true;
}

bool HIToolbar::InstallCarbonEventsHandler()
{
    const uint32_t tbar = MGlobals::OSTypeToUInt("tbar");
    struct Install {
        EventHandlerProcPtr proc;
        std::vector<uint32_t> kinds;
    };
    // One row per handler with the event kinds it receives. The delegate's five kinds are the ones
    // TriggerEvent tells apart.
    const Install table[] = {
        {HIToolbarModule::GetDefaultIdentifiers, {1}},
        {HIToolbarModule::GetAllowedIdentifiers, {2}},
        {HIToolbarModule::CreateToolbarItem, {3}},
        {HIToolbarModule::ToolbarDelegate, {7, 8, 5, 6, 9}},
    };
    const EventTargetRef target = GetControlEventTarget(Handle());
    for (const Install& install : table) {
        EventHandlerUPP upp = NewEventHandlerUPP(install.proc);
        if (!upp) return false;
        std::vector<EventTypeSpec> list;
        for (uint32_t kind : install.kinds) list.push_back(EventTypeSpec{tbar, kind});
        EventHandlerRef installed = 0;
        // The handlers get the toolbar's handle as a number, not a pointer to this object, so a
        // late event carries no dangling pointer.
        if (OSStatus err = InstallEventHandler(target, upp, static_cast<uint32_t>(list.size()), list.data(),
                                               reinterpret_cast<void*>(static_cast<uintptr_t>(Handle())), &installed)) {
            HandleError(err);
            return false;
        }
    }
    return true;
}

bool HIToolbar::SynchronizePreferences()
{
    // Writes pending preference changes under the application's identifier to disk.
    CFString domain(pApplicationIdentifier);
    return CFPreferencesAppSynchronize(domain.Handle());
}

void HIToolbar::RegisterToolbarItem(const std::string& identifier)
{
    // Compared without regard to case: after "Find", registering "find" changes nothing and the
    // first spelling stays.
    if (IndexOf(identifier) < 0) pIdentifiers.Append(identifier);
}

int32_t HIToolbar::IndexOf(const std::string& identifier) const
{
    for (int64_t i = 0; i <= pIdentifiers.Ubound(); ++i)
        if (fw::EqualsCI(pIdentifiers[i], identifier)) return static_cast<int32_t>(i);
    return -1;
}

void HIToolbar::Destroy()
{
    if (!SynchronizePreferences()) HandleError(kConfigurationSaveFailed);
    // The registry's reference may be the last one: keep this object until Remove returns.
    std::shared_ptr<HIToolbar> self = weak_from_this().lock();
    if (self) HIToolbarModule::Remove(fw::Ref<HIToolbar>(self));
}

// Counts registered identifiers, not the items on the bar; for those use Items().Count().
int32_t HIToolbar::Count() const { return static_cast<int32_t>(pIdentifiers.Count()); }

fw::Array<std::string> HIToolbar::GetDefaultItems()
{
    fw::Array<std::string> items;
    // The array goes to the event to be filled; if nothing is added, the default set is empty.
    DefaultItems(items);
    return items;
}

bool HIToolbar::CreateItem(const fw::Ref<HIToolbarItem>& item) { return ItemCreated(item); }

std::string HIToolbar::Item(int32_t index) const { return pIdentifiers[index]; }

void HIToolbar::Visible(bool value)
{
    // Without a living window this does nothing, and the getter below answers false.
    if (std::shared_ptr<fw::Window> w = LiveWindow())
        if (OSStatus err = ShowHideWindowToolbar(w->Handle(), value, true)) HandleError(err);
}

bool HIToolbar::Visible()
{
    std::shared_ptr<fw::Window> w = LiveWindow();
    return w && IsWindowToolbarVisible(w->Handle());
}

void HIToolbar::Destructor() { Destroy(); }

void HIToolbar::ClickItem(const std::string& identifier) { ItemClicked(identifier); }

fw::Array<fw::Ref<HIToolbarItem>> HIToolbar::Items()
{
    fw::Array<fw::Ref<HIToolbarItem>> items;
    CFArrayRef copied = 0;
    // A failed copy gives an empty array and raises no error, so callers cannot tell it from an
    // empty bar.
    if (HIToolbarCopyItems(Handle(), &copied) != kNoErr) return items;
    CFArray array(copied, false);
    // Every call makes new wrapper objects, so compare items by identifier or handle, not by
    // reference.
    for (int32_t i = 0; i < array.Count(); ++i) items.Append(fw::New<HIToolbarItem>(array.RawValue(i)));
    return items;
}

fw::Ref<HIToolbarItem> HIToolbar::Item(const std::string& identifier)
{
    for (const fw::Ref<HIToolbarItem>& item : Items())
        if (fw::EqualsCI(item->Identifier(), identifier)) return item;
    return nullptr;
}

void HIToolbar::ShowCustomizationSheet()
{
    // The command names no toolbar: the system's command dispatch decides which window answers,
    // not this object's handle.
    HICommand command{};
    command.commandID = MGlobals::OSTypeToUInt("tcfg");
    if (OSStatus err = ProcessHICommand(&command)) HandleError(err);
}

void HIToolbar::TriggerEvent(int32_t kind)
{
    switch (kind) {
    case 7:
        DisplayModeChanged();
        break;
    case 8:
        DisplaySizeChanged();
        break;
    case 9:
        LayoutChanged();
        break;
    case 5:
        ItemAdded();
        break;
    case 6:
        ItemRemoved();
        break;
    default:
        break;
    }
}

void HIToolbar::AddItem(bool append, int32_t index, const std::string& identifier)
{
    auto item = fw::New<HIToolbarItem>(identifier);
    // An item the system could not make, or one that CreateItem answers false for, is left out
    // without an error.
    if (!item->Handle() || !CreateItem(item)) return;
    // The index counts only for an insertion, which is why appending callers pass 0.
    OSStatus err = append ? HIToolbarAppendItem(Handle(), item->Handle())
                          : HIToolbarInsertItemAtIndex(Handle(), item->Handle(), index);
    if (err) HandleError(err);
}

void HIToolbar::AppendItem(const std::string& identifier) { AddItem(true, 0, identifier); }

void HIToolbar::AppendItems(const fw::Array<std::string>& identifiers)
{
    // When the batch cannot begin, nothing is added and End is never built, so each EndChanges
    // matches a successful BeginChanges.
    if (OSStatus err = HIToolbarBeginChanges(Handle())) {
        HandleError(err);
        return;
    }
    // The bar is built at the end also when an owner's handler throws on the way.
    struct End {
        uint32_t toolbar;
        ~End() { HIToolbarEndChanges(toolbar); }
    } end{Handle()};
    // An identifier that yields no item is skipped and the rest still follow in order.
    for (const std::string& id : identifiers) AddItem(true, 0, id);
}

void HIToolbar::InsertItem(int32_t index, const std::string& identifier) { AddItem(false, index, identifier); }

void HIToolbar::RemoveItem(int32_t index)
{
    // Later items move down by one, so to remove items 1 and 3, take 3 first.
    if (OSStatus err = HIToolbarRemoveItemAtIndex(Handle(), index)) HandleError(err);
}
