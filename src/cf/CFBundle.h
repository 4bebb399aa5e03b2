#pragma once

#include <cstdint>
#include <string>

#include "cf/CFObject.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/MemoryBlock.h"

class CFArray;
class CFString;
class CFURL;

// A CoreFoundation bundle: its folders, resources, localized strings and information.
// The main-bundle and identifier constructors store the reference without a retain of
// their own (CoreFoundation's Get rule) while the object still releases it once when it
// ends: whoever makes such an object retains once right after construction
// (CoreFoundation::Retain(b->Handle())). The bundle of a FolderItem is made in
// fs/FSRefURL.h, which converts the item through a File Manager reference.
class CFBundle : public CFObject {
public:
    CFBundle();   // the main bundle
    explicit CFBundle(const fw::Ref<CFURL>& url);
    explicit CFBundle(const fw::Ref<CFString>& identifier);
    CFBundle(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    virtual fw::Ref<fw::FolderItem> GetNamedResourceInDirectory(const std::string& name, const std::string& type,
                                                                const std::string& directory);
    virtual fw::Array<fw::Ref<fw::FolderItem>> GetResourcesOfType(const std::string& type);
    virtual fw::Array<fw::Ref<fw::FolderItem>> GetResourcesOfTypeInDirectory(const std::string& type,
                                                                             const std::string& directory);
    virtual fw::Ref<fw::FolderItem> GetResourceFolder();
    // Always nil here: bundles load no code (see CFBundleGetDataPointerForName).
    virtual fw::Ref<fw::MemoryBlock> GetDataPointerForName(const fw::Ref<CFString>& symbol);
    virtual uint64_t GetDataPointerForNameAsInteger(const fw::Ref<CFString>& symbol);
    // A resource that is not there raises CFNilObjectException ("Constructor",
    // "CFObject") with this operation's trail lines.
    virtual fw::Ref<CFURL> GetNamedResource(const fw::Ref<CFString>& name, const fw::Ref<CFString>& type);
    virtual fw::Ref<CFURL> GetNamedResource(const fw::Ref<CFString>& name, const fw::Ref<CFString>& type,
                                            const fw::Ref<CFString>& directory);
    virtual fw::Ref<fw::FolderItem> GetNamedResource(const std::string& name, const std::string& type,
                                                     const std::string& directory);
    virtual fw::Ref<fw::FolderItem> GetNamedResource(const std::string& name, const std::string& type);
    virtual fw::Ref<fw::FolderItem> GetExecutable();
    virtual fw::Ref<fw::FolderItem> GetAuxiliaryExecutable(const fw::Ref<CFString>& name);
    virtual fw::Ref<fw::FolderItem> GetPrivateFrameworksFolder();
    virtual fw::Ref<fw::FolderItem> GetSharedFrameworksFolder();
    virtual fw::Ref<fw::FolderItem> GetBuiltInPlugIns();
    virtual fw::Ref<fw::FolderItem> GetSharedSupportFolder();
    virtual fw::Ref<fw::FolderItem> GetSupportFolder();
    virtual fw::Ref<CFArray> GetResourcesOfType(const fw::Ref<CFString>& type, const fw::Ref<CFString>& directory);
    virtual fw::Array<fw::Ref<fw::FolderItem>> GetResourcesOfType(const std::string& type,
                                                                  const std::string& directory);
    virtual fw::Ref<CFArray> GetResourcesOfType(const fw::Ref<CFString>& type);
    virtual fw::Ref<CFString> GetLocalizedString(const fw::Ref<CFString>& key, const fw::Ref<CFString>& value,
                                                 const fw::Ref<CFString>& tableName);
    virtual fw::Ref<CFString> GetLocalizedString(const fw::Ref<CFString>& key, const fw::Ref<CFString>& tableName);
    virtual fw::Ref<fw::FolderItem> GetLocation();
    virtual std::string GetDevelopmentRegion();
    virtual std::string GetIdentifier();
    virtual void GetPackageInfo(std::string& packageType, std::string& packageCreator);
    virtual int32_t GetVersionNumber();
    virtual fw::Array<fw::Ref<fw::FolderItem>> GetPlugins(const std::string& extension);
    virtual fw::Array<fw::Ref<fw::FolderItem>> GetPlugins();

private:
    fw::Ref<fw::FolderItem> FolderFromCopy(uint32_t url);
    bool pDebugMode = false;   // never set: the folders always come from CoreFoundation
};
