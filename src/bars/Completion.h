#pragma once

// What the folder completion lists and keeps: the subfolders of a folder, read in one bulk
// read, and the names that begin with what was typed. Both run on plain data, so the
// listing can be made on a worker thread.

#include <string>
#include <vector>

namespace Completion {

// The names (raw bytes) of the folder's subfolders, in name order without regard to case:
// real folders and packages, not symbolic links; hidden ones (a dot name, the invisible
// flag, a whole line of the folder's ".hidden") only with showInvisibles. A folder that
// cannot be read gives no names.
std::vector<std::string> ListSubfolders(const std::string& folderPath, bool showInvisibles);

// Whether the name's first characters, as many as the prefix has, equal the prefix
// ignoring case. The empty prefix begins every name.
bool BeginsWith(const std::string& name, const std::string& prefix);

// What follows the prefix in a name that begins with it (BeginsWith): the characters the
// prefix did not match. "" when the name does not begin with the prefix.
std::string Rest(const std::string& name, const std::string& prefix);

// The names that begin with the prefix, in their order.
std::vector<std::string> Narrow(const std::vector<std::string>& names, const std::string& prefix);

}   // namespace Completion
