#include "platform/fw/fsys/Directory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace fw::fsys {

long ReadDirectoryChunk(int dirfd, EntryBuffer& buffer)
{
    for (;;) {
        long n = ::syscall(SYS_getdents64, dirfd, buffer.bytes, sizeof buffer.bytes);
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -errno : n;
    }
}

void PrepareForWriting(void* p, size_t bytes)
{
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;   // Linux 5.14; older kernels answer EINVAL
#endif
    static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

// The range in parts, readied in turn by whichever thread takes the next one.
struct PagesReadied::Job {
    static constexpr size_t kPart = size_t{256} << 10;

    Job(void* p, size_t bytes) : from(static_cast<unsigned char*>(p)), bytes(bytes), parts((bytes + kPart - 1) / kPart)
    {}

    // Readies parts until none is left to take; true when this call readied the last.
    void TakeParts()
    {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
            Ready(from + i * kPart, std::min(kPart, bytes - i * kPart));
            done.fetch_add(1, std::memory_order_release);
        }
    }

    // The system's part, then a touch of each page from this process: on the virtual machines
    // we run on, a process's first access to each page it was given costs about 10 us
    // whoever made the page. The touch adds nothing, so the bytes stay as they were.
    static void Ready(unsigned char* p, size_t bytes)
    {
        PrepareForWriting(p, bytes);
        static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<uintptr_t>(p), end = start + bytes;
        for (uintptr_t at = start; at < end; at = (at & ~(page - 1)) + page)
            std::atomic_ref<unsigned char>(*reinterpret_cast<unsigned char*>(at)).fetch_add(0);
    }

    unsigned char* const from;
    const size_t bytes, parts;
    std::atomic<size_t> next{0}, done{0};
};

namespace {

// A few threads ready the pages handed to them and wait for more until the process ends: a
// window's surface is not held up behind a large region readied before it.
class PagesAhead {
public:
    void Add(std::shared_ptr<PagesReadied::Job> job)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            jobs_.push_back(std::move(job));
            if (idle_ < jobs_.size() && threads_ < kMostThreads) {
                ++threads_;
                std::thread([this] { Serve(); }).detach();
            }
        }
        more_.notify_one();
    }

private:
    static constexpr size_t kMostThreads = 3;

    void Serve()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            ++idle_;
            more_.wait(lock, [this] { return !jobs_.empty(); });
            --idle_;
            std::shared_ptr<PagesReadied::Job> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job->TakeParts();
            job.reset();
            lock.lock();
        }
    }

    std::mutex m_;
    std::condition_variable more_;
    std::deque<std::shared_ptr<PagesReadied::Job>> jobs_;
    size_t threads_ = 0, idle_ = 0;
};

}   // namespace

PagesReadied PrepareForWritingAhead(void* p, size_t bytes)
{
    // Its threads may outlive every other static object: it lives on.
    static PagesAhead* const ahead = new PagesAhead;
    PagesReadied readied;
    if (bytes == 0) return readied;
    readied.job_ = std::make_shared<PagesReadied::Job>(p, bytes);
    ahead->Add(readied.job_);
    return readied;
}

void PagesReadied::Finish()
{
    if (!job_) return;
    // What the other thread has not begun is readied here: a caller never waits for that
    // thread to be given a processor, only for the part it is in.
    job_->TakeParts();
    while (job_->done.load(std::memory_order_acquire) < job_->parts) std::this_thread::yield();
    job_.reset();
}

int OpenDirectory(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int OpenDirectoryAt(int parentfd, const char* name)
{
    return ::openat(parentfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool ReadDirectoryFd(int dirfd, std::vector<DirEntry>& out)
{
    int err = ForEachEntry(dirfd, [&](const RawEntry& e) {
        out.push_back(DirEntry{std::string(e.name), e.ino, e.type});
    });
    if (err) errno = err;
    return err == 0;
}

bool ReadDirectory(const std::string& path, std::vector<DirEntry>& out)
{
    int fd = OpenDirectory(path);
    if (fd < 0) return false;
    bool ok = ReadDirectoryFd(fd, out);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}   // namespace fw::fsys
