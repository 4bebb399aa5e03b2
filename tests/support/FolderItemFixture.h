#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A scratch folder under $TMPDIR (or /tmp), removed with everything in it afterwards.
// Paths are raw bytes; nothing here goes through QString.
class TempTree {
public:
    TempTree()
    {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/trovex-fs-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) root_ = buf.data();
    }
    ~TempTree()
    {
        if (!root_.empty()) RemoveAll(root_);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

    void File(const std::string& rel, const std::string& content = "") const
    {
        int fd = ::open(Path(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << rel;
        ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::close(fd);
    }
    void Dir(const std::string& rel) const { ASSERT_EQ(::mkdir(Path(rel).c_str(), 0755), 0) << rel; }
    void Link(const std::string& target, const std::string& rel) const
    {
        ASSERT_EQ(::symlink(target.c_str(), Path(rel).c_str()), 0) << rel;
    }
    void Fifo(const std::string& rel) const { ASSERT_EQ(::mkfifo(Path(rel).c_str(), 0644), 0) << rel; }

    std::string Read(const std::string& rel) const
    {
        std::string out;
        int fd = ::open(Path(rel).c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return "<missing>";
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        ::close(fd);
        return out;
    }
    bool Exists(const std::string& rel) const
    {
        struct stat st;
        return ::lstat(Path(rel).c_str(), &st) == 0;
    }

    static void RemoveAll(const std::string& path)
    {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            ::chmod(path.c_str(), 0755);
            if (DIR* d = ::opendir(path.c_str())) {
                std::vector<std::string> names;
                while (dirent* e = ::readdir(d)) {
                    std::string n = e->d_name;
                    if (n != "." && n != "..") names.push_back(n);
                }
                ::closedir(d);
                for (const auto& n : names) RemoveAll(path + "/" + n);
            }
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }

private:
    std::string root_;
};

// Runs `body` in a child process with a private mount namespace and a file system of
// `fsType` mounted at `mountPoint` (ramfs: one without extended attributes). Returns the child's exit
// code, or -1 when this machine cannot do it (not root, no namespaces, no ramfs): the
// caller skips then.
inline int RunWithMount(const char* fsType, const std::string& mountPoint, const std::function<int()>& body,
                        const char* options = nullptr)
{
    if (::geteuid() != 0) return -1;
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) ::_exit(200);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(200);
        if (::mount(fsType, mountPoint.c_str(), fsType, 0, options) != 0) ::_exit(200);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 200) return -1;
    return WEXITSTATUS(status);
}

inline int RunOnRamfs(const std::string& mountPoint, const std::function<int()>& body)
{
    return RunWithMount("ramfs", mountPoint, body);
}
