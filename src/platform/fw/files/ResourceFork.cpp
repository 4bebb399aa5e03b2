#include "platform/fw/files/ResourceFork.h"

#include <algorithm>
#include <map>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/fsys/Fsys.h"

namespace fw {

namespace {

uint32_t U32(const std::string& s, size_t at)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}
uint16_t U16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
}
void Put32(std::string& s, uint32_t v)
{
    s += static_cast<char>(v >> 24);
    s += static_cast<char>(v >> 16);
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v);
}
void Put16(std::string& s, uint16_t v)
{
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v);
}

std::string TypeCode(const std::string& type)
{
    std::string t = type.substr(0, 4);
    while (t.size() < 4) t += ' ';
    return t;
}

}  // namespace

// Every offset and length is checked against the bytes present before it is followed,
// so a damaged or hostile fork is refused instead of read out of bounds.
bool ResourceFork::Parse(const std::string& b, std::vector<Resource>& out)
{
    out.clear();
    if (b.size() < 16) return false;
    const uint64_t dataOff = U32(b, 0), mapOff = U32(b, 4), dataLen = U32(b, 8), mapLen = U32(b, 12);
    if (dataOff + dataLen > b.size() || mapOff + mapLen > b.size() || mapLen < 30) return false;
    const std::string map = b.substr(static_cast<size_t>(mapOff), static_cast<size_t>(mapLen));
    const size_t typeListOff = U16(map, 24), nameListOff = U16(map, 26);
    if (typeListOff + 2 > map.size()) return false;
    const size_t typeCount = static_cast<uint16_t>(U16(map, typeListOff) + 1);   // 0xFFFF means none
    if (typeListOff + 2 + typeCount * 8 > map.size()) return false;
    for (size_t t = 0; t < typeCount; ++t) {
        const size_t te = typeListOff + 2 + t * 8;
        std::string type = map.substr(te, 4);
        const size_t count = static_cast<size_t>(U16(map, te + 4)) + 1;
        const size_t refOff = typeListOff + U16(map, te + 6);
        if (refOff + count * 12 > map.size()) return false;
        for (size_t r = 0; r < count; ++r) {
            const size_t re = refOff + r * 12;
            Resource res;
            res.type = type;
            res.id = static_cast<int16_t>(U16(map, re));
            const uint16_t nameOff = U16(map, re + 2);
            res.attributes = static_cast<uint8_t>(map[re + 4]);
            const uint64_t off = U32(map, re + 4) & 0x00FFFFFF;
            if (nameOff != 0xFFFF) {
                const size_t np = nameListOff + nameOff;
                if (np >= map.size()) return false;
                const size_t len = static_cast<unsigned char>(map[np]);
                if (np + 1 + len > map.size()) return false;
                res.name = map.substr(np + 1, len);
            }
            if (off + 4 > dataLen) return false;
            const uint64_t len = U32(b, static_cast<size_t>(dataOff + off));
            if (off + 4 + len > dataLen) return false;
            res.data = b.substr(static_cast<size_t>(dataOff + off + 4), static_cast<size_t>(len));
            out.push_back(std::move(res));
        }
    }
    return true;
}

std::string ResourceFork::Serialize(const std::vector<Resource>& resources)
{
    std::vector<std::string> types;
    for (const auto& r : resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);

    std::string data;
    std::string names;
    std::string refs;
    std::string typeList;
    Put16(typeList, static_cast<uint16_t>(types.size() - 1));
    const size_t refBase = 2 + types.size() * 8;
    for (const auto& type : types) {
        size_t count = 0;
        const size_t refStart = refBase + refs.size();
        for (const auto& r : resources) {
            if (r.type != type) continue;
            ++count;
            Put16(refs, static_cast<uint16_t>(r.id));
            if (r.name.empty()) {
                Put16(refs, 0xFFFF);
            } else {
                Put16(refs, static_cast<uint16_t>(names.size()));
                std::string n = r.name.substr(0, 255);
                names += static_cast<char>(n.size());
                names += n;
            }
            Put32(refs, (static_cast<uint32_t>(r.attributes) << 24) | (static_cast<uint32_t>(data.size()) & 0x00FFFFFF));
            Put32(refs, 0);
            Put32(data, static_cast<uint32_t>(r.data.size()));
            data += r.data;
        }
        typeList += type;
        Put16(typeList, static_cast<uint16_t>(count - 1));
        Put16(typeList, static_cast<uint16_t>(refStart));
    }

    const uint32_t dataOff = 256;
    const uint32_t mapOff = dataOff + static_cast<uint32_t>(data.size());
    std::string map(28, '\0');
    map[24] = 0;
    map[25] = 28;   // type list right after the map header
    const uint32_t nameListOff = 28 + static_cast<uint32_t>(typeList.size() + refs.size());
    map[26] = static_cast<char>(nameListOff >> 8);
    map[27] = static_cast<char>(nameListOff);
    map += typeList + refs + names;
    const uint32_t mapLen = static_cast<uint32_t>(map.size());

    std::string header;
    Put32(header, dataOff);
    Put32(header, mapOff);
    Put32(header, static_cast<uint32_t>(data.size()));
    Put32(header, mapLen);
    map.replace(0, 16, header);
    std::string out = header;
    out.resize(dataOff, '\0');
    out += data + map;
    return out;
}

bool ResourceFork::FromAppleDouble(const std::string& b, std::string& fork)
{
    fork.clear();
    if (b.size() < 26 || U32(b, 0) != 0x00051607) return false;
    const size_t n = U16(b, 24);
    if (26 + n * 12 > b.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        const size_t e = 26 + i * 12;
        if (U32(b, e) != 2) continue;
        const uint64_t off = U32(b, e + 4), len = U32(b, e + 8);
        if (off + len > b.size()) return false;
        fork = b.substr(static_cast<size_t>(off), static_cast<size_t>(len));
        return true;
    }
    return false;
}

ResourceFork::ResourceFork(Ref<FolderItem> file, std::vector<Resource> resources)
    : file_(std::move(file)), res_(std::move(resources))
{
}

Ref<ResourceFork> ResourceFork::ForArtwork(const std::string& resourcesPath)
{
    auto f = New<ResourceFork>(nullptr, std::vector<Resource>{});
    f->artworkPath_ = resourcesPath;
    return f;
}

Ref<Picture> ResourceFork::GetPicture(int32_t id) const
{
    if (artworkPath_.empty()) return nullptr;
    return OpenResourcePicture(artworkPath_ + "/" + std::to_string(id) + ".png");
}

Ref<Cursor> ResourceFork::GetCursor(int32_t id) const
{
    if (artworkPath_.empty()) return nullptr;
    return Cursors::FromResource(id);
}

std::vector<const ResourceFork::Resource*> ResourceFork::OfType(const std::string& type) const
{
    std::vector<const Resource*> v;
    const std::string t = TypeCode(type);
    for (const auto& r : res_)
        if (r.type == t) v.push_back(&r);
    return v;
}

std::string ResourceFork::GetResource(const std::string& type, int32_t id) const
{
    for (const auto* r : OfType(type))
        if (r->id == id) return r->data;
    return {};
}

std::string ResourceFork::GetNamedResource(const std::string& type, const std::string& name) const
{
    for (const auto* r : OfType(type))
        if (r->name == name) return r->data;
    return {};
}

int32_t ResourceFork::Save()
{
    if (!file_) return lastError_ = FileError::kIOError;
    int err = fsys::SetAttr(file_->NativePath(), fsys::kResourceForkAttr, Serialize(res_));
    lastError_ = fsys::ErrnoToItemError(err);
    if (!err) dirty_ = false;
    file_->SetLastErrorCode(lastError_);
    return lastError_;
}

void ResourceFork::AddResource(const std::string& data, const std::string& type, int32_t id, const std::string& name)
{
    if (closed_) {
        lastError_ = FileError::kIOError;
        return;
    }
    const std::string t = TypeCode(type);
    const auto id16 = static_cast<int16_t>(id);
    auto it = std::find_if(res_.begin(), res_.end(), [&](const Resource& r) { return r.type == t && r.id == id16; });
    if (it != res_.end()) {
        it->data = data;
        it->name = name;
    } else {
        res_.push_back(Resource{t, id16, name, 0, data});
    }
    dirty_ = true;
    Save();
}

void ResourceFork::RemoveResource(const std::string& type, int32_t id)
{
    if (closed_) return;
    const std::string t = TypeCode(type);
    auto before = res_.size();
    res_.erase(std::remove_if(res_.begin(), res_.end(), [&](const Resource& r) { return r.type == t && r.id == id; }), res_.end());
    if (res_.size() != before) Save();
}

void ResourceFork::RemoveResource(const std::string& type)
{
    if (closed_) return;
    const std::string t = TypeCode(type);
    auto before = res_.size();
    res_.erase(std::remove_if(res_.begin(), res_.end(), [&](const Resource& r) { return r.type == t; }), res_.end());
    if (res_.size() != before) Save();
}

int32_t ResourceFork::ResourceCount(const std::string& type) const { return static_cast<int32_t>(OfType(type).size()); }

int32_t ResourceFork::ResourceID(const std::string& type, int32_t index) const
{
    auto v = OfType(type);
    if (index < 0 || static_cast<size_t>(index) >= v.size()) return 0;
    return v[static_cast<size_t>(index)]->id;
}

std::string ResourceFork::ResourceName(const std::string& type, int32_t index) const
{
    auto v = OfType(type);
    if (index < 0 || static_cast<size_t>(index) >= v.size()) return {};
    return v[static_cast<size_t>(index)]->name;
}

int32_t ResourceFork::TypeCount() const
{
    std::vector<std::string> types;
    for (const auto& r : res_)
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    return static_cast<int32_t>(types.size());
}

std::string ResourceFork::ResourceType(int32_t index) const
{
    std::vector<std::string> types;
    for (const auto& r : res_)
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    if (index < 0 || static_cast<size_t>(index) >= types.size()) return {};
    return types[static_cast<size_t>(index)];
}

void ResourceFork::Close()
{
    if (closed_) return;
    if (dirty_) Save();
    closed_ = true;
}

}  // namespace fw
