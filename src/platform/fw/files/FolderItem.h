#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/fsys/Errors.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/values/Ref.h"

namespace fw {

class Date;
class TextInputStream;
class TextOutputStream;
class BinaryStream;
class ResourceFork;
class Picture;

// Path modes of GetFolderItem / GetTrueFolderItem.
enum PathMode : int32_t {
    PathTypeAbsolute = 0,   // "Volume:folder:file" (save information is accepted too)
    PathTypeShell = 1,      // POSIX path, optionally with shell escapes
    PathTypeURL = 2,        // file:// URL
    PathTypeNative = 3,     // POSIX path taken literally
};

// A file, folder or volume named by its raw POSIX path bytes. It may name an item that
// does not exist yet. The path is never decoded: a name that is not valid UTF-8 still
// opens, renames and deletes the right file.
class FolderItem : public std::enable_shared_from_this<FolderItem> {
public:
    // `posixPath` is made absolute (against the working folder) and cleaned of "//", "/./"
    // and a trailing "/"; ".." is kept literally because it cannot be removed without
    // following links.
    explicit FolderItem(const std::string& posixPath);
    FolderItem(const FolderItem& other);
    ~FolderItem();

    static Ref<FolderItem> FromPath(const std::string& posixPath);

    // --- paths ---------------------------------------------------------------
    const std::string& NativePath() const { return path_; }   // raw bytes
    const std::string& POSIXPath() const { return path_; }
    std::string ShellPath() const;      // POSIX path, shell special characters escaped by "\"
    std::string AbsolutePath() const;   // "Volume:folder:name", folders end in ":"
    std::string URLPath() const;        // file:///... percent-encoded, folders end in "/"

    // --- names -----------------------------------------------------------------
    std::string Name() const;                // raw bytes of the last component; "/" for the root
    void Name(const std::string& newName);   // renames in place; never overwrites (LastErrorCode)
    std::string DisplayName() const;         // UTF-8 for showing (invalid bytes replaced)
    std::string Extension() const;           // after the last ".", or empty

    // --- kind and state ----------------------------------------------------------
    bool Exists() const;      // the item itself (a dangling symlink exists)
    bool Directory() const;   // a real folder or volume root; False for a symlink
    bool Alias() const;       // a symbolic link
    bool IsVolume() const;    // "/" or a mount point
    bool Visible() const;
    void Visible(bool visible);
    bool Locked() const;
    void Locked(bool locked);
    bool IsReadable() const;
    bool IsWriteable() const;

    // --- identity -----------------------------------------------------------------
    Ref<FolderItem> Parent() const;   // nil for a volume's root
    int32_t MacVRefNum() const;       // same number, same volume (st_dev); 0 when missing
    int64_t MacDirID() const;         // the holding folder's id; 1 for a volume's root
    int64_t NodeID() const;           // this item's id; 2 for a volume's root
    uint64_t DeviceNumber() const;    // st_dev of the item (not followed), 0 when missing
    uint64_t InodeNumber() const;     // st_ino of the item (not followed), 0 when missing

    // --- Finder information (FinderInfo extended attribute) -----------------------------
    std::string MacType() const;   // "fold" for folders, "" when unset
    void MacType(const std::string& code);
    std::string MacCreator() const;
    void MacCreator(const std::string& code);
    int32_t FinderFlags() const;             // big-endian flags word of the FinderInfo block
    int32_t SetFinderFlags(int32_t flags);   // 0 or an error code (also in LastErrorCode)
    // Whether the Finder shows the name's extension (a flag of the FinderInfo block, True when
    // unset); this program shows names in full either way. The setter sets LastErrorCode.
    bool ExtensionVisible() const;
    void ExtensionVisible(bool visible);
    std::string Comment() const;   // user.xdg.comment
    int32_t SetComment(const std::string& text);

    // --- folder contents ----------------------------------------------------------
    Ref<FolderItem> Child(const std::string& name) const;       // symlinks resolved
    Ref<FolderItem> TrueChild(const std::string& name) const;   // symlinks kept
    int32_t Count() const;                                      // entries, "." and ".." excluded
    Ref<FolderItem> Item(int32_t index) const;                  // 1-based, symlinks resolved
    Ref<FolderItem> TrueItem(int32_t index) const;              // 1-based, symlinks kept
    std::vector<std::string> EntryNames() const;                // directory order

    // --- dates and sizes ------------------------------------------------------------
    Ref<Date> CreationDate() const;          // nil where the file system keeps no birth time
    void CreationDate(const Ref<Date>& d);   // not possible on Linux: LastErrorCode kNotSupported
    Ref<Date> ModificationDate() const;
    void ModificationDate(const Ref<Date>& d);
    double CreationSeconds() const;   // seconds since 1904-01-01 00:00 UTC, 0 when unknown
    double ModificationSeconds() const;
    int64_t Length() const;           // data size in bytes (0 for folders)
    int64_t PhysicalLength() const;   // st_blocks * 512
    int64_t ResourceForkLength() const;

    // --- changes ------------------------------------------------------------------
    void CopyFileTo(const Ref<FolderItem>& destination);   // into a folder, or onto a new name
    void MoveFileTo(const Ref<FolderItem>& destination);   // one volume; this item follows the move
    void CreateAsFolder();
    void Delete();   // a file, link or empty folder
    void Launch(const std::string& arguments = "", bool activate = true);
    int32_t LastErrorCode() const { return lastError_; }

    // --- persistence ----------------------------------------------------------------
    // Opaque bytes that find the item again (rename in place included).
    std::string GetSaveInfo(const Ref<FolderItem>& relativeTo = nullptr, int32_t mode = 0) const;
    Ref<FolderItem> GetRelative(const std::string& saveInfo) const;

    // --- streams and forks -----------------------------------------------------------
    Ref<TextInputStream> OpenAsTextFile();
    Ref<TextOutputStream> CreateTextFile();   // replaces an existing file
    // A new, empty text file that never replaces: any existing entry of the name (a dangling
    // link too) gives nil with LastErrorCode kDuplicateName.
    Ref<TextOutputStream> CreateTextFileExclusive();
    Ref<TextOutputStream> AppendToTextFile();
    Ref<BinaryStream> OpenAsBinaryFile(bool readWrite = false);
    Ref<BinaryStream> CreateBinaryFile(const std::string& fileType = "");   // replaces
    Ref<ResourceFork> CreateResourceFork(const std::string& fileType = "");
    Ref<ResourceFork> OpenResourceFork();
    // The file's picture, decoded on a worker while the calling thread waits; with side > 0
    // fitted into a side x side square. nil for anything but a readable regular image file
    // (a FIFO or device named like an image is never read) and for pictures too large.
    // Defined in gui/Picture.cpp, beside the decoding.
    Ref<Picture> OpenAsPicture(int32_t side = 0) const;

    // Sets LastErrorCode; for the streams and forks that report through their item.
    void SetLastErrorCode(int32_t code) const { lastError_ = code; }

private:
    Ref<FolderItem> Resolved() const;   // this item with symlinks followed, or nil when dangling
    void Rebind(const std::string& newPath) const;

    mutable std::string path_;
    mutable int32_t lastError_ = 0;
    struct ListingCache;
    mutable std::unique_ptr<ListingCache> listing_;
};

// The record that save information holds (the item's path and identity, its folder's
// identity); False for bytes that are no save information.
bool ParseSaveInfo(const std::string& saveInfo, fsys::ItemRecord& out);
// Save information naming the path alone, as a missing item's is: it finds whatever is at that
// path. Reads nothing.
std::string SaveInfoOfPath(const std::string& path);

// Path, save information or URL to an item; symlinks in the last component resolved.
Ref<FolderItem> GetFolderItem(const std::string& pathOrSaveInfo, int32_t pathMode = PathTypeAbsolute);
// The same without resolving a symlink at the end.
Ref<FolderItem> GetTrueFolderItem(const std::string& pathOrSaveInfo, int32_t pathMode = PathTypeAbsolute);

// Starts a program from an argument vector (argv[0] is the program); 0 or an error code.
// Launch uses it for the desktop opener and for executables; tests swap it to record.
using LaunchHandler = std::function<int32_t(const std::vector<std::string>& argv)>;
void SetLaunchHandler(LaunchHandler handler);               // an empty handler restores the real one
int32_t LaunchArgv(const std::vector<std::string>& argv);   // through the handler

// Mounted volumes: "/" first, then the real mounts in mount order (index from 0).
int32_t VolumeCount();
Ref<FolderItem> Volume(int32_t index);

}   // namespace fw
