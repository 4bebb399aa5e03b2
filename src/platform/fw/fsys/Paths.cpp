/*
 * Works on paths and raw file names as bytes, asking the system for nothing but the current
 * directory, which CleanPath puts before a relative path. ParentPath and BaseName split at the
 * last slash and JoinPath puts the parts together, so they expect cleaned paths: a trailing slash
 * would give an empty name. The conversions share one strict decoder, Utf8Sequence; a byte it
 * refuses is escaped by NameToUTF16 in a form that UTF16ToName turns back, while DisplayText
 * replaces it for good.
 */
#include "platform/fw/fsys/Paths.h"

#include <unistd.h>

#include <vector>

namespace fw::fsys {

bool IsValidName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    if (name.size() > 255) return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string CleanPath(const std::string& path)
{
    std::string in = path;
    if (in.empty() || in[0] != '/') {
        std::string cwd;
        std::vector<char> buf(4096);
        // When the current directory cannot be read, cwd stays empty and the path is taken from
        // the root.
        if (::getcwd(buf.data(), buf.size())) cwd = buf.data();
        in = cwd + "/" + in;
    }
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        while (i < in.size() && in[i] == '/') ++i;
        size_t j = in.find('/', i);
        if (j == std::string::npos) j = in.size();
        std::string comp = in.substr(i, j - i);
        i = j;
        // A ".." is kept, so "/a/../b" comes back unchanged: dropping "a" by text alone would name
        // another place where "a" is a symbolic link.
        if (comp.empty() || comp == ".") continue;
        out += '/';
        out += comp;
    }
    return out.empty() ? "/" : out;
}

std::string ParentPath(const std::string& path)
{
    size_t p = path.rfind('/');
    if (p == std::string::npos || p == 0) return "/";
    return path.substr(0, p);
}

std::string BaseName(const std::string& path)
{
    if (path == "/") return "/";
    size_t p = path.rfind('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // Built in one allocation: listings join a path for every entry.
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    if (folder != "/") out += folder;
    out += '/';
    out += name;
    return out;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte starts none.
size_t Utf8Sequence(const std::string& s, size_t i, char32_t& cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t n;
    char32_t v, min;
    // Lead bytes C0 and C1 are left out because they could start nothing but overlong forms of
    // ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        v = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
        min = 0x10000;
    } else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are
    // refused to keep the escapes unambiguous: ED B2 80 would decode to U+DC80, which UTF16ToName
    // would turn into the single byte 80.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    cp = v;
    return n;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}   // namespace

std::u16string NameToUTF16(const std::string& name)
{
    std::u16string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        size_t n = Utf8Sequence(name, i, cp);
        if (n == 0) {
            // A refused byte is at least 0x80, so the escapes lie in DC80 to DCFF, the range
            // UTF16ToName looks for; FF becomes DCFF.
            out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(name[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

std::string UTF16ToName(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        // The pair is tested before the escape, since the low half of a real pair may also lie in
        // DC80 to DCFF.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);   // an escaped raw byte
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Any other lone surrogate stands for no byte, so it cannot be brought back.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string DisplayText(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        size_t n = Utf8Sequence(bytes, i, cp);
        if (n == 0) {
            AppendUtf8(out, 0xFFFD);
            ++i;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return out;
}

}   // namespace fw::fsys
