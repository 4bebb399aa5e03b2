/*
 * Keeps the process-wide list of file types and tests items against them by type name. Names are
 * looked up without regard to case, and the program's own definition of "any" comes before the
 * built-in one. Matches goes from the wildcard and application types to the extension, then the
 * folder type, and last to the item's own Mac type. The list has no lock of its own.
 */
#include "platform/fw/files/FileTypes.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Text.h"

namespace fw {
namespace FileTypes {

namespace {
const FileType kBuiltInAny{"any", "", "????", "????"};

std::vector<FileType>& Defined()
{
    static std::vector<FileType> types;
    return types;
}

std::vector<FileType>::iterator Find(const std::string& name)
{
    return std::find_if(Defined().begin(), Defined().end(), [&](const FileType& t) { return EqualsCI(t.Name, name); });
}

// The pointer may lead into the list's storage, so it must not be kept across a Define or
// Undefine.
const FileType* Lookup(const std::string& name)
{
    auto it = Find(name);
    if (it != Defined().end()) return &*it;
    return EqualsCI(name, kBuiltInAny.Name) ? &kBuiltInAny : nullptr;
}

// Changes A to Z only; the bytes of other UTF-8 letters stay as they are.
std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The extensions of the list without their points, lower case, for matching.
std::vector<std::string> Suffixes(const FileType& t)
{
    std::vector<std::string> out;
    size_t start = 0;
    // An empty part, as after a trailing ";", is dropped: ".txt;.TEXT;" gives "txt" and "text".
    while (start <= t.Extensions.size()) {
        size_t end = t.Extensions.find(';', start);
        if (end == std::string::npos) end = t.Extensions.size();
        std::string e = t.Extensions.substr(start, end - start);
        if (!e.empty() && e[0] == '.') e.erase(0, 1);
        if (!e.empty()) out.push_back(LowerAscii(e));
        start = end + 1;
    }
    return out;
}
}   // namespace

void Define(const std::string& name, const std::string& macType, const std::string& macCreator,
            const std::string& extensions)
{
    FileType t{name, extensions, macType, macCreator};
    auto it = Find(name);
    if (it != Defined().end()) *it = t;
    else Defined().push_back(t);
}

void Undefine(const std::string& name)
{
    auto it = Find(name);
    if (it != Defined().end()) Defined().erase(it);
}

std::vector<FileType> List() { return Defined(); }

bool Known(const std::string& name) { return Lookup(name) != nullptr; }

bool Matches(const std::string& name, const std::string& pathBytes)
{
    const FileType* t = Lookup(name);
    if (!t) return false;
    // Answered without touching the disk, so a path where nothing exists matches too.
    if (t->MacType == "????") return true;
    // Here applications are known by what they are, not by a name's extension.
    if (t->MacType == "APPL") return IsApplication(pathBytes);
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    bool isDir = ::stat(pathBytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // Trailing slashes go first, so that "/a/b.app/" has the leaf "b.app".
    std::string base = pathBytes;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    size_t slash = base.rfind('/');
    std::string leaf = slash == std::string::npos ? base : base.substr(slash + 1);
    size_t dot = leaf.rfind('.');
    // A point at the start marks a hidden name, not an extension: ".profile" has none, and
    // "a.tar.gz" has "gz".
    std::string ext = dot == std::string::npos || dot == 0 ? std::string() : LowerAscii(leaf.substr(dot + 1));
    if (!ext.empty())
        for (const auto& e : Suffixes(*t))
            if (e == ext) return true;
    // Comes after the extensions, so a folder can still match by its name.
    if (isDir) return t->MacType == "fold";
    if (!t->MacType.empty()) {
        FolderItem f(pathBytes);
        if (f.MacType() == t->MacType) return true;
    }
    return false;
}

bool IsApplication(const std::string& pathBytes) { return IsApplication(pathBytes, fsys::StatPath(pathBytes, true)); }

bool IsApplication(const std::string& pathBytes, const fsys::Stat& shown)
{
    if (!shown.IsReg()) return false;
    const std::string suffix = ".desktop";
    if (pathBytes.size() > suffix.size() && LowerAscii(pathBytes.substr(pathBytes.size() - suffix.size())) == suffix)
        return true;
    // The mode test spares the call for files with no execute bit; access then answers for this
    // user.
    return (shown.mode & 0111) != 0 && ::access(pathBytes.c_str(), X_OK) == 0;
}

bool IsApplicationType(const std::string& name)
{
    const FileType* t = Lookup(name);
    return t && t->MacType == "APPL";
}

std::vector<std::string> Patterns(const std::string& name)
{
    // Stays empty for an unknown name as well as for a type without extensions.
    std::vector<std::string> out;
    if (const FileType* t = Lookup(name))
        for (const auto& e : Suffixes(*t)) out.push_back("*." + e);
    return out;
}

}   // namespace FileTypes
}   // namespace fw
