/*
 * Works out per-user folder locations from environment variables, the password database and the
 * user-dirs.dirs file. Path helpers answer "" when nothing usable is found, and the folder
 * builders turn "" into nil, so a missing home passes through without special cases. Preferences,
 * application data and trash are created on demand; the other folders are returned only if they
 * already exist. Nothing is cached, so each call sees the current environment and disk.
 */
#include "platform/fw/files/StandardFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/fw/fsys/Fsys.h"

namespace fw::SpecialFolder {

namespace {

// A relative value counts as unset: HOME=work gives "", HOME=/home/u gives "/home/u".
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return (v && *v == '/') ? std::string(v) : std::string();
}

std::string HomePath()
{
    std::string h = Env("HOME");
    if (!h.empty()) return fsys::CleanPath(h);
    // Without a usable HOME, the password entry of the real user id decides.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return fsys::CleanPath(pw->pw_dir);
    return {};
}

std::string ConfigHome()
{
    std::string c = Env("XDG_CONFIG_HOME");
    if (!c.empty()) return fsys::CleanPath(c);
    std::string h = HomePath();
    return h.empty() ? std::string() : h + "/.config";
}

std::string DataHome()
{
    std::string d = Env("XDG_DATA_HOME");
    if (!d.empty()) return fsys::CleanPath(d);
    std::string h = HomePath();
    return h.empty() ? std::string() : h + "/.local/share";
}

Ref<FolderItem> ExistingFolder(const std::string& path)
{
    if (path.empty() || !fsys::StatPath(path, true).IsDir()) return nullptr;
    return New<FolderItem>(path);
}

// Makes the folder and its missing ancestors, private to the user.
Ref<FolderItem> MadeFolder(const std::string& path)
{
    // Stops here so that an unknown home never leads to a mkdir.
    if (path.empty()) return nullptr;
    std::string p;
    size_t i = 1;
    // Each pass handles one longer prefix: for "/a/b", i=1 gives "/a", then i=3 gives "/a/b", and
    // i=5 ends the loop. Starting at 1 skips the root.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        p = path.substr(0, j);
        if (!fsys::StatPath(p, true).ok) ::mkdir(p.c_str(), 0700);
        i = j + 1;
    }
    // mkdir results are not checked above; this final look at the disk decides between a folder
    // and nil.
    return ExistingFolder(path);
}

// XDG_<KEY>_DIR from user-dirs.dirs, or "" when it is not set there.
std::string UserDir(const std::string& key)
{
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = "XDG_" + key + "_DIR=";
    while (std::getline(in, line)) {
        // The key must start the line, so commented-out entries don't match. The first match
        // settles the answer, even when its value is rejected.
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string v = line.substr(prefix.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) out += v[++i];
            else out += v[i];
        }
        // With home /home/u, "$HOME/Desk" becomes "/home/u/Desk".
        if (out.compare(0, 5, "$HOME") == 0) out = HomePath() + out.substr(5);
        if (out.empty() || out[0] != '/') return {};
        return fsys::CleanPath(out);
    }
    return {};
}

}   // namespace

Ref<FolderItem> UserHome() { return ExistingFolder(HomePath()); }

std::string UserHomePath() { return HomePath(); }

Ref<FolderItem> Desktop()
{
    std::string d = UserDir("DESKTOP");
    // The default applies only when no path is configured; a configured folder that is missing
    // gives nil.
    if (d.empty() && !HomePath().empty()) d = HomePath() + "/Desktop";
    return ExistingFolder(d);
}

Ref<FolderItem> Documents()
{
    std::string d = UserDir("DOCUMENTS");
    if (d.empty() && !HomePath().empty()) d = HomePath() + "/Documents";
    return ExistingFolder(d);
}

Ref<FolderItem> Preferences() { return MadeFolder(ConfigHome()); }

Ref<FolderItem> ApplicationData() { return MadeFolder(DataHome()); }

Ref<FolderItem> Trash()
{
    std::string d = DataHome();
    if (d.empty()) return nullptr;
    // The trash layout pairs files with info, so both folders are made together.
    MadeFolder(d + "/Trash/info");
    return MadeFolder(d + "/Trash/files");
}

bool IsTrash(const FolderItem& item)
{
    const std::string d = DataHome();
    return !d.empty() && item.NativePath() == d + "/Trash/files";
}

Ref<FolderItem> Applications() { return ExistingFolder("/usr/share/applications"); }

Ref<FolderItem> Temporary()
{
    std::string t = Env("TMPDIR");
    if (t.empty() || !fsys::StatPath(t, true).IsDir()) t = "/tmp";
    return ExistingFolder(fsys::CleanPath(t));
}

}   // namespace fw::SpecialFolder
