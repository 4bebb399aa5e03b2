#pragma once

// The older spelling of testfs::TempDir and its writing helpers, for the suites not yet moved
// over to support/FileFixture.h. New tests use testfs directly.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/EventWait.h"
#include "support/FileFixture.h"

namespace fstest {

class TempDir : public testfs::TempDir {
public:
    const std::string& Path() const { return path(); }
};

// Unlike testfs::WriteFile and testfs::MakeDir these two ignore failure, as they always did.
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    (void)n;
    ::close(fd);
}

inline void MakeDir(const std::string& path) { ::mkdir(path.c_str(), 0755); }

using testfs::LStat;

using testsupport::RunEventsFor;
using testsupport::WaitUntil;

}  // namespace fstest
