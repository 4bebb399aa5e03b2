#include "bars/Completion.h"

#include "fs/FastFolderItem.h"
#include "fs/FileList.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/values/Text.h"

namespace Completion {

namespace {
constexpr unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; }
}   // namespace

std::vector<std::string> ListSubfolders(const std::string& folderPath, bool showInvisibles)
{
    std::vector<std::string> names;
    try {
        // A folder object of its own: the caller's may be in use on the GUI thread.
        // Only the flags: names, kinds and visibility are all the list needs.
        const FileList list(fw::New<fw::FolderItem>(folderPath), carbon::kFSCatInfoNodeFlags);
        for (int32_t i = 0; i < list.Count(); ++i) {
            const fw::Ref<FastFolderItem> rec = list.Item(i);
            if (!rec->Directory || rec->Alias) continue;
            if (!showInvisibles && !rec->Visible) continue;
            names.push_back(rec->Name);
        }
    } catch (const fw::NilObjectException&) {
        return {};   // gone before it could be read
    }
    // The catalogue this stands in for gave a folder's items in name order.
    fw::SortNames(names);
    return names;
}

bool BeginsWith(const std::string& name, const std::string& prefix)
{
    // Most names are ASCII: bytes compare with ASCII case folding until a byte that is not
    // ASCII, where the text helpers take over (characters, full case folding).
    size_t i = 0;
    for (; i < prefix.size(); ++i) {
        const unsigned char p = static_cast<unsigned char>(prefix[i]);
        if (i >= name.size()) return false;
        const unsigned char n = static_cast<unsigned char>(name[i]);
        if ((p | n) >= 0x80) break;
        if (p != n && AsciiLower(p) != AsciiLower(n)) return false;
    }
    if (i == prefix.size()) return true;
    return fw::EqualsCI(fw::Left(name, fw::Len(prefix)), prefix);
}

std::string Rest(const std::string& name, const std::string& prefix)
{
    if (!BeginsWith(name, prefix)) return {};
    // Byte for byte (ASCII case aside) the prefix's bytes are the ones it matched.
    bool ascii = name.size() >= prefix.size();
    for (size_t i = 0; i < prefix.size() && ascii; ++i)
        ascii = (static_cast<unsigned char>(prefix[i]) | static_cast<unsigned char>(name[i])) < 0x80;
    if (ascii) return name.substr(prefix.size());
    return fw::Mid(name, fw::Len(prefix) + 1);
}

std::vector<std::string> Narrow(const std::vector<std::string>& names, const std::string& prefix)
{
    std::vector<std::string> kept;
    for (const std::string& n : names)
        if (BeginsWith(n, prefix)) kept.push_back(n);
    return kept;
}

}   // namespace Completion
