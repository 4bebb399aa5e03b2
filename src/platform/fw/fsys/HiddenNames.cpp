/*
 * Decides whether an item is hidden and changes that, through two stores: lines in the parent
 * folder's .hidden file and a flag bit in the item's FinderInfo. Reading a list goes through a
 * size-limited file read and a line splitter; changing it reads the list, edits the lines in
 * memory and replaces the file only if something changed. IsInvisible asks both stores, after the
 * name itself.
 */
#include "platform/fw/fsys/HiddenNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "platform/fw/fsys/Attributes.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Renaming.h"
#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

namespace {
bool ReadSmallRegularFile(const std::string& path, size_t limit, std::string& out, int& err)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return at once. The type is then checked
    // on the open descriptor, so what was checked is what gets read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    Stat st = StatFd(fd);
    if (!st.IsReg()) {
        ::close(fd);
        err = st.ok ? EINVAL : st.err;
        return false;
    }
    out.clear();
    char buf[8192];
    while (out.size() < limit) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        // Empty lines are dropped, so a rewritten list loses its blank lines: "a\n\nb" gives "a"
        // and "b".
        if (nl > start) lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}
}   // namespace

std::vector<std::string> ReadHiddenList(const std::string& folder, size_t limit)
{
    std::string text;
    int err = 0;
    if (!ReadSmallRegularFile(JoinPath(folder, ".hidden"), limit, text, err)) return {};
    return SplitLines(text);
}

bool IsListedHidden(const std::string& folder, const std::string& name)
{
    if (name.find('\n') != std::string::npos) return false;
    auto lines = ReadHiddenList(folder);
    return std::find(lines.begin(), lines.end(), name) != lines.end();
}

int SetListedHidden(const std::string& folder, const std::string& name, bool hidden)
{
    return SetListedHidden(folder, std::vector<std::string>{name}, hidden);
}

int SetListedHidden(const std::string& folder, const std::vector<std::string>& names, bool hidden)
{
    // A name with a line end cannot be a line: it is never listed, so it is never to remove.
    int refused = 0;
    std::unordered_set<std::string> wanted;
    for (const std::string& name : names) {
        if (name.find('\n') == std::string::npos) wanted.insert(name);
        else if (hidden) refused = EINVAL;
    }
    const std::string target = JoinPath(folder, ".hidden");
    std::string text;
    int err = 0;
    Stat existing = StatPath(target, false);
    // A missing file counts as an empty list: hiding then creates it, while showing changes no
    // line and creates nothing.
    if (existing.ok) {
        if (!existing.IsReg()) return EINVAL;   // a link or special file is never rewritten
        if (!ReadSmallRegularFile(target, 16 << 20, text, err)) return err;
    } else if (existing.err != ENOENT) {
        return existing.err;
    }
    std::vector<std::string> lines = SplitLines(text);
    bool changed = false;
    if (hidden) {
        // What stays in `wanted` is what the file lacks. With names a, b, a and a file listing b,
        // only a is left; the loop below appends it once, since its second erase finds nothing.
        for (const std::string& line : lines) wanted.erase(line);
        // In the order asked, each once.
        for (const std::string& name : names) {
            if (wanted.erase(name) == 0) continue;
            lines.push_back(name);
            changed = true;
        }
    } else {
        const size_t before = lines.size();
        // Removes every copy of a line, so a name listed twice does not stay hidden.
        std::erase_if(lines, [&](const std::string& line) { return wanted.count(line) > 0; });
        changed = lines.size() != before;
    }
    if (!changed) return refused;
    std::string out;
    for (const auto& l : lines) out += l + "\n";

    if (const int e = ReplaceFileAtomically(target, out, 0644)) return e;
    return refused;
}

int SetInvisibleFlag(const std::string& path, bool invisible)
{
    std::string info = ReadFinderInfo(path);
    // The flags are bytes 8 and 9, high byte first: 0x12 and 0x34 read as 0x1234. The write below
    // splits them the same way and leaves the other bytes as they were.
    const uint16_t flags =
        static_cast<uint16_t>((static_cast<unsigned char>(info[8]) << 8) | static_cast<unsigned char>(info[9]));
    const uint16_t want = invisible ? (flags | kFinderFlagInvisible) : (flags & ~kFinderFlagInvisible);
    if (want == flags) return 0;
    info[8] = static_cast<char>(want >> 8);
    info[9] = static_cast<char>(want & 0xFF);
    return WriteFinderInfo(path, info);
}

// Goes from cheapest to dearest: the name alone, then one attribute read, then reading and
// searching the whole .hidden file of the parent.
bool IsInvisible(const std::string& path)
{
    if (path == "/") return false;
    std::string name = BaseName(path);
    if (!name.empty() && name[0] == '.') return true;
    std::string info = ReadFinderInfo(path);
    uint16_t flags =
        static_cast<uint16_t>((static_cast<unsigned char>(info[8]) << 8) | static_cast<unsigned char>(info[9]));
    if (flags & kFinderFlagInvisible) return true;
    return IsListedHidden(ParentPath(path), name);
}

}   // namespace fw::fsys
