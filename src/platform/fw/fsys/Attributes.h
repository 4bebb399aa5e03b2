#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fw::fsys {

inline constexpr const char* kFinderInfoAttr = "user.com.apple.FinderInfo";
inline constexpr const char* kResourceForkAttr = "user.com.apple.ResourceFork";
inline constexpr const char* kCommentAttr = "user.xdg.comment";
// The attribute's value of the item itself (links not followed); nullopt with errno set
// when it is missing (ENODATA) or cannot be read.
std::optional<std::string> GetAttr(const std::string& path, const char* name);
int SetAttr(const std::string& path, const char* name, const std::string& value);   // 0 or errno
int RemoveAttr(const std::string& path, const char* name);                          // 0 or errno

// The attribute names of the entry `name` in the folder open at `dirfd` (links not followed),
// as listxattr gives them; -1 with errno set on failure. Newer kernels answer relative to the
// folder; older ones (or a system-call filter) get the path form on `path`, the same entry.
long ListAttrNamesAt(int dirfd, const char* name, const std::string& path, char* buf, size_t size);
// The size of attribute `attr` of that entry; -1 with errno set when it has none or on failure.
// The path form is made from `folderPath` (the folder `dirfd` is open on) only when needed, so a
// walk asking for each file builds no path.
long AttrSizeAt(int dirfd, const char* name, const std::string& folderPath, const char* attr);

// The 32-byte FinderInfo block (zeros when there is none).
std::string ReadFinderInfo(const std::string& path);
int WriteFinderInfo(const std::string& path, const std::string& info);   // 0 or errno
inline constexpr uint16_t kFinderFlagInvisible = 0x4000;
inline constexpr uint16_t kFinderFlagAlias = 0x8000;
// The extended Finder flags word stands at bytes 24-25 of the block; this bit hides the
// name's extension in the Finder's own display.
inline constexpr size_t kExtendedFlagsOffset = 24;
inline constexpr uint16_t kExtendedFlagHiddenExtension = 0x0010;

}   // namespace fw::fsys
