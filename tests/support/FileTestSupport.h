#pragma once

// Small fixtures for the file-system tests: a temporary folder that removes itself,
// file writing by raw byte paths, and an event-loop wait that never sleeps.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "support/EventWait.h"

namespace fstest {

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/trovex-fs-XXXXXX";
        char* p = ::mkdtemp(tmpl);
        path_ = p ? p : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    fw::Ref<fw::FolderItem> Item(const std::string& name = "") const
    {
        return fw::FolderItem::FromPath(name.empty() ? path_ : path_ + "/" + name);
    }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    (void)n;
    ::close(fd);
}

inline void MakeDir(const std::string& path) { ::mkdir(path.c_str(), 0755); }

inline struct stat LStat(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

using testsupport::RunEventsFor;
using testsupport::WaitUntil;

}  // namespace fstest
