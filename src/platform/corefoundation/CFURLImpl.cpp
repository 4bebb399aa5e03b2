// File URLs. A URL keeps its path as raw bytes, so names that are not valid UTF-8
// survive when the URL is made from a file-system representation.

#include <cstring>

#include "platform/corefoundation/CFInternal.h"

namespace cfimpl {

// The URL owns the string that CFURLGetString caches in it, and that reference is given up here.
URLObj::~URLObj() { CFRelease(stringForm); }

namespace {

// Makes a path absolute and removes empty and "." components and trailing "/".
// ".." stays literal: it cannot be removed without following links.
std::string CleanPath(const std::string& path)
{
    std::string in = path;
    // A relative path is taken from the current directory at the time of the call, so a later
    // change of directory does not affect the URL.
    if (in.empty() || in[0] != '/') in = CurrentDirectory() + "/" + in;
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        size_t j = in.find('/', i);
        if (j == std::string::npos) j = in.size();
        std::string comp = in.substr(i, j - i);
        // "/a//./b/" gives the components a, ".", b and some empty ones, and comes out as "/a/b".
        if (!comp.empty() && comp != ".") out += "/" + comp;
        i = j + 1;
    }
    return out.empty() ? "/" : out;
}

}   // namespace

// Despite the parameter name, a relative path is accepted, since CleanPath completes it.
// isDirectory is the caller's word and is not checked against the disk.
CFURLRef MakeURL(std::string absolutePath, bool isDirectory)
{
    auto u = std::make_shared<URLObj>();
    u->path = CleanPath(absolutePath);
    u->isDirectory = isDirectory;
    return Register(u);
}

}   // namespace cfimpl

using namespace cfimpl;

CFTypeID CFURLGetTypeID() { return kURLType; }

namespace {

// "Volume:folder:file" → "/folder/file": the volume is the root file system here,
// and a "/" inside an HFS name is a ":" in the POSIX name.
std::string FromHFS(const std::string& hfs)
{
    size_t colon = hfs.find(':');
    if (colon == std::string::npos) return "/" + hfs;   // a bare volume name
    std::string out;
    size_t i = colon + 1;
    // The bound includes hfs.size() so that i may stand just past a final colon. That yields one
    // empty component, which is dropped below.
    while (i <= hfs.size()) {
        size_t j = hfs.find(':', i);
        if (j == std::string::npos) j = hfs.size();
        std::string comp = hfs.substr(i, j - i);
        // "Disk:a/b:c" becomes "/a:b/c". The swap is done per component, before the separating
        // slashes are added, or those would be turned into colons too.
        for (char& c : comp)
            if (c == '/') c = ':';
        if (!comp.empty()) out += "/" + comp;
        i = j + 1;
    }
    return out.empty() ? "/" : out;
}

// "C:\dir\file" → "/dir/file".
std::string FromWindows(const std::string& win)
{
    std::string p = win;
    // The drive letter is dropped, and a path without a leading separator is rooted: both "C:file"
    // and "file" give "/file".
    if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || p[0] != '/') p = "/" + p;
    return p;
}

// The work is done byte by byte, so the result is plain ASCII even for a path that is not valid
// UTF-8. A space becomes "%20" and the two bytes of "é" become "%C3%A9". "%", "?" and "#" are
// escaped because they have a meaning of their own in a URL.
std::string PercentEncode(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr;
        // strchr also finds the terminating zero of its list, so a zero byte would pass as plain
        // without the second test.
        if (plain && c != 0) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}   // namespace

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory)
{
    if (!Lookup<StringObj>(filePath)) return 0;
    std::string p = StringUtf8(filePath);
    if (p.empty()) return 0;
    switch (pathStyle) {
    case kCFURLPOSIXPathStyle:
        break;
    case kCFURLHFSPathStyle:
        p = FromHFS(p);
        break;
    case kCFURLWindowsPathStyle:
        p = FromWindows(p);
        break;
    default:
        return 0;
    }
    return MakeURL(p, isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory)
{
    if (!buffer || bufLen <= 0) return 0;
    std::string p(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen));
    // System calls end a path at its first zero byte, so a path with one inside would name a
    // different file.
    if (p.find('\0') != std::string::npos) return 0;
    return MakeURL(p, isDirectory);
}

// The terminator is not counted: a buffer for CFURLGetFileSystemRepresentation needs at least one
// byte more than this.
CFIndex CFURLGetFileSystemRepresentationLength(CFURLRef url)
{
    auto u = Lookup<URLObj>(url);
    return u ? static_cast<CFIndex>(u->path.size()) : 0;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    auto u = Lookup<URLObj>(url);
    if (!u || !buffer || maxBufLen <= static_cast<CFIndex>(u->path.size())) return false;
    std::memcpy(buffer, u->path.data(), u->path.size());
    buffer[u->path.size()] = 0;
    return true;
}

CFStringRef CFURLGetString(CFURLRef anURL)
{
    auto u = Lookup<URLObj>(anURL);
    if (!u) return 0;
    // The string is built on first use and then kept. The URL owns it, so the caller must not
    // release it and must retain it to keep it beyond the URL's life.
    if (!u->stringForm) {
        std::string s = "file://" + PercentEncode(u->path);
        if (u->isDirectory && u->path != "/") s += "/";
        u->stringForm = MakeStringUtf8(s);
    }
    return u->stringForm;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle)
{
    auto u = Lookup<URLObj>(anURL);
    if (!u || pathStyle != kCFURLPOSIXPathStyle) return 0;
    // Bytes that are not valid UTF-8 turn into replacement characters here. To get the exact name
    // back, use CFURLGetFileSystemRepresentation.
    return MakeStringUtf8(u->path);
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL)
{
    auto u = Lookup<URLObj>(anURL);
    return u && u->isDirectory;
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory)
{
    auto u = Lookup<URLObj>(url);
    if (!u || !Lookup<StringObj>(pathComponent)) return 0;
    std::string base = u->path == "/" ? "" : u->path;
    // The component may hold several names separated by slashes, and an empty one gives the base
    // path again, since MakeURL cleans the joined path.
    return MakeURL(base + "/" + StringUtf8(pathComponent), isDirectory);
}

Boolean CFURLResourceIsReachable(CFURLRef url, void*)
{
    auto u = Lookup<URLObj>(url);
    return u && PathExists(u->path);
}
