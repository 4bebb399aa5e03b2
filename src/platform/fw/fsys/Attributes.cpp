#include "platform/fw/fsys/Attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

namespace fw::fsys {

std::optional<std::string> GetAttr(const std::string& path, const char* name)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t n = ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (n < 0) return std::nullopt;
        std::string v(static_cast<size_t>(n), '\0');
        ssize_t m = ::lgetxattr(path.c_str(), name, v.data(), v.size());
        if (m >= 0) {
            v.resize(static_cast<size_t>(m));
            return v;
        }
        if (errno != ERANGE) return std::nullopt;
    }
    errno = EIO;
    return std::nullopt;
}

int SetAttr(const std::string& path, const char* name, const std::string& value)
{
    return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

int RemoveAttr(const std::string& path, const char* name)
{
    if (::lremovexattr(path.c_str(), name) == 0) return 0;
    return errno == ENODATA ? 0 : errno;
}

std::string ReadFinderInfo(const std::string& path)
{
    std::string info(32, '\0');
    if (auto v = GetAttr(path, kFinderInfoAttr)) info.replace(0, std::min<size_t>(32, v->size()), v->substr(0, 32));
    return info;
}

int WriteFinderInfo(const std::string& path, const std::string& info)
{
    std::string v = info;
    v.resize(32, '\0');
    if (v == std::string(32, '\0')) {
        // An all-zero block is the same as none; remove it so "no attribute" stays the
        // common case, but still report a file system that cannot hold attributes.
        auto old = GetAttr(path, kFinderInfoAttr);
        if (!old) {
            if (errno == ENODATA) return 0;
            return errno;
        }
        return RemoveAttr(path, kFinderInfoAttr);
    }
    return SetAttr(path, kFinderInfoAttr, v);
}

}  // namespace fw::fsys
