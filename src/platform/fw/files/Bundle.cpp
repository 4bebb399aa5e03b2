/*
 * Finds the program's own file through /proc/self/exe and derives the bundle's folders from it.
 * The real folder is worked out once and then kept, while a test override is looked at on each
 * call.
 */
#include "platform/fw/files/Bundle.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fw {

std::string ExecutablePath()
{
    std::string buf(4096, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink does not say when it cuts a path short, so a result that fills the buffer is
        // read again into one twice the size.
        if (size_t(n) < buf.size()) {
            buf.resize(size_t(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

namespace {

std::string& Override()
{
    static std::string path;
    return path;
}

std::string ExecutableDirectory()
{
    const std::string buf = ExecutablePath();
    if (buf.empty()) return ".";
    auto slash = buf.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : buf.substr(0, slash);
}

std::string Canonical(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    // For a path that does not exist, ".." is resolved in the text alone: "/opt/bin/../share"
    // becomes "/opt/share".
    if (!real) return std::filesystem::path(path).lexically_normal().string();
    std::string out(real);
    free(real);
    return out;
}

}   // namespace

std::string BundleContentsPath()
{
    if (!Override().empty()) return Override();
    static const std::string contents = Canonical(ExecutableDirectory() + "/../share/trovex/Contents");
    return contents;
}

std::string BundleResourcesPath() { return BundleContentsPath() + "/Resources"; }

void SetBundleContentsPathForTesting(const std::string& contentsPath) { Override() = contentsPath; }

}   // namespace fw
