/*
 * Decides whether an installed application claims a document. The document's name and first bytes
 * give its MIME types; the mimeapps.list files and the applications folders then give the desktop
 * ids that claim one of those types. Ids that a list removes are dropped, and the first remaining
 * one with a usable entry settles the answer. Nothing is kept between calls: the files are read
 * again each time, so a newly installed application is noticed.
 */
#include "platform/fw/files/DesktopApplications.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

#include "platform/fw/fsys/Fsys.h"

namespace fw {

namespace {

// An unset or empty variable gives the fallback. Parts that are empty or not absolute are dropped:
// "/a::b:/c" gives "/a" and "/c".
std::vector<std::string> SplitList(const char* value, const char* fallback)
{
    std::string text = value && *value ? value : fallback;
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ':');)
        if (!part.empty() && part[0] == '/') out.push_back(part);
    return out;
}

// A variable that holds no absolute path is ignored in favour of the folder under HOME. Without
// HOME the result is empty, and the callers then leave that folder out.
std::string HomeBased(const char* variable, const char* underHome)
{
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + underHome : std::string();
}

// The applications folders, most important first.
std::vector<std::string> ApplicationFolders()
{
    std::vector<std::string> out;
    if (std::string d = HomeBased("XDG_DATA_HOME", "/.local/share"); !d.empty()) out.push_back(d + "/applications");
    for (const std::string& d : SplitList(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        out.push_back(d + "/applications");
    return out;
}

// Where mimeapps.list files are, most important first.
std::vector<std::string> AssociationFolders()
{
    std::vector<std::string> out;
    if (std::string d = HomeBased("XDG_CONFIG_HOME", "/.config"); !d.empty()) out.push_back(d);
    for (const std::string& d : SplitList(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg")) out.push_back(d);
    for (const std::string& d : ApplicationFolders()) out.push_back(d);
    return out;
}

std::string ReadSmallFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    std::string text;
    char buf[8192];
    // The size is tested before each append, so reading stops once the text holds 1 MiB and a
    // longer file is cut. A read error ends the loop too, keeping what came before it.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < (1u << 20);) text.append(buf, size_t(n));
    ::close(fd);
    return text;
}

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Calls `entry(group, key, values)` for every "key=a;b;" line of a key file.
template <typename F>
void ReadKeyFile(const std::string& text, F entry)
{
    // Lines before the first header carry an empty group, and lines without "=" are skipped. Empty
    // values are dropped, so "k=a;;b;" gives "a" and "b", and "k=" gives an empty list; callers
    // must test for that before taking v[0].
    std::stringstream in(text);
    std::string group;
    for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::vector<std::string> values;
        // Only the first "=" divides the line, so a value may contain more of them.
        std::stringstream list(line.substr(eq + 1));
        for (std::string v; std::getline(list, v, ';');)
            if (!Trim(v).empty()) values.push_back(Trim(v));
        entry(group, Trim(line.substr(0, eq)), values);
    }
}

// The path of an installed, usable entry with this desktop file id, or "".
std::string FindEntry(const std::string& id, const std::vector<std::string>& folders)
{
    // The id becomes part of a path; without slashes or ".." the joined path stays under the
    // folder.
    if (id.find('/') != std::string::npos || id.find("..") != std::string::npos) return {};
    for (const std::string& folder : folders) {
        // An id "a-b.desktop" may also stand for "a/b.desktop".
        std::vector<std::string> candidates{folder + "/" + id};
        // One dash at a time is replaced, each in a fresh copy of the id: "a-b-c.desktop" gives
        // "a/b-c.desktop" and "a-b/c.desktop".
        for (size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
            std::string nested = id;
            nested[dash] = '/';
            candidates.push_back(folder + "/" + nested);
        }
        // The first regular file found wins, and whether it is usable is judged only afterwards.
        // An entry marked Hidden in the user's folder therefore masks one with the same id in a
        // system folder.
        for (const std::string& path : candidates)
            if (fsys::StatPath(path, true).IsReg()) return path;
    }
    return {};
}

bool UsableEntry(const std::string& path)
{
    bool hidden = false, exec = false;
    ReadKeyFile(ReadSmallFile(path),
                [&](const std::string& group, const std::string& key, const std::vector<std::string>& v) {
                    if (group != "Desktop Entry") return;
                    if (key == "Hidden" && !v.empty() && v[0] == "true") hidden = true;
                    if (key == "Exec" && !v.empty()) exec = true;
                });
    // An Exec value is enough here; whether the program it names exists is not looked at.
    return exec && !hidden;
}

// Every .desktop entry under `folder` whose MimeType names one of `types`, by desktop id.
void EntriesClaiming(const std::string& folder, const std::string& prefix, const std::set<std::string>& types,
                     std::set<std::string>& ids, int depth)
{
    // Depth 0 is the applications folder itself, so entries are found down to four levels below
    // it.
    if (depth > 4) return;
    std::vector<fsys::DirEntry> entries;
    if (!fsys::ReadDirectory(folder, entries)) return;
    for (const fsys::DirEntry& e : entries) {
        const std::string path = folder + "/" + e.name;
        // Some file systems give no type with the directory entry, and only then is a stat needed.
        // A link to a folder is not entered.
        const bool isDir = e.type == DT_DIR || (e.type == DT_UNKNOWN && fsys::StatPath(path, false).IsDir());
        if (isDir) {
            // The folders' names become part of the id, joined by dashes: "kde/foo.desktop" is
            // collected as "kde-foo.desktop", which FindEntry can turn back into the path.
            EntriesClaiming(path, prefix + e.name + "-", types, ids, depth + 1);
            continue;
        }
        const std::string& name = e.name;
        // The length test comes first because size() - 8 would wrap round for a shorter name.
        if (name.size() < 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) continue;
        ReadKeyFile(ReadSmallFile(path),
                    [&](const std::string& group, const std::string& key, const std::vector<std::string>& v) {
                        if (group != "Desktop Entry" || key != "MimeType") return;
                        for (const std::string& t : v)
                            if (types.count(t)) ids.insert(prefix + name);
                    });
    }
}

// The document's type and the types it inherits from; empty when the type database knows
// nothing of it.
std::set<std::string> TypesOf(const std::string& path)
{
    QByteArray head;
    // The flags keep a FIFO from blocking the open and a terminal from becoming the controlling
    // one. If the file cannot be read, head stays empty and the name alone gives the type.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) head = QByteArray(buf, static_cast<qsizetype>(n));
        ::close(fd);
    }
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(QString::fromUtf8(name), head);
    std::set<std::string> types;
    if (!type.isValid()) return types;
    types.insert(type.name().toStdString());
    // Association files may list a type under one of its other names, so the aliases count as
    // well.
    for (const QString& t : type.aliases()) types.insert(t.toStdString());
    // Every type inherits "application/octet-stream": an application that claims it (a hex
    // viewer) is not one that the desktop's opener picks for a typed document.
    for (const QString& t : type.allAncestors())
        if (t != QLatin1String("application/octet-stream")) types.insert(t.toStdString());
    return types;
}

}   // namespace

bool HasApplicationFor(const std::string& documentPath)
{
    const std::set<std::string> types = TypesOf(documentPath);
    // Without a type to go by the desktop's opener is left to decide.
    if (types.empty()) return true;
    const std::vector<std::string> folders = ApplicationFolders();

    // Both sets are filled from all the folders before they are compared, so a removal holds
    // whichever list it stands in, and the order of the folders does not matter here.
    std::set<std::string> removed, claimed;
    for (const std::string& folder : AssociationFolders()) {
        ReadKeyFile(ReadSmallFile(folder + "/mimeapps.list"),
                    [&](const std::string& group, const std::string& key, const std::vector<std::string>& v) {
                        if (!types.count(key)) return;
                        if (group == "Removed Associations") removed.insert(v.begin(), v.end());
                        else if (group == "Default Applications" || group == "Added Associations")
                            claimed.insert(v.begin(), v.end());
                    });
    }
    for (const std::string& folder : folders) {
        const std::string cache = ReadSmallFile(folder + "/mimeinfo.cache");
        // A cache stands for its whole folder. Only when it is missing or empty are the entries
        // themselves read, which means opening every .desktop file there.
        if (!cache.empty()) {
            ReadKeyFile(cache,
                        [&](const std::string& group, const std::string& key, const std::vector<std::string>& v) {
                            if (group == "MIME Cache" && types.count(key)) claimed.insert(v.begin(), v.end());
                        });
        } else {
            EntriesClaiming(folder, "", types, claimed, 0);
        }
    }
    for (const std::string& id : claimed) {
        if (removed.count(id)) continue;
        // A list or cache may still name an application that is gone; its id finds no entry and
        // the search goes on.
        const std::string entry = FindEntry(id, folders);
        if (!entry.empty() && UsableEntry(entry)) return true;
    }
    return false;
}

}   // namespace fw
