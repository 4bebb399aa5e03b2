#pragma once

// The Carbon Event Manager slice the toolbox objects use: handlers installed on an event
// target for a list of (class, kind) pairs, events with typed parameters, and sending an
// event to a target. Targets are the toolbox objects' own references (a toolbar, a toolbar
// item); handlers run on the GUI thread, newest first, until one answers something other
// than eventNotHandledErr. A handler may install or remove handlers or send further
// events while it runs; the event it got stays valid until it returns.

#include <cstdint>
#include <string>

#include "platform/carbon/QuickDraw.h"

namespace carbon {

using EventRef = uint32_t;
using EventTargetRef = uint32_t;
using EventHandlerRef = uint32_t;
using EventHandlerCallRef = uint32_t;
using EventParamName = OSType;
using EventParamType = OSType;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
using EventHandlerUPP = EventHandlerProcPtr;

struct EventTypeSpec {
    uint32_t eventClass;
    uint32_t eventKind;
};
static_assert(sizeof(EventTypeSpec) == 8);

enum : OSStatus {
    eventNotHandledErr = -9874,
    eventParameterNotFoundErr = -9870,
    eventHandlerAlreadyInstalledErr = -9876,
    eventInternalErr = -9868,
    errAECoercionFail = -1700,
};

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
void DisposeEventHandlerUPP(EventHandlerUPP upp);

// target must be a live toolbox object (kParamErr otherwise); numTypes at least 1.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef handler);

// An event the caller owns (one reference); ReleaseEvent drops it.
OSStatus CreateEvent(uint32_t alloc, uint32_t eventClass, uint32_t kind, double when, uint32_t attributes,
                     EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
uint32_t GetEventClass(EventRef event);   // 0 for an unknown event
uint32_t GetEventKind(EventRef event);

// Copies at most bufferSize bytes of the parameter; outActualSize (when given) gets its
// whole size. A parameter of another type than desiredType answers errAECoercionFail.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, uint32_t bufferSize, uint32_t* outActualSize, void* outData);
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, uint32_t size, const void* data);

// Runs the target's handlers for the event's class and kind; eventNotHandledErr when none
// took it.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

// For the toolbox objects: a target is live while its object is; dropping it removes the
// handlers installed on it.
void RegisterEventTarget(EventTargetRef target);
void UnregisterEventTarget(EventTargetRef target);
bool IsEventTarget(EventTargetRef target);

// Four-character parameter names and types the toolbox passes (all four-byte values).
inline constexpr OSType kEventParamMutableArray = 0x6D617272;            // 'marr'
inline constexpr OSType typeCFMutableArrayRef = 0x63666D61;              // 'cfma'
inline constexpr OSType kEventParamToolbarItemIdentifier = 0x74626969;   // 'tbii'
inline constexpr OSType typeCFStringRef = 0x63667374;                    // 'cfst'
inline constexpr OSType kEventParamToolbarItem = 0x74626974;             // 'tbit'
inline constexpr OSType typeHIToolbarItemRef = 0x74626974;               // 'tbit'
inline constexpr OSType kEventParamIndex = 0x696E6478;                   // 'indx'
inline constexpr OSType typeCFIndex = 0x63666978;                        // 'cfix'
inline constexpr OSType typeUInt32 = 0x6D61676E;                         // 'magn'

}   // namespace carbon
