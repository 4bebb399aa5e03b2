#pragma once

// The program's one rename that never replaces, and its one way to replace a file's contents
// whole: every rename and replace-write of the program goes through these, so all of them
// share one fallback where a file system lacks RENAME_NOREPLACE and one policy for syncing.

#include <string>
#include <string_view>

namespace fw::fsys {

// How RenameNoReplace treats a `to` that is the very item `from` is (same device and inode).
enum class SameItem {
    Refused,   // EEXIST, as for any other item
    // The plain rename: a change of letter case on a file system that ignores case finds the
    // new name taken by the item itself, and nothing can be lost there. Where `to` is another
    // hard link of the item the kernel's rename does nothing; that answers EEXIST.
    Renamed,
};

// Renames `from` to `to` unless something is at `to` (a symbolic link counts and is never
// followed): 0 or errno, EEXIST for a taken name. Where the file system has no
// RENAME_NOREPLACE, an item other than a folder goes by a hard link and the removal of its
// old name, which refuses to replace as well; a folder is checked for, then renamed.
int RenameNoReplace(const std::string& from, const std::string& to, SameItem same = SameItem::Refused);
// The same with each side relative to an open folder (AT_FDCWD for a path).
int RenameNoReplaceAt(int fromDirFd, const std::string& from, int toDirFd, const std::string& to);

// A file being written to replace `target` whole: a temporary sibling until it is committed.
struct Replacement {
    int fd = -1;
    std::string temp;
    std::string target;
};

// Makes the temporary file beside `target` (created exclusively, never through a link) and
// gives it the mode and owner of the regular file now at `target` (the owner where it may be
// given), else `newMode` under the umask. A folder at `target` gives EISDIR. 0 or errno.
int OpenReplacement(const std::string& target, Replacement& r, unsigned newMode = 0666);
// Syncs the temporary file to disk, renames it over the target and syncs the folder. On any
// failure the temporary file is removed and the target left as it was: 0 or errno.
int CommitReplacement(Replacement& r);
// Removes the temporary file; the target stays as it was.
void AbandonReplacement(Replacement& r);

// The whole of `bytes` in place of the file at `path` (a symbolic link there is replaced, not
// followed), or, on failure, the old file untouched and no temporary file left: 0 or errno.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned newMode = 0666);

// The item a chain of symbolic links at `path` ends in (`path` itself where it is no link),
// for a write that is to update what a link leads to; it need not exist. ELOOP after 40
// links. 0 or errno.
int FollowLinks(const std::string& path, std::string& out);

// A new file at `path` holding `bytes`, synced to disk; EEXIST when the name is taken. On a
// failure after the file was made, it is removed again. 0 or errno.
int WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode = 0666);

}   // namespace fw::fsys
