#pragma once

// What the parts of FolderItem (FolderItem*.cpp, one per group of its members) share; no
// other file includes this.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Stat.h"

namespace fw {

struct FolderItem::ListingCache {
    uint64_t dev = 0, ino = 0, size = 0;
    uint32_t nlink = 0;
    int64_t mtimeSec = 0, ctimeSec = 0;
    uint32_t mtimeNsec = 0, ctimeNsec = 0;
    std::vector<std::string> names;

    bool Matches(const fsys::Stat& st) const
    {
        return st.dev == dev && st.ino == ino && st.size == size && st.nlink == nlink && st.mtimeSec == mtimeSec &&
               st.mtimeNsec == mtimeNsec && st.ctimeSec == ctimeSec && st.ctimeNsec == ctimeNsec;
    }
};

namespace folderitem {

// The path with every link followed, or "" when it cannot be followed to an existing item.
inline std::string RealPath(const std::string& path)
{
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) return {};
    std::string s(r);
    std::free(r);
    return s;
}

}   // namespace folderitem

}   // namespace fw
