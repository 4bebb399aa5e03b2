/*
 * Holds one CoreFoundation reference per wrapper and sees that it is released once. Subclasses
 * create a reference, pass it to Adopt and then call AssertValidObject, which turns a failed
 * creation into an exception.
 */
#include "cf/CFObject.h"

#include "cf/CoreFoundation.h"
#include "platform/corefoundation/CFCore.h"

CFException::CFException(const std::string& methodName, const std::string& className)
    : ClassName(className), MethodName(methodName)
{}

CFObject::CFObject(uint32_t reference, bool retain)
{
    pCFObjectRef = reference;
    AssertValidObject("Constructor", "CFObject");
    // Comes after the check, so a zero reference raises with nothing retained.
    if (retain) CoreFoundation::Retain(pCFObjectRef);
}

CFObject::~CFObject() { ReleaseHeld(); }

void CFObject::ReleaseHeld()
{
    if (!pAlreadyDestroyed && pCFObjectRef != 0) {
        uint32_t ref = pCFObjectRef;
        // The fields are cleared before CFRelease, so a second call, such as the destructor after
        // Destructor, finds nothing to release.
        pCFObjectRef = 0;
        pAlreadyDestroyed = true;
        CFRelease(ref);
    }
}

// Doesn't release an earlier reference; an object that holds one must call ReleaseHeld first.
void CFObject::Adopt(uint32_t reference)
{
    pCFObjectRef = reference;
    pAlreadyDestroyed = false;
}

uint32_t CFObject::Handle() const { return pCFObjectRef; }

void CFObject::Destructor() { ReleaseHeld(); }

void CFObject::AssertValidObject(const std::string& methodText, const std::string& classText) const
{
    if (pCFObjectRef == 0) throw CFNilObjectException(methodText, classText);
}

int32_t CFObject::GetRetainCount() const
{
    AssertValidObject("GetRetainCount", "CFObject");
    return static_cast<int32_t>(CFGetRetainCount(pCFObjectRef));
}

uint32_t CFObject::GetReference() const { return Handle(); }

int32_t CFObject::ID() const { return pCFObjectRef ? CoreFoundation::GetTypeOfObject(pCFObjectRef) : 0; }

bool CFObject::Equals(const fw::Ref<CFObject>& other) const
{
    AssertValidObject("Equals", "CFObject");
    if (!other) throw fw::NilObjectException();
    other->AssertValidObject("Equals", "CFObject");
    return CFEqual(pCFObjectRef, other->GetReference());
}
