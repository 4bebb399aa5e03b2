/*
 * Keeps the live event targets, their handlers and reference-counted events in one Manager, and
 * routes an event to the matching handlers of a target. A target must be registered before
 * handlers are installed on it or events sent to it. An event is made by CreateEvent, filled by
 * SetEventParameter, passed to handlers by SendEventToEventTarget and erased when ReleaseEvent
 * drops its last reference. The shared state has no lock, so calls must not overlap between
 * threads.
 */
#include "platform/carbon/CarbonEvents.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace carbon {

namespace {

// The type list is a copy, so the installer's array may go away after the call. userData is only
// passed back to the procedure and must stay usable while the handler is installed.
struct Handler {
    EventHandlerRef ref;
    EventTargetRef target;
    EventHandlerUPP proc;
    std::vector<EventTypeSpec> types;
    void* userData;
};

struct Param {
    EventParamType type;
    std::string bytes;
};

struct Event {
    uint32_t eventClass;
    uint32_t kind;
    int32_t references = 1;
    std::map<EventParamName, Param> params;
};

struct Manager {
    std::set<EventTargetRef> targets;
    std::vector<Handler> handlers;   // in installation order
    std::map<EventRef, Event> events;
    // References are tokens that are never reused within a run.
    EventHandlerRef nextHandler = 0x73000001;
    EventRef nextEvent = 0x74000001;
};

Manager& M()
{
    static Manager m;
    return m;
}

// The pointer survives the creation of other events, since map entries do not move, but not the
// erasing of this one.
Event* FindEvent(EventRef e)
{
    auto it = M().events.find(e);
    return it == M().events.end() ? nullptr : &it->second;
}

// Class and kind must both match within the same pair.
bool Handles(const Handler& h, uint32_t eventClass, uint32_t kind)
{
    return std::any_of(h.types.begin(), h.types.end(),
                       [&](const EventTypeSpec& t) { return t.eventClass == eventClass && t.eventKind == kind; });
}

}   // namespace

// The UPP is the procedure pointer itself, so nothing is allocated and the dispose call has
// nothing to free.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }

void DisposeEventHandlerUPP(EventHandlerUPP) {}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef)
{
    // Cleared before the checks, so a refused installation leaves 0 and not an old reference.
    if (outRef) *outRef = 0;
    if (!handler || !list || numTypes == 0 || !IsEventTarget(target)) return kParamErr;
    Handler h{M().nextHandler++, target, handler, std::vector<EventTypeSpec>(list, list + numTypes), userData};
    M().handlers.push_back(std::move(h));
    if (outRef) *outRef = M().handlers.back().ref;
    return kNoErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    auto& hs = M().handlers;
    auto it = std::find_if(hs.begin(), hs.end(), [&](const Handler& h) { return h.ref == handler; });
    if (it == hs.end()) return kParamErr;
    hs.erase(it);
    return kNoErr;
}

OSStatus CreateEvent(uint32_t, uint32_t eventClass, uint32_t kind, double, uint32_t, EventRef* outEvent)
{
    if (!outEvent) return kParamErr;
    *outEvent = M().nextEvent++;
    M().events.emplace(*outEvent, Event{eventClass, kind, 1, {}});
    return kNoErr;
}

EventRef RetainEvent(EventRef event)
{
    // An unknown event is handed back unchanged, with nothing counted.
    if (Event* e = FindEvent(event)) ++e->references;
    return event;
}

void ReleaseEvent(EventRef event)
{
    Event* e = FindEvent(event);
    if (e && --e->references == 0) M().events.erase(event);
}

uint32_t GetEventClass(EventRef event)
{
    Event* e = FindEvent(event);
    return e ? e->eventClass : 0;
}

uint32_t GetEventKind(EventRef event)
{
    Event* e = FindEvent(event);
    return e ? e->kind : 0;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, uint32_t bufferSize, uint32_t* outActualSize, void* outData)
{
    Event* e = FindEvent(event);
    if (!e) return kParamErr;
    auto it = e->params.find(name);
    if (it == e->params.end()) return eventParameterNotFoundErr;
    const Param& p = it->second;
    // No conversion is tried: the type must be the one stored. The test comes before the outputs,
    // so a mismatch writes none of them.
    if (desiredType != p.type) return errAECoercionFail;
    if (outActualType) *outActualType = p.type;
    if (outActualSize) *outActualSize = static_cast<uint32_t>(p.bytes.size());
    // With a stored value of 4 bytes and a bufferSize of 2, two bytes are copied while the
    // reported size is 4. A null outData lets a caller ask for the size first.
    if (outData) std::copy_n(p.bytes.data(), std::min<size_t>(bufferSize, p.bytes.size()), static_cast<char*>(outData));
    return kNoErr;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, uint32_t size, const void* data)
{
    Event* e = FindEvent(event);
    if (!e || (size && !data)) return kParamErr;
    // Setting a name again replaces both its type and its bytes. The data is copied, so the
    // caller's buffer may be reused.
    e->params[name] = Param{type, std::string(static_cast<const char*>(data), size)};
    return kNoErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target)
{
    if (!FindEvent(event) || !IsEventTarget(target)) return kParamErr;
    // Holds the event for the whole dispatch: a handler that releases the caller's reference would
    // otherwise erase it while others still need it.
    RetainEvent(event);
    const uint32_t eventClass = GetEventClass(event);
    const uint32_t kind = GetEventKind(event);
    // A snapshot: handlers that change the list meanwhile neither skip nor repeat one.
    std::vector<Handler> chain;
    for (const Handler& h : M().handlers)
        if (h.target == target && Handles(h, eventClass, kind)) chain.push_back(h);
    OSStatus result = eventNotHandledErr;
    // The snapshot is in installation order, so walking it backwards runs the newest handler
    // first; a result other than eventNotHandledErr ends the walk.
    for (auto it = chain.rbegin(); it != chain.rend() && result == eventNotHandledErr; ++it) {
        // The snapshot may hold handlers that an earlier one removed, or whose target is gone.
        // With A, B and C installed, C runs first; if it removes B and declines, A is next.
        const bool stillInstalled =
            std::any_of(M().handlers.begin(), M().handlers.end(), [&](const Handler& h) { return h.ref == it->ref; });
        if (stillInstalled) result = it->proc(it->ref, event, it->userData);
    }
    ReleaseEvent(event);
    return result;
}

void RegisterEventTarget(EventTargetRef target)
{
    if (target) M().targets.insert(target);
}

void UnregisterEventTarget(EventTargetRef target)
{
    M().targets.erase(target);
    auto& hs = M().handlers;
    // Erasing this way keeps the remaining handlers in installation order, which the newest-first
    // dispatch depends on.
    hs.erase(std::remove_if(hs.begin(), hs.end(), [&](const Handler& h) { return h.target == target; }), hs.end());
}

bool IsEventTarget(EventTargetRef target) { return target && M().targets.count(target) != 0; }

}   // namespace carbon
