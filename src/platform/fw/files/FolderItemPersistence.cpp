/*
 * Turns a folder item into bytes that can find it again, and turns such bytes, or a path written
 * in one of several notations, back into an item. Incoming text is tried as save information first
 * and is read as a path only when it does not parse as a record. Both public look-ups share that
 * route: GetFolderItem then follows a link to its target, while GetTrueFolderItem returns the link
 * itself.
 */
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/FolderItemInternal.h"

#include <cstdlib>

#include "platform/fw/values/Text.h"
#include "platform/fw/fsys/Fsys.h"

namespace fw {

using namespace fsys;
using namespace folderitem;

namespace {

constexpr char kSaveInfoMagic[4] = {'T', 'V', 'S', 'I'};

}   // namespace

// ---- persistence ------------------------------------------------------------------------------------

std::string FolderItem::GetSaveInfo(const Ref<FolderItem>&, int32_t) const
{
    ItemRecord r;
    // A missing item is found again by its path alone.
    if (!MakeItemRecord(path_, r)) return SaveInfoOfPath(path_);
    return SerializeItemRecord(r, kSaveInfoMagic);
}

// Only the path is filled in. ResolveSaveInfo tells such a record by its zero dev and ino, and
// then accepts the path even if nothing is there.
std::string SaveInfoOfPath(const std::string& path)
{
    ItemRecord r;
    r.path = path;
    return SerializeItemRecord(r, kSaveInfoMagic);
}

// This item's own path plays no part; the text alone decides what is found.
Ref<FolderItem> FolderItem::GetRelative(const std::string& saveInfo) const { return GetFolderItem(saveInfo); }

bool ParseSaveInfo(const std::string& saveInfo, ItemRecord& out)
{
    return ParseItemRecord(saveInfo, kSaveInfoMagic, out);
}

namespace {

// `handled` says whether the bytes were a record at all. Null with `handled` true means the saved
// item is gone, and the caller must not try the bytes again as a path.
Ref<FolderItem> ResolveSaveInfo(const std::string& bytes, bool& handled)
{
    ItemRecord r;
    handled = ParseItemRecord(bytes, kSaveInfoMagic, r);
    if (!handled) return nullptr;
    std::string path;
    bool changed = false;
    if (ResolveItemRecord(r, path, changed)) return New<FolderItem>(path);
    // Information saved while the item was missing names a path alone. Otherwise it names an
    // item: another one now under its name is not it.
    if (r.dev == 0 && r.ino == 0) return New<FolderItem>(r.path);
    return nullptr;
}

std::string UnescapeShell(const std::string& s)
{
    std::string out;
    bool inQuote = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && c == '\\' && i + 1 < s.size()) {
            out += s[++i];
            continue;
        }
        out += c;
    }
    return out;
}

std::string DecodeURL(const std::string& url, bool& ok)
{
    ok = false;
    const std::string prefix = "file://";
    if (url.compare(0, prefix.size(), prefix) != 0) return {};
    std::string rest = url.substr(prefix.size());
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    // This also refuses other hosts, and longer names such as "localhost2", whose leftover "2/..."
    // does not start with a slash.
    if (rest.empty() || rest[0] != '/') return {};
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            out += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    // %00 decodes to a NUL, which would cut the path short once it is passed on as a C string.
    if (out.find('\0') != std::string::npos) return {};
    ok = true;
    return out;
}

// "Volume:folder:name" to a POSIX path; "" when no volume has that name.
std::string ColonPathToPosix(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are kept while splitting and dropped at the end only, so "Disk:a:" and "Disk:a"
    // name the same item.
    for (;;) {
        size_t c = text.find(':', start);
        parts.push_back(text.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (c == std::string::npos) break;
        start = c + 1;
    }
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    if (parts.empty()) return {};
    std::string root;
    for (const auto& v : VolumeRoots()) {
        if (BaseName(v) == parts[0]) {
            root = v;
            break;
        }
    }
    if (root.empty()) return {};
    std::string p = root;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string n = parts[i];
        // The two separators trade places: a slash inside a colon-path name is a colon in the
        // POSIX name, so "a/b" becomes "a:b" and adds no folder level.
        for (char& ch : n)
            if (ch == '/') ch = ':';
        if (!IsValidName(n)) return {};
        p = JoinPath(p, n);
    }
    return p;
}

Ref<FolderItem> ItemFromText(const std::string& text, int32_t mode, bool& isSaveInfo)
{
    Ref<FolderItem> saved = ResolveSaveInfo(text, isSaveInfo);
    if (isSaveInfo) return saved;
    if (text.empty() || text.find('\0') != std::string::npos) return nullptr;
    std::string path;
    switch (mode) {
    case PathTypeAbsolute:
        // The root volume is named "/", so "/:tmp:x" is a colon path; any other text
        // starting with "/" is taken as the POSIX path it plainly is.
        if (text[0] == '/' && text != "/" && text.compare(0, 2, "/:") != 0) path = text;
        else path = ColonPathToPosix(text);
        break;
    case PathTypeShell:
        path = UnescapeShell(text);
        break;
    case PathTypeURL: {
        bool ok = false;
        path = DecodeURL(text, ok);
        break;
    }
    default:
        path = text;
        break;
    }
    // Refuses relative paths, and also the empty string by which the decoders above report
    // failure; that is why `ok` needs no check of its own.
    if (path.empty() || path[0] != '/') return nullptr;
    return New<FolderItem>(path);
}

}   // namespace

Ref<FolderItem> GetFolderItem(const std::string& pathOrSaveInfo, int32_t pathMode)
{
    bool isSaveInfo = false;
    Ref<FolderItem> item = ItemFromText(pathOrSaveInfo, pathMode, isSaveInfo);
    if (!item || !item->Alias()) return item;
    std::string real = RealPath(item->NativePath());
    // A link that cannot be followed is returned as itself rather than as null.
    return real.empty() ? item : New<FolderItem>(real);
}

Ref<FolderItem> GetTrueFolderItem(const std::string& pathOrSaveInfo, int32_t pathMode)
{
    bool isSaveInfo = false;
    return ItemFromText(pathOrSaveInfo, pathMode, isSaveInfo);
}

}   // namespace fw
