/*
 * Routes toolbox toolbar events to HIToolbar objects through a registry keyed by toolbox
 * reference. Each callback checks the event class, turns its user data back into a reference, and
 * looks the toolbar up before acting. Requests for identifiers fill an array that the event
 * carries, a request for an item returns the new item's reference in the event, and notifications
 * and clicks are passed on to the toolbar. A toolbar must therefore be registered under its final
 * handle before its events can reach it.
 */
#include "bars/HIToolbarModule.h"

#include "bars/HIToolbar.h"
#include "bars/HIToolbarItem.h"
#include "cf/CFArray.h"
#include "cf/CFString.h"
#include "core/MGlobals.h"
#include "platform/carbon/HIToolbox.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/PictureToPNGStringMBS.h"

using namespace carbon;

namespace HIToolbarModule {

namespace {

// Built on first use, so it does not depend on the initialization order of other files. Its
// references keep a toolbar alive until Remove.
fw::Array<fw::Ref<HIToolbar>>& pToolbars()
{
    static fw::Array<fw::Ref<HIToolbar>> toolbars;
    return toolbars;
}

// The pointer is only a number in disguise and is never dereferenced; a reference whose toolbar
// has left the registry simply finds nothing.
uint32_t UserHandle(void* userData) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userData)); }

// The event's class as four characters, compared as text.
bool IsClass(EventRef event, const char* code) { return fw::EqualsCI(FourCharText(GetEventClass(event)), code); }

// The event's mutable array and the toolbar object the request is for; nil when either is missing.
fw::Ref<HIToolbar> Request(EventRef event, void* userData, fw::Ref<CFMutableArray>& array)
{
    if (!IsClass(event, "tbar")) return nullptr;
    uint32_t arrayRef = 0;
    if (GetEventParameter(event, MGlobals::OSTypeToUInt("marr"), MGlobals::OSTypeToUInt("cfma"), nullptr,
                          sizeof arrayRef, nullptr, &arrayRef) != kNoErr)
        arrayRef = 0;
    // A failed parameter read was turned into 0 above, so this one test covers both a failed read
    // and an empty answer.
    if (!UserHandle(userData) || !arrayRef) return nullptr;
    fw::Ref<HIToolbar> toolbar = FindToolbar(UserHandle(userData));
    // Set only together with a found toolbar, so callers need to test only the returned toolbar
    // before using the array.
    if (toolbar) array = fw::New<CFMutableArray>(arrayRef, true);
    return toolbar;
}

}   // namespace

void Append(const fw::Ref<HIToolbar>& toolbar)
{
    // Duplicates are judged by handle, not by object, so the toolbar must be non-nil and have its
    // handle before it is added.
    if (IndexOf(toolbar) < 0) pToolbars().Append(toolbar);
}

void Remove(const fw::Ref<HIToolbar>& toolbar)
{
    // Also matched by handle: the toolbar must still report the one it was added with, or its
    // entry stays. An absent toolbar changes nothing.
    const int32_t i = IndexOf(toolbar);
    if (i >= 0) pToolbars().Remove(i);
}

int32_t IndexOf(const fw::Ref<HIToolbar>& toolbar)
{
    for (int64_t i = 0; i <= pToolbars().Ubound(); ++i)
        if (pToolbars()[i]->Handle() == toolbar->Handle()) return static_cast<int32_t>(i);
    return -1;
}

fw::Ref<HIToolbar> FindToolbar(uint32_t handle)
{
    for (const fw::Ref<HIToolbar>& t : pToolbars())
        if (t->Handle() == handle) return t;
    return nullptr;
}

int32_t Count() { return static_cast<int32_t>(pToolbars().Count()); }

OSStatus GetDefaultIdentifiers(EventHandlerCallRef, EventRef event, void* userData)
{
    fw::Ref<CFMutableArray> array;
    fw::Ref<HIToolbar> toolbar = Request(event, userData, array);
    if (!toolbar) return kNotHandled;
    for (const std::string& id : toolbar->GetDefaultItems())
        if (toolbar->IndexOf(id) >= 0) array->Append(fw::New<CFString>(id));
    return 0;
}

OSStatus GetAllowedIdentifiers(EventHandlerCallRef, EventRef event, void* userData)
{
    fw::Ref<CFMutableArray> array;
    fw::Ref<HIToolbar> toolbar = Request(event, userData, array);
    if (!toolbar) return kNotHandled;
    for (int32_t i = 0; i < toolbar->Count(); ++i) array->Append(fw::New<CFString>(toolbar->Item(i)));
    return 0;
}

OSStatus CreateToolbarItem(EventHandlerCallRef, EventRef event, void* userData)
{
    if (!IsClass(event, "tbar")) return kNotHandled;
    uint32_t identifier = 0;
    if (GetEventParameter(event, MGlobals::OSTypeToUInt("tbii"), MGlobals::OSTypeToUInt("cfst"), nullptr,
                          sizeof identifier, nullptr, &identifier) != kNoErr ||
        !identifier)
        return kNotHandled;
    const std::string text = CFString(identifier, true).Value();
    // Looked up before the item is made, so a request for an unregistered toolbar creates no
    // toolbox item.
    fw::Ref<HIToolbar> toolbar = FindToolbar(UserHandle(userData));
    if (!toolbar) return kNotHandled;
    auto item = fw::New<HIToolbarItem>(text);
    // The owner sets up the item in this call and may refuse it; only an accepted item's reference
    // is put into the event.
    if (!toolbar->CreateItem(item)) return kNotHandled;
    const uint32_t handle = item->Handle();
    if (SetEventParameter(event, MGlobals::OSTypeToUInt("tbit"), MGlobals::OSTypeToUInt("tbit"), sizeof handle,
                          &handle) != kNoErr)
        return kNotHandled;
    return 0;
}

OSStatus ToolbarDelegate(EventHandlerCallRef, EventRef event, void* userData)
{
    const uint32_t kind = GetEventKind(event);
    if (IsClass(event, "tbar")) {
        // These are the kinds TriggerEvent turns into notifications; others are left to the
        // toolbox as not handled.
        if (kind != 7 && kind != 8 && kind != 5 && kind != 6 && kind != 9) return kNotHandled;
        fw::Ref<HIToolbar> toolbar = FindToolbar(UserHandle(userData));
        if (!toolbar) return kNotHandled;
        toolbar->TriggerEvent(static_cast<int32_t>(kind));
        return 0;
    }
    if (IsClass(event, "tbit")) {
        if (kind != 8) return kNotHandled;
        // For clicks the user data is the item's reference, so the toolbar is reached by asking
        // the wrapped item which one holds it.
        auto item = fw::New<HIToolbarItem>(UserHandle(userData));
        fw::Ref<HIToolbar> toolbar = item->Toolbar();
        if (!toolbar) return kNotHandled;
        toolbar->ClickItem(item->Identifier());
        return 0;
    }
    return kNotHandled;
}

fw::Ref<fw::MemoryBlock> AsMemoryBlock(const fw::Ref<fw::Picture>& picture)
{
    return fw::MemoryBlock::FromString(pluginkit::PictureToPNGStringMBS(picture, 0.0));
}

}   // namespace HIToolbarModule
