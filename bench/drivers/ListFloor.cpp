// The floor a folder listing is measured against: a plain loop with no Qt and none of our
// libraries, so its process starts as lightly as a command-line tool. It reads every name of
// the folder with getdents64, then makes the calls a listing must make for each entry
// (statx, and with `probe` one listxattrat) on `threads` threads that take 64 entries at a
// time. Prints the wall-clock and the CPU seconds (all threads) of the listing, and fails
// when it did not see `expected` entries.
//
//     bench_list_floor <threads> <probe 0|1> <folder> <expected>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DriverClock.h"

namespace {

constexpr long kListxattrat = 465;
constexpr size_t kSlice = 64;

struct Work {
    int fd = -1;
    bool probe = false;
    std::vector<const char*> names;
    std::atomic<size_t> next{0};
    std::atomic<long> seen{0};
};

void* Fill(void* arg)
{
    Work& w = *static_cast<Work*>(arg);
    long seen = 0;
    char attrs[2048];
    for (size_t from; (from = w.next.fetch_add(kSlice)) < w.names.size();) {
        const size_t to = from + kSlice < w.names.size() ? from + kSlice : w.names.size();
        for (size_t i = from; i < to; ++i) {
            struct statx sx;
            if (::statx(w.fd, w.names[i], AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) continue;
            ++seen;
            if (w.probe) (void)::syscall(kListxattrat, w.fd, w.names[i], AT_SYMLINK_NOFOLLOW, attrs, sizeof attrs);
        }
    }
    w.seen += seen;
    return nullptr;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <threads> <probe 0|1> <folder> <expected>\n", argv[0]);
        return 2;
    }
    const int threads = std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 1;
    Work w;
    w.probe = std::atoi(argv[2]) != 0;
    const long expected = std::atol(argv[4]);
    alignas(8) static char buf[64 * 1024];
    std::vector<char> names;   // every name, each ended by a 0
    const double t0 = Now(), c0 = CpuNow();
    w.fd = ::open(argv[3], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (w.fd < 0) return 1;
    names.reserve(static_cast<size_t>(expected) * 24);
    std::vector<size_t> at;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, w.fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            auto* d = reinterpret_cast<struct dirent64*>(buf + off);
            off += d->d_reclen;
            if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0))) continue;
            at.push_back(names.size());
            names.insert(names.end(), d->d_name, d->d_name + std::strlen(d->d_name) + 1);
        }
    }
    for (size_t a : at) w.names.push_back(names.data() + a);
    std::vector<pthread_t> helpers(static_cast<size_t>(threads - 1));
    for (pthread_t& h : helpers) ::pthread_create(&h, nullptr, Fill, &w);
    Fill(&w);
    for (pthread_t& h : helpers) ::pthread_join(h, nullptr);
    ::close(w.fd);
    const double wall = Now() - t0, cpu = CpuNow() - c0;
    std::printf("%.9f %.9f\n", wall, cpu);
    return w.seen == expected ? 0 : 1;
}
