/*
 * Asks CoreFoundation about one bundle and turns the answers into folder items, URL wrappers,
 * arrays and text. The methods that call CoreFoundation check the held reference first, and the
 * overloads taking std::string convert their arguments and go through the overloads taking
 * CFString. Ownership follows the function called: a URL, array or string from a Copy function is
 * wrapped without a further retain, while a string from a Get function is wrapped with one.
 * Failures take one of three ways, which callers have to tell apart: a nil result, an exception
 * with a location added, or an exception passed on unchanged.
 */
#include "cf/CFBundle.h"

#include "cf/CFArray.h"
#include "cf/CFString.h"
#include "cf/CFURL.h"
#include "core/RuntimeExceptionPlus.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/runtime/Thread.h"

namespace {

// The rule "nil": any failure inside becomes a nil result.
template <class F>
auto NilOnFailure(F&& f) -> decltype(f())
{
    // The return type is that of the callable, so this fits only callables whose result can be
    // made from nullptr, such as an fw::Ref. A caller can't tell a failure from a plain "not
    // there", since both arrive as nil.
    try {
        return f();
    } catch (...) {
        return nullptr;
    }
}

// The rule "trail": a RuntimeException gets the location added and goes on.
template <class F>
auto WithTrail(const char* location, F&& f) -> decltype(f())
{
    // Only fw::RuntimeException and its subclasses get the location; anything else passes through
    // untouched. Cascade has to leave by throwing, because no value is returned after it. Nested
    // uses add one location per level, the innermost first.
    try {
        return f();
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, location);
    }
}

// Unpacks a 32-bit code into four characters, highest byte first, whatever the machine's byte
// order. For 0x4150504C the shifts 24, 16, 8 and 0 give 0x41, 0x50, 0x50 and 0x4C, which is
// "APPL". The result has four characters for every input; code 0 gives four zero bytes, not spaces
// or an empty string.
std::string FourCharText(uint32_t code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

}   // namespace

// ---- constructors ------------------------------------------------------------------------------

CFBundle::CFBundle()
{
    Adopt(CFBundleGetMainBundle());
    pDebugMode = false;
    AssertValidObject("Constructor", "CFBundle");
}

CFBundle::CFBundle(const fw::Ref<CFURL>& url)
{
    uint32_t u = url->GetReference();
    Adopt(CFBundleCreate(kCFAllocatorDefault, u));
    AssertValidObject("Constructor", "CFBundle");
}

CFBundle::CFBundle(const fw::Ref<CFString>& identifier)
{
    // The nil test must come before the call on identifier, and identifier's own reference is
    // checked before it is handed to CoreFoundation.
    if (!identifier) throw CFNilObjectException("Constructor", "CFBundle");
    identifier->AssertValidObject("Constructor", "CFBundle");
    Adopt(CFBundleGetBundleWithIdentifier(identifier->GetReference()));
    AssertValidObject("Constructor", "CFBundle");
}

// ---- folders -----------------------------------------------------------------------------------

fw::Ref<fw::FolderItem> CFBundle::FolderFromCopy(uint32_t url)
{
    // A zero URL means CoreFoundation has no such folder. It must be caught here, because wrapping
    // a zero reference raises an exception, and GetBuiltInPlugIns would then fail for a bundle
    // that merely has no plug-ins folder.
    if (url == 0) return nullptr;
    // The URL comes from a Copy function, so the caller already owns one reference. Passing false
    // hands that one to the temporary CFURL, which releases it at the end of this statement;
    // passing true would leak it. Don't use the url value afterwards.
    return fw::New<CFURL>(url, false)->GetFolderItem();
}

fw::Ref<fw::FolderItem> CFBundle::GetResourceFolder()
{
    // An invalid bundle reference also ends as nil here, because the check runs inside the lambda.
    // Moving it outside would let its exception reach the caller.
    return NilOnFailure([&] {
        AssertValidObject("GetResourceFolder", "CFBundle");
        return FolderFromCopy(CFBundleCopyResourcesDirectoryURL(pCFObjectRef));
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetExecutable()
{
    return NilOnFailure([&] {
        AssertValidObject("GetExecutable", "CFBundle");
        return FolderFromCopy(CFBundleCopyExecutableURL(pCFObjectRef));
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetAuxiliaryExecutable(const fw::Ref<CFString>& name)
{
    // The return type is spelled out because the lambda returns both nullptr and an fw::Ref, from
    // which the compiler could not deduce one type.
    return NilOnFailure([&]() -> fw::Ref<fw::FolderItem> {
        AssertValidObject("GetAuxiliaryExecutable", "CFBundle");
        if (!name) return nullptr;
        name->AssertValidObject("GetAuxiliaryExecutable", "CFBundle");
        return FolderFromCopy(CFBundleCopyAuxiliaryExecutableURL(pCFObjectRef, name->GetReference()));
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetPrivateFrameworksFolder()
{
    return NilOnFailure([&] {
        AssertValidObject("GetPrivateFrameworksFolder", "CFBundle");
        return FolderFromCopy(CFBundleCopyPrivateFrameworksURL(pCFObjectRef));
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetSharedFrameworksFolder()
{
    return NilOnFailure([&] {
        AssertValidObject("GetSharedFrameworksFolder", "CFBundle");
        return FolderFromCopy(CFBundleCopySharedFrameworksURL(pCFObjectRef));
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetBuiltInPlugIns()
{
    // Unlike the neighbouring folder methods, a failure here is raised with a location added
    // instead of becoming nil. Nil therefore means only that no folder was found, and GetPlugins
    // relies on this to return an empty list in that case and still report real failures.
    return WithTrail("CFBundle.GetBuiltInPlugIns", [&] {
        AssertValidObject("GetBuiltInPlugIns", "CFBundle");
        return FolderFromCopy(CFBundleCopyBuiltInPlugInsURL(pCFObjectRef));
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetSharedSupportFolder()
{
    return NilOnFailure([&] {
        AssertValidObject("GetSharedSupportFolder", "CFBundle");
        return FolderFromCopy(CFBundleCopySharedSupportURL(pCFObjectRef));
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetSupportFolder()
{
    return NilOnFailure([&] {
        AssertValidObject("GetSupportFolder", "CFBundle");
        return FolderFromCopy(CFBundleCopySupportFilesDirectoryURL(pCFObjectRef));
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetLocation()
{
    // No wrapper surrounds this method: a failed check or conversion reaches the caller as it was
    // thrown, and only a zero URL gives nil.
    AssertValidObject("GetLocation", "CFBundle");
    uint32_t url = CFBundleCopyBundleURL(pCFObjectRef);
    if (url == 0) return nullptr;
    return fw::New<CFURL>(url, false)->Operator_Convert();
}

// ---- named resources -----------------------------------------------------------------------------

fw::Ref<CFURL> CFBundle::GetNamedResource(const fw::Ref<CFString>& name, const fw::Ref<CFString>& type,
                                          const fw::Ref<CFString>& directory)
{
    // The other GetNamedResource overloads all end up here, so the checks and the lookup exist
    // once. Name and type are required, directory is optional. The exceptions raised here carry
    // the name GetNamedResourceInDirectory, whichever overload was called.
    return WithTrail("CFBundle.GetNamedResource(name,type,dirname)", [&] {
        AssertValidObject("GetNamedResourceInDirectory", "CFBundle");
        if (!name || !type) throw CFNilObjectException("GetNamedResourceInDirectory", "CFBundle");
        name->AssertValidObject("GetNamedResourceInDirectory", "CFBundle");
        type->AssertValidObject("GetNamedResourceInDirectory", "CFBundle");
        uint32_t url;
        if (directory) {
            directory->AssertValidObject("GetNamedResourceInDirectory", "CFBundle");
            url = CFBundleCopyResourceURL(pCFObjectRef, name->GetReference(), type->GetReference(),
                                          directory->GetReference());
        } else {
            // A zero directory reference tells CoreFoundation to search without naming a
            // subdirectory.
            url = CFBundleCopyResourceURL(pCFObjectRef, name->GetReference(), type->GetReference(), 0);
        }
        // A missing resource is refused here by the root check, not turned into nil.
        return fw::New<CFURL>(url, false);
    });
}

fw::Ref<CFURL> CFBundle::GetNamedResource(const fw::Ref<CFString>& name, const fw::Ref<CFString>& type)
{
    // The empty Ref selects the overload taking three CFString references. A failure there
    // collects two locations, first the one with dirname and then this one.
    return WithTrail("CFBundle.GetNamedResource(name,type)",
                     [&] { return GetNamedResource(name, type, fw::Ref<CFString>()); });
}

fw::Ref<fw::FolderItem> CFBundle::GetNamedResource(const std::string& name, const std::string& type)
{
    return WithTrail("CFBundle.GetNamedResource(name,type) folderitem", [&] {
        // The url is used without a nil test because the called overload raises an exception for a
        // missing resource. Such a failure carries three locations by the time it leaves this
        // method. If the URL has no folder item, the result is nil, unlike in the overload with a
        // directory.
        fw::Ref<CFURL> url = GetNamedResource(CFString::FromString(name), CFString::FromString(type));
        return url->GetFolderItem();
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetNamedResource(const std::string& name, const std::string& type,
                                                   const std::string& directory)
{
    return WithTrail("CFBundle.GetNamedResource(name,type,dirname) folderitem", [&] {
        fw::Ref<CFURL> url =
            GetNamedResource(CFString::FromString(name), CFString::FromString(type), CFString::FromString(directory));
        fw::Ref<fw::FolderItem> item = url->GetFolderItem();
        // A URL that was found but yields no folder item is raised as an exception, so a normal
        // return from this overload is never nil.
        if (!item) throw fw::NilObjectException();
        return item;
    });
}

fw::Ref<fw::FolderItem> CFBundle::GetNamedResourceInDirectory(const std::string& name, const std::string& type,
                                                              const std::string& directory)
{
    return GetNamedResource(name, type, directory);
}

// ---- resources of a type -------------------------------------------------------------------------

fw::Ref<CFArray> CFBundle::GetResourcesOfType(const fw::Ref<CFString>& type, const fw::Ref<CFString>& directory)
{
    return NilOnFailure([&]() -> fw::Ref<CFArray> {
        AssertValidObject("GetResourcesOfType", "CFBundle");
        // This exception never leaves the method: NilOnFailure turns it into nil, just like an
        // invalid reference or a zero result from CoreFoundation.
        if (!type) throw CFNilObjectException("GetResourcesOfType", "CFBundle");
        type->AssertValidObject("GetResourcesOfType", "CFBundle");
        uint32_t dir = 0;
        if (directory) {
            directory->AssertValidObject("GetResourcesOfType", "CFBundle");
            dir = directory->GetReference();
        }
        uint32_t urls = CFBundleCopyResourceURLsOfType(pCFObjectRef, type->GetReference(), dir);
        if (urls == 0) return nullptr;
        return fw::New<CFArray>(urls, false);
    });
}

fw::Ref<CFArray> CFBundle::GetResourcesOfType(const fw::Ref<CFString>& type)
{
    return GetResourcesOfType(type, fw::Ref<CFString>());
}

fw::Array<fw::Ref<fw::FolderItem>> CFBundle::GetResourcesOfType(const std::string& type, const std::string& directory)
{
    fw::Array<fw::Ref<fw::FolderItem>> result;
    // An empty directory becomes a nil reference, which the called overload passes on as 0,
    // meaning no subdirectory. That is how the overload with only a type searches.
    fw::Ref<CFString> dir = directory.empty() ? fw::Ref<CFString>() : CFString::FromString(directory);
    fw::Ref<CFArray> urls = GetResourcesOfType(CFString::FromString(type), dir);
    // Nil covers every failure in the called overload, so the original cause is lost and this one
    // exception stands for all of them. An array with no elements is not a failure and gives an
    // empty result.
    if (!urls) throw CFNilObjectException("GetResourcesOfType", "CFBundle");
    int32_t n = urls->Count();
    for (int32_t i = 0; i < n; ++i) {
        // Elements that are not CFURL objects and URLs without a folder item are skipped, so the
        // result can hold fewer items than the array and its positions need not match.
        if (auto url = urls->Value(i).As<CFURL>())
            if (auto item = url->GetFolderItem()) result.Append(item);
        fw::Thread::YieldNow();
    }
    return result;
}

fw::Array<fw::Ref<fw::FolderItem>> CFBundle::GetResourcesOfType(const std::string& type)
{
    return GetResourcesOfType(type, std::string());
}

fw::Array<fw::Ref<fw::FolderItem>> CFBundle::GetResourcesOfTypeInDirectory(const std::string& type,
                                                                           const std::string& directory)
{
    return GetResourcesOfType(type, directory);
}

// ---- plug-ins ------------------------------------------------------------------------------------

fw::Array<fw::Ref<fw::FolderItem>> CFBundle::GetPlugins(const std::string& extension)
{
    return WithTrail("CFBundle.GetPlugins", [&] {
        fw::Array<fw::Ref<fw::FolderItem>> result;
        fw::Ref<fw::FolderItem> folder = GetBuiltInPlugIns();
        if (!folder) return result;
        // The extension is given without its dot: "bundle" becomes ".bundle", while ".bundle"
        // would become "..bundle" and miss the usual names. An empty extension leaves the suffix
        // empty, which matches every name.
        std::string suffix = extension.empty() ? std::string() : "." + extension;
        int32_t n = folder->Count();
        // Folder items are numbered from 1 to n, unlike the arrays in this class, which start at
        // 0.
        for (int32_t i = 1; i <= n; ++i) {
            fw::Ref<fw::FolderItem> item = folder->Item(i);
            if (item) {
                std::string name = item->Name();
                // An item is left out only if it is both invisible and has a name starting with a
                // dot. An invisible item with an ordinary name is still listed.
                bool shown = item->Visible() || name.empty() || name[0] != '.';
                // The size test comes first so that a name shorter than the suffix is rejected
                // without a comparison. With ".bundle", seven characters, the name "bundle" has
                // six and fails at once, while "Foo.bundle" is compared by its last seven.
                bool matches = suffix.empty() ||
                               (name.size() >= suffix.size() && fw::EqualsCI(fw::Right(name, fw::Len(suffix)), suffix));
                if (shown && matches) result.Append(item);
            }
            fw::Thread::YieldNow();
        }
        return result;
    });
}

fw::Array<fw::Ref<fw::FolderItem>> CFBundle::GetPlugins() { return GetPlugins(std::string()); }

// ---- information ---------------------------------------------------------------------------------

fw::Ref<CFString> CFBundle::GetLocalizedString(const fw::Ref<CFString>& key, const fw::Ref<CFString>& value,
                                               const fw::Ref<CFString>& tableName)
{
    return NilOnFailure([&]() -> fw::Ref<CFString> {
        AssertValidObject("GetLocalizedString", "CFBundle");
        // Key and table name are required, and a missing one gives nil. A missing value is allowed
        // and reaches CoreFoundation as 0.
        if (!key || !tableName) return nullptr;
        key->AssertValidObject("GetLocalizedString", "CFBundle");
        tableName->AssertValidObject("GetLocalizedString", "CFBundle");
        uint32_t v = 0;
        if (value) {
            value->AssertValidObject("GetLocalizedString", "CFBundle");
            v = value->GetReference();
        }
        uint32_t s = CFBundleCopyLocalizedString(pCFObjectRef, key->GetReference(), v, tableName->GetReference());
        if (s == 0) return nullptr;
        return fw::New<CFString>(s, false);
    });
}

fw::Ref<CFString> CFBundle::GetLocalizedString(const fw::Ref<CFString>& key, const fw::Ref<CFString>& tableName)
{
    // The second argument of this overload is the table name, whereas in the overload with three
    // arguments the second is the value. Dropping the last argument of a longer call would
    // therefore turn its value into a table name.
    return GetLocalizedString(key, fw::Ref<CFString>(), tableName);
}

std::string CFBundle::GetDevelopmentRegion()
{
    AssertValidObject("GetDevelopmentRegion", "CFBundle");
    uint32_t s = CFBundleGetDevelopmentRegion(pCFObjectRef);
    if (s == 0) return {};
    // The string comes from a Get function and still belongs to the bundle. Passing true retains
    // it, so that the release by the temporary wrapper balances; with false the bundle's own
    // reference would be given away.
    return fw::New<CFString>(s, true)->Value();
}

std::string CFBundle::GetIdentifier()
{
    AssertValidObject("GetIdentifier", "CFBundle");
    uint32_t s = CFBundleGetIdentifier(pCFObjectRef);
    if (s == 0) return {};
    return fw::New<CFString>(s, true)->Value();
}

void CFBundle::GetPackageInfo(std::string& packageType, std::string& packageCreator)
{
    AssertValidObject("GetPackageInfo", "CFBundle");
    // Starting from 0 gives both codes a defined value before the call; a code left at 0 becomes
    // four zero bytes in the output.
    uint32_t type = 0, creator = 0;
    CFBundleGetPackageInfo(pCFObjectRef, &type, &creator);
    packageType = FourCharText(type);
    packageCreator = FourCharText(creator);
}

int32_t CFBundle::GetVersionNumber()
{
    AssertValidObject("GetVersionNumber", "CFBundle");
    // The unsigned version number is reinterpreted as signed, so values from 0x80000000 upward
    // come out negative.
    return static_cast<int32_t>(CFBundleGetVersionNumber(pCFObjectRef));
}

fw::Ref<fw::MemoryBlock> CFBundle::GetDataPointerForName(const fw::Ref<CFString>& symbol)
{
    AssertValidObject("GetDataPointerForName", "CFBundle");
    void* p = CFBundleGetDataPointerForName(pCFObjectRef, symbol->GetReference());
    if (!p) return nullptr;
    // CoreFoundation reports only an address and no length, so the block is made with size 0 and
    // its size says nothing about the data behind it.
    return fw::MemoryBlock::External(p, 0);
}

uint64_t CFBundle::GetDataPointerForNameAsInteger(const fw::Ref<CFString>& symbol)
{
    AssertValidObject("GetDataPointerForName", "CFBundle");
    // A symbol that is not found gives 0 here, where GetDataPointerForName gives nil.
    return reinterpret_cast<uintptr_t>(CFBundleGetDataPointerForName(pCFObjectRef, symbol->GetReference()));
}
