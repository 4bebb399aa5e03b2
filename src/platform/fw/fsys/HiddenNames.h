#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fw::fsys {

// The lines of `folder`/.hidden; read only from a regular file, without following a link
// or blocking on a FIFO, at most `limit` bytes.
std::vector<std::string> ReadHiddenList(const std::string& folder, size_t limit = 1 << 20);
bool IsListedHidden(const std::string& folder, const std::string& name);
// Adds or removes the whole line `name` in `folder`/.hidden, replacing the file atomically.
int SetListedHidden(const std::string& folder, const std::string& name, bool hidden);   // 0 or errno
// The same for many names with one replace of the file, which keeps the replaced file's mode
// and, where the user may give it, its owner; nothing is written when no line changes. A name
// with a line end cannot be listed: hiding one answers EINVAL once the others are written.
int SetListedHidden(const std::string& folder, const std::vector<std::string>& names, bool hidden);
// Sets or clears the invisible bit of the item's FinderInfo (a link's is never asked); 0 or errno.
int SetInvisibleFlag(const std::string& path, bool invisible);
bool IsInvisible(const std::string& path);   // "." name, FinderInfo flag or .hidden line

}   // namespace fw::fsys
