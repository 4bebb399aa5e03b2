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
bool IsInvisible(const std::string& path);   // "." name, FinderInfo flag or .hidden line

}  // namespace fw::fsys
