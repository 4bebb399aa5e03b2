/*
 * Reads, edits and writes classic resource forks held as byte strings. Parse turns the bytes into
 * a flat list of resources, Serialize does the reverse, and the AppleDouble readers take the fork
 * out of a sidecar file. A ResourceFork object works on its list in memory, res_: look-ups scan
 * it, and an edit that changes it calls Save, which writes the whole fork to an attribute of the
 * file. Type codes given by callers are brought to four bytes before they are compared or stored.
 */
#include "platform/fw/files/ResourceFork.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"

namespace fw {

namespace {

// Numbers in a fork are big-endian. The caller must have checked that four bytes are present. The
// casts to unsigned char keep a byte such as 0x80 from being sign-extended over the higher ones.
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

// Type codes are exactly four bytes: "abc" becomes "abc " and "abcde" becomes "abcd".
std::string TypeCode(const std::string& type)
{
    std::string t = type.substr(0, 4);
    while (t.size() < 4) t += ' ';
    return t;
}

}   // namespace

// Every offset and length is checked against the bytes present before it is followed,
// so a damaged or hostile fork is refused instead of read out of bounds. Reference lists and
// data blocks may not overlap: a fork whose type entries share one list, or whose references
// share one block, would otherwise cost a copy per pair, far beyond its own size. With that,
// the resources and the bytes copied are bounded by the fork's length.
bool ResourceFork::Parse(const std::string& b, std::vector<Resource>& out)
{
    // Filled again only after all checks have passed, so a refused fork leaves the list empty.
    out.clear();
    if (b.size() < 16) return false;
    // Kept in 64 bits so that the sums below cannot wrap around and slip past the checks. The
    // smallest map is 30 bytes: 28 of header and 2 for the type count.
    const uint64_t dataOff = U32(b, 0), mapOff = U32(b, 4), dataLen = U32(b, 8), mapLen = U32(b, 12);
    if (dataOff + dataLen > b.size() || mapOff + mapLen > b.size() || mapLen < 30) return false;
    const std::string map = b.substr(static_cast<size_t>(mapOff), static_cast<size_t>(mapLen));
    // Both offsets count from the start of the map; those of the reference lists, further down,
    // count from the start of the type list.
    const size_t typeListOff = U16(map, 24), nameListOff = U16(map, 26);
    if (typeListOff + 2 > map.size()) return false;
    // Counts are stored less one. The cast brings 0xFFFF + 1 = 65536 back to 0.
    const size_t typeCount = static_cast<uint16_t>(U16(map, typeListOff) + 1);   // 0xFFFF means none
    if (typeListOff + 2 + typeCount * 8 > map.size()) return false;

    struct Span {
        uint64_t start, end;
        bool operator<(const Span& o) const { return start < o.start; }
    };
    // Once sorted by start, spans that overlap anywhere also do so at some neighbouring pair, so
    // one pass is enough. Spans that merely touch are allowed. The vector is left reordered, so
    // its indexes no longer match the types or references.
    auto overlap = [](std::vector<Span>& spans) {
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
            if (spans[i].start < spans[i - 1].end) return true;
        return false;
    };

    std::vector<Span> lists;
    // The first pass looks at the type entries alone: four bytes of type, the count less one, the
    // list offset. It must finish before references are read, as it is what bounds their number.
    for (size_t t = 0; t < typeCount; ++t) {
        const size_t te = typeListOff + 2 + t * 8;
        const size_t count = static_cast<size_t>(U16(map, te + 4)) + 1;
        const size_t refOff = typeListOff + U16(map, te + 6);
        if (refOff + count * 12 > map.size()) return false;
        lists.push_back({refOff, refOff + count * 12});
    }
    if (overlap(lists)) return false;

    // The lists are disjoint, so there are at most map.size() / 12 references.
    struct Reference {
        size_t typeEntry, entry;
        uint64_t block, length;
    };
    std::vector<Reference> refs;
    std::vector<Span> blocks;
    for (size_t t = 0; t < typeCount; ++t) {
        const size_t te = typeListOff + 2 + t * 8;
        const size_t count = static_cast<size_t>(U16(map, te + 4)) + 1;
        const size_t refOff = typeListOff + U16(map, te + 6);
        for (size_t r = 0; r < count; ++r) {
            const size_t re = refOff + r * 12;
            const uint16_t nameOff = U16(map, re + 2);
            // 0xFFFF stands for no name. Otherwise the offset leads to a length byte followed by
            // that many characters, all of which must lie within the map.
            if (nameOff != 0xFFFF) {
                const size_t np = nameListOff + nameOff;
                if (np >= map.size() || np + 1 + static_cast<unsigned char>(map[np]) > map.size()) return false;
            }
            // The low 24 bits are the data offset; the top byte holds the attributes, read further
            // down.
            const uint64_t off = U32(map, re + 4) & 0x00FFFFFF;
            if (off + 4 > dataLen) return false;
            const uint64_t len = U32(b, static_cast<size_t>(dataOff + off));
            if (off + 4 + len > dataLen) return false;
            // The reference keeps where the data starts in `b`, past its four-byte length, while
            // the span for the overlap check counts from the data area and includes the length.
            refs.push_back({te, re, dataOff + off + 4, len});
            blocks.push_back({off, off + 4 + len});
        }
    }
    if (overlap(blocks)) return false;

    // Copying starts only here, with all bounds checked and the blocks known to be disjoint.
    out.reserve(refs.size());
    for (const Reference& r : refs) {
        Resource res;
        res.type = map.substr(r.typeEntry, 4);
        // Ids are signed: 0xFFFF is -1.
        res.id = static_cast<int16_t>(U16(map, r.entry));
        res.attributes = static_cast<uint8_t>(map[r.entry + 4]);
        if (const uint16_t nameOff = U16(map, r.entry + 2); nameOff != 0xFFFF) {
            const size_t np = nameListOff + nameOff;
            res.name = map.substr(np + 1, static_cast<unsigned char>(map[np]));
        }
        res.data = b.substr(static_cast<size_t>(r.block), static_cast<size_t>(r.length));
        out.push_back(std::move(res));
    }
    return true;
}

std::string ResourceFork::Serialize(const std::vector<Resource>& resources)
{
    // Types are kept in order of first appearance and their resources are written together, so a
    // list with types A, B, A comes back from Parse as A, A, B.
    std::vector<std::string> types;
    for (const auto& r : resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);

    std::string data;
    std::string names;
    std::string refs;
    std::string typeList;
    // For no types this is 0 - 1, stored as 0xFFFF, which Parse reads as none.
    Put16(typeList, static_cast<uint16_t>(types.size() - 1));
    // Reference lists follow the type entries, and their offsets count from the start of the type
    // list. With two types the first list is at 2 + 2 * 8 = 18; if it has three references, the
    // second is at 18 + 36 = 54.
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
                // The length has to fit the single byte before the name, so longer names are cut.
                std::string n = r.name.substr(0, 255);
                names += static_cast<char>(n.size());
                names += n;
            }
            // data.size() is the offset of this resource's block only until the block is appended,
            // so the reference must be written first.
            Put32(refs,
                  (static_cast<uint32_t>(r.attributes) << 24) | (static_cast<uint32_t>(data.size()) & 0x00FFFFFF));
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
    // For an empty fork the type list is its two count bytes, so the map is 28 + 2 = 30 bytes, the
    // least Parse accepts, and the whole fork 286.
    const uint32_t mapLen = static_cast<uint32_t>(map.size());

    std::string header;
    Put32(header, dataOff);
    Put32(header, mapOff);
    Put32(header, static_cast<uint32_t>(data.size()));
    Put32(header, mapLen);
    // The map begins with a copy of the fork's header, which could be built only once the map's
    // length was known. Sixteen bytes replace sixteen, so that length still holds.
    map.replace(0, 16, header);
    std::string out = header;
    out.resize(dataOff, '\0');
    out += data + map;
    return out;
}

namespace {

// The largest resource fork taken from a sidecar: the classic format addresses its data with
// 24-bit offsets, so a real fork stays near 16 MiB.
constexpr uint64_t kMaxSidecarFork = 16u << 20;

// Finds the resource-fork entry (id 2) of an AppleDouble file of `size` bytes and reads it
// into `fork`; `read(offset, length, out)` gives those bytes of the file or False. Only the
// header, the entry table up to that entry, and the entry itself are read.
template <typename Read>
bool ReadForkEntry(uint64_t size, Read&& read, std::string& fork)
{
    fork.clear();
    std::string header;
    if (size < 26 || !read(0, 26, header) || U32(header, 0) != 0x00051607) return false;
    const size_t n = U16(header, 24);
    if (26 + n * 12 > size) return false;
    // An entry found in the first group costs one read of at most 256 * 12 = 3072 bytes, however
    // long the table claims to be.
    constexpr size_t kChunk = 256;   // entries per read
    std::string entries;
    for (size_t first = 0; first < n; first += kChunk) {
        const size_t count = std::min(kChunk, n - first);
        if (!read(26 + first * 12, count * 12, entries)) return false;
        for (size_t i = 0; i < count; ++i) {
            if (U32(entries, i * 12) != 2) continue;
            const uint64_t off = U32(entries, i * 12 + 4), len = U32(entries, i * 12 + 8);
            // Checked before the read, so that a false length cannot cause a huge allocation.
            if (off + len > size || len > kMaxSidecarFork) return false;
            if (read(off, static_cast<size_t>(len), fork)) return true;
            // A failed read may leave part of the bytes; callers take an empty `fork` to mean that
            // there is none.
            fork.clear();
            return false;
        }
    }
    return false;
}

}   // namespace

// `b` and `fork` must be different strings, since `fork` is cleared before `b` is read.
bool ResourceFork::FromAppleDouble(const std::string& b, std::string& fork)
{
    return ReadForkEntry(
        b.size(),
        [&](uint64_t at, size_t length, std::string& out) {
            out = b.substr(static_cast<size_t>(at), length);
            return true;
        },
        fork);
}

bool ResourceFork::ReadAppleDouble(const std::string& path, std::string& fork)
{
    fork.clear();
    // A link in place of the sidecar is refused, and a FIFO does not block the open; the status
    // check below then turns away whatever is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const fsys::Stat st = fsys::StatFd(fd);
    bool ok = false;
    if (st.IsReg()) {
        ok = ReadForkEntry(
            st.size,
            [fd](uint64_t at, size_t length, std::string& out) {
                out.resize(length);
                size_t done = 0;
                while (done < length) {
                    // One call may give fewer bytes than asked, so the loop goes on from `done`.
                    // An interrupted call is repeated, while end of file or another error gives
                    // up.
                    const ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(at + done));
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return false;   // the file shrank meanwhile
                    done += static_cast<size_t>(n);
                }
                return true;
            },
            fork);
    }
    ::close(fd);
    return ok;
}

ResourceFork::ResourceFork(Ref<FolderItem> file, std::vector<Resource> resources)
    : file_(std::move(file)), res_(std::move(resources))
{}

Ref<ResourceFork> ResourceFork::ForArtwork(const std::string& resourcesPath)
{
    auto f = New<ResourceFork>(nullptr, std::vector<Resource>{});
    // There is no file behind such a fork, so Save answers kIOError and additions stay in memory.
    f->artworkPath_ = resourcesPath;
    return f;
}

// The pointers lead into res_, so adding or removing resources may leave them dangling.
std::vector<const ResourceFork::Resource*> ResourceFork::OfType(const std::string& type) const
{
    std::vector<const Resource*> v;
    const std::string t = TypeCode(type);
    for (const auto& r : res_)
        if (r.type == t) v.push_back(&r);
    return v;
}

// Empty data and a missing resource give the same answer. An id outside the 16-bit range matches
// nothing.
std::string ResourceFork::GetResource(const std::string& type, int32_t id) const
{
    const std::string t = TypeCode(type);
    for (const auto& r : res_)
        if (r.type == t && r.id == id) return r.data;
    return {};
}

std::string ResourceFork::GetNamedResource(const std::string& type, const std::string& name) const
{
    const std::string t = TypeCode(type);
    for (const auto& r : res_)
        if (r.type == t && r.name == name) return r.data;
    return {};
}

int32_t ResourceFork::Save()
{
    if (!file_) return lastError_ = FileError::kIOError;
    int err = fsys::SetAttr(file_->NativePath(), fsys::kResourceForkAttr, Serialize(res_));
    lastError_ = fsys::ErrnoToItemError(err);
    // After a failed write dirty_ keeps its value, so an addition not yet stored is tried once
    // more by Close.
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
    // Stored ids have 16 bits, so 65535 becomes -1. The search uses the narrowed id as well;
    // otherwise adding the same id twice would make a duplicate.
    const auto id16 = static_cast<int16_t>(id);
    auto it = std::find_if(res_.begin(), res_.end(), [&](const Resource& r) { return r.type == t && r.id == id16; });
    if (it != res_.end()) {
        // A resource with the same type and id is replaced where it stands and keeps its
        // attributes; a new one goes to the end with attributes 0.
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
    res_.erase(std::remove_if(res_.begin(), res_.end(), [&](const Resource& r) { return r.type == t && r.id == id; }),
               res_.end());
    // Removing what is not there writes nothing and leaves the last error as it was.
    if (res_.size() != before) Save();
}

void ResourceFork::RemoveResource(const std::string& type)
{
    if (closed_) return;
    const std::string t = TypeCode(type);
    auto before = res_.size();
    res_.erase(std::remove_if(res_.begin(), res_.end(), [&](const Resource& r) { return r.type == t; }), res_.end());
    // One write covers all the resources removed.
    if (res_.size() != before) Save();
}

int32_t ResourceFork::ResourceCount(const std::string& type) const { return static_cast<int32_t>(OfType(type).size()); }

// `index` counts from 0 among the resources of this type, in list order. As 0 can also be a real
// id, ResourceCount is the way to tell a bad index.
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
    // Collected in the same order as in TypeCount, so the indexes from 0 to TypeCount() - 1 are
    // the valid ones. The order can change when the first resource of a type is removed.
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
    // Set even if the last write failed, whose code stays in lastError_. From here on additions
    // and removals are refused, while look-ups still answer from memory.
    closed_ = true;
}

}   // namespace fw
