#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Color.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/files/ResourceFork.h"

namespace fw {
class Window;
}
namespace pluginkit {
class MacAliasMBS;
}

// The settings file of earlier versions: "Trovex Prefs" in the Preferences folder, one
// named resource per setting in its resource fork, marked by an "Ownr" resource 128 that
// holds "TRVX". Getters take (type, name, default), setters (name, value, type). When the
// file cannot be used, getters answer their defaults and setters do nothing.
class PrefMgr {
public:
    PrefMgr();   // locates the file and copies five settings into mPreferences
    ~PrefMgr();
    PrefMgr(const PrefMgr&) = delete;
    PrefMgr& operator=(const PrefMgr&) = delete;

    void ClosePrefs();
    void WOpenTrovexWNDs(fw::Window& window);
    void WriteSTR(const std::string& name, const std::string& data, const std::string& type);
    void SetFolderitem(const fw::Ref<pluginkit::MacAliasMBS>& alias);
    void RemoveResource(const std::string& type);
    std::string ReadSTR(const std::string& type, const std::string& name, const std::string& defaultValue);
    fw::Ref<fw::FolderItem> GetFolderItem(int32_t index);
    int32_t GetInteger(const std::string& type, const std::string& name, int32_t defaultValue);
    void SetInteger(const std::string& name, int32_t value, const std::string& type);
    void SetString(const std::string& name, const std::string& text, const std::string& type);
    bool GetBoolean(const std::string& type, const std::string& name, bool defaultValue);
    void SetBoolean(const std::string& name, bool value, const std::string& type);
    std::string RGetTrovexWNDs(int32_t index, const std::string& defaultValue);
    void SetColor(const std::string& name, fw::Color colour, const std::string& type);
    fw::Color GetColor(const std::string& type, const std::string& name, fw::Color defaultValue);
    void SetFile(const std::string& name, const fw::Ref<fw::FolderItem>& file, const std::string& type);
    fw::Ref<fw::FolderItem> GetFile(const std::string& name, fw::Color ignored, const std::string& type);

    fw::Ref<fw::FolderItem> PrefsFile;
    std::string OpenString;
    bool Opened = false;
    std::string ButtonList;

protected:
    bool CreatePrefsFile();
    bool CanWrite() const;
    int32_t FindNamedResource(const std::string& type, const std::string& name);
    int32_t FindNextAvailID(const std::string& type);

    std::string PrefsName;
    fw::Ref<fw::ResourceFork> ResFile;

private:
    fw::Ref<fw::FolderItem> ResolveRecord(const std::string& data, const std::string& name, const std::string& type);
};
