#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fw/values/Ref.h"

namespace fw {

class Cursor;
class FolderItem;
class Picture;

// A classic resource fork held in memory: read (bounds-checked) from the
// user.com.apple.ResourceFork attribute or an AppleDouble "._name" sidecar, written back
// to the attribute by Close (and by every change when the fork was opened for writing).
// Types are four-character codes; indexes count from 0.
class ResourceFork {
public:
    struct Resource {
        std::string type;   // 4 bytes
        int16_t id = 0;
        std::string name;
        uint8_t attributes = 0;
        std::string data;
    };

    ResourceFork(Ref<FolderItem> file, std::vector<Resource> resources);
    // The application's own resources: pictures and cursors by number from the bundle's
    // artwork (Application::ResourceFork); it holds no typed resources and saves nothing.
    static Ref<ResourceFork> ForArtwork(const std::string& resourcesPath);

    // Picture number `id`: <Resources>/<id>.png of the artwork; nil when there is none, and
    // always nil for a file's fork (its PICT data are not decoded).
    // Defined in gui/Picture.cpp, beside the decoding.
    Ref<Picture> GetPicture(int32_t id) const;
    // Cursor number `id` of the artwork (fw::Cursors::FromResource); nil likewise. Defined in
    // gui/Cursor.cpp.
    Ref<Cursor> GetCursor(int32_t id) const;

    std::string GetResource(const std::string& type, int32_t id) const;   // "" when missing
    std::string GetNamedResource(const std::string& type, const std::string& name) const;
    void AddResource(const std::string& data, const std::string& type, int32_t id, const std::string& name);
    void RemoveResource(const std::string& type, int32_t id);
    void RemoveResource(const std::string& type);   // every one of the type
    int32_t ResourceCount(const std::string& type) const;
    int32_t ResourceID(const std::string& type, int32_t index) const;   // 0 when out of range
    std::string ResourceName(const std::string& type, int32_t index) const;
    int32_t TypeCount() const;
    std::string ResourceType(int32_t index) const;
    void Close();
    int32_t LastErrorCode() const { return lastError_; }

    // The classic on-disk format. Parse returns False for a malformed fork.
    static bool Parse(const std::string& bytes, std::vector<Resource>& out);
    static std::string Serialize(const std::vector<Resource>& resources);
    // The resource fork carried by an AppleDouble file (entry id 2); False and "" when none.
    static bool FromAppleDouble(const std::string& bytes, std::string& fork);
    // The same read from the AppleDouble file at `path` (a "._name" sidecar): only its header,
    // entry table and fork entry are read, and a fork entry over 16 MiB is refused.
    static bool ReadAppleDouble(const std::string& path, std::string& fork);

private:
    int32_t Save();
    std::vector<const Resource*> OfType(const std::string& type) const;

    Ref<FolderItem> file_;
    std::string artworkPath_;   // empty for a file's fork
    std::vector<Resource> res_;
    bool dirty_ = false;
    bool closed_ = false;
    int32_t lastError_ = 0;
};

}   // namespace fw
