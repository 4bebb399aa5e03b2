#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Ref.h"

// The failed check of a CoreFoundation wrapper: which method of which class found no
// reference. It carries no message of its own.
class CFException : public fw::RuntimeException {
public:
    CFException() = default;
    CFException(const std::string& methodName, const std::string& className);
    std::string ClassName;
    std::string MethodName;
};

class CFNilObjectException : public CFException {
public:
    using CFException::CFException;
};

// Marks the wrappers whose values are property-list values.
class CFPropertyList {
public:
    virtual ~CFPropertyList() = default;
};

// Owns exactly one CoreFoundation reference (a 32-bit handle, 0 = none) and releases it
// once when the object ends. A reference from a Create or Copy function is adopted
// (retain False); one from a Get function or out of a collection is retained (True).
class CFObject {
public:
    // Raises CFNilObjectException ("Constructor", "CFObject") for reference 0, before
    // any retain.
    CFObject(uint32_t reference, bool retain);
    virtual ~CFObject();
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;

    virtual uint32_t Handle() const;
    // Releases the reference now; the object then holds none, so any later use raises
    // CFNilObjectException instead of touching a released object.
    virtual void Destructor();
    virtual void AssertValidObject(const std::string& methodText, const std::string& classText) const;
    virtual int32_t GetRetainCount() const;
    virtual uint32_t GetReference() const;
    virtual int32_t ID() const;   // the CoreFoundation type ID; 0 when none is held
    // Raises fw::NilObjectException for a nil other.
    virtual bool Equals(const fw::Ref<CFObject>& other) const;

protected:
    // For subclass constructors that create their reference themselves.
    CFObject() = default;
    // Releases a held reference (as Destructor) so a new one can be installed.
    void ReleaseHeld();
    // Installs a newly owned reference (0 allowed; the caller checks).
    void Adopt(uint32_t reference);

    uint32_t pCFObjectRef = 0;

private:
    bool pAlreadyDestroyed = false;
};
