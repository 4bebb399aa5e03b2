#include "info/batch/BatchChange.h"

#include <sys/stat.h>

#include <cerrno>

#include <QChar>

#include <utility>

#include "fs/FileCommands.h"
#include "platform/finder/Operation.h"
#include "platform/fw/files/FolderItemRename.h"
#include "platform/fw/fsys/Errors.h"
#include "platform/fw/fsys/HiddenNames.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace {

// The code point of the UTF-8 sequence at `i` and its length; False (length 1) for a byte
// that starts no valid sequence, so a name that is not UTF-8 is walked byte by byte there.
bool DecodeAt(const std::string& s, size_t i, char32_t& cp, size_t& len)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    len = 1;
    const unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return true;
    }
    size_t n = 0;
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    len = n;
    return true;
}

char32_t Fold(char32_t cp) { return QChar::toCaseFolded(cp); }

// The length in bytes of a match of `find` (valid UTF-8) at `at`, ignoring case; 0 for none.
size_t MatchAt(const std::string& name, size_t at, const std::string& find)
{
    size_t i = at, j = 0;
    while (j < find.size()) {
        if (i >= name.size()) return 0;
        char32_t a = 0, b = 0;
        size_t la = 0, lb = 0;
        const bool okA = DecodeAt(name, i, a, la);
        const bool okB = DecodeAt(find, j, b, lb);
        if (okA && okB) {
            if (Fold(a) != Fold(b)) return 0;
        } else if (okA || okB || name[i] != find[j]) {
            return 0;
        }
        i += la;
        j += lb;
    }
    return i - at;
}

std::string ReplaceMatches(const std::string& name, const std::string& find, const std::string& with, bool all)
{
    std::string out;
    size_t i = 0;
    bool replaced = false;
    while (i < name.size()) {
        if (!(replaced && !all)) {
            if (const size_t n = MatchAt(name, i, find)) {
                out += with;
                i += n;
                replaced = true;
                continue;
            }
        }
        char32_t cp = 0;
        size_t len = 0;
        DecodeAt(name, i, cp, len);
        out.append(name, i, len);
        i += len;
    }
    return out;
}

bool IsFourByteCode(const std::string& code) { return code.size() <= 4; }

}   // namespace

BatchChange::BatchChange(Options options) : options_(std::move(options)) {}

std::string BatchChange::NewName(const std::string& name, const std::string& find, const std::string& replacement,
                                 int32_t nameOp)
{
    if (find.empty()) return name;
    switch (nameOp) {
    case kReplaceFirst:
        return ReplaceMatches(name, find, replacement, false);
    case kReplaceAll:
        return ReplaceMatches(name, find, replacement, true);
    case kAppend:
        return name + find;
    case kPrepend:
        return find + name;
    case kRemoveFirst:
        return ReplaceMatches(name, find, {}, false);
    case kRemoveAll:
        return ReplaceMatches(name, find, {}, true);
    default:
        return name;
    }
}

void BatchChange::TakeSnapshot(const std::vector<BrowserHost::PaneItem>& items)
{
    entries_.clear();
    for (const BrowserHost::PaneItem& item : items) {
        if (!item.file) continue;
        if (options_.scope == kSelectedOnly && !item.selected) continue;
        Entry e;
        // A file object of our own: the pane's objects keep naming what the pane lists.
        e.file = fw::FolderItem::FromPath(item.file->NativePath());
        e.device = item.device;
        e.inode = item.inode;
        if (e.device == 0 && e.inode == 0) {
            e.device = e.file->DeviceNumber();
            e.inode = e.file->InodeNumber();
        }
        e.selected = item.selected;
        entries_.push_back(std::move(e));
    }
}

void BatchChange::Run()
{
    failures_.clear();
    left_ = 0;
    hiddenLists_.clear();
    finder::Operation op;
    const fw::Ref<fw::Cursor> before = fw::AppExists() ? fw::App().MouseCursor() : nullptr;
    if (fw::AppExists()) fw::App().MouseCursor = fw::Cursors::Wait();
    // The folders' lists are written and the cursor comes back however the run ends.
    const auto finish = [&] {
        WriteHiddenLists();
        if (fw::AppExists()) fw::App().MouseCursor = before;
    };
    const size_t total = entries_.size();
    try {
        for (size_t i = 0; i < total; ++i) {
            if (op.Stopped()) {
                left_ = total - i;
                break;
            }
            ChangeFileinfo(entries_[i]);
            Progress(i + 1, total);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void BatchChange::SetVisible(const fw::FolderItem& item)
{
    const std::string path = item.NativePath();
    if (path == "/") return;
    const fw::fsys::Stat st = fw::fsys::StatPath(path, false);
    if (!st.ok) {
        Fail(item, Localization::kVisible(), fw::fsys::ErrnoToItemError(st.err));
        return;
    }
    int err = st.IsLink() ? 0 : fw::fsys::SetInvisibleFlag(path, !options_.visible);
    // A name with a line end can never be a line of the list.
    const bool listable = item.Name().find('\n') == std::string::npos;
    if (err == 0 && !listable && !options_.visible) err = EINVAL;
    if (err != 0) Fail(item, Localization::kVisible(), fw::fsys::ErrnoToItemError(err));
    // The folder's list is written once, after the run: rewriting it per item costs the
    // square of the folder's size.
    if (listable) hiddenLists_[fw::fsys::ParentPath(path)].push_back({item.Name(), err != 0});
}

void BatchChange::WriteHiddenLists()
{
    for (const auto& [folder, listed] : hiddenLists_) {
        std::vector<std::string> names;
        names.reserve(listed.size());
        for (const ListedName& n : listed) names.push_back(n.name);
        const int err = fw::fsys::SetListedHidden(folder, names, !options_.visible);
        if (err == 0) continue;
        // Each item is reported once: one whose flag failed already is.
        for (const ListedName& n : listed)
            if (!n.failed)
                failures_.push_back(Failure{n.name, Localization::kVisible(), fw::fsys::ErrnoToItemError(err)});
    }
    hiddenLists_.clear();
}

void BatchChange::Fail(const fw::FolderItem& item, const std::string& what, int32_t code)
{
    failures_.push_back(Failure{item.Name(), what, code});
}

void BatchChange::ChangeFileinfo(Entry& entry)
{
    fw::FolderItem* f = entry.file.get();
    // Gone, or another item under the same name since the snapshot: not ours to change.
    const fw::fsys::Stat st = fw::fsys::StatPath(f->NativePath(), false);
    if (!st.ok || st.dev != entry.device || st.ino != entry.inode) return;
    const bool folder = st.IsDir();
    if (options_.scope == kFilesOnly && folder) return;
    if (options_.scope == kFoldersOnly && !folder) return;
    // Dates, flags and names all show in the listing of the item's folder.
    changedFolders_.insert(fw::fsys::ParentPath(f->NativePath()));

    // A locked item refuses renames, comments and codes: unlocking comes first, locking last.
    bool unlocked = false;
    if (options_.changeFlags && !options_.locked && !st.IsLink() && (st.mode & S_IWUSR) == 0) {
        unlocked = true;
        f->Locked(false);
        if (f->LastErrorCode() != 0) Fail(*f, Localization::kLocked(), f->LastErrorCode());
    }

    if (!options_.find.empty()) {
        const std::string oldName = f->Name();
        const std::string newName = NewName(oldName, options_.find, options_.replacement, options_.nameOp);
        // The status read above is the item's own, unless unlocking changed it since.
        const fw::fsys::Stat self = unlocked ? fw::fsys::StatPath(f->NativePath(), false) : st;
        fw::Ref<fw::FolderItem> renamed;
        const int32_t code = fw::RenameKnownItem(entry.file, newName, self, renamed);
        if (code != 0) {
            lastRenameError_ = code;
            Fail(*f, kCommonStrings::kName(), code);
        }
        entry.file = renamed;
        f = entry.file.get();
    }
    if (options_.createDate) {
        f->CreationDate(options_.createDate);
        if (f->LastErrorCode() != 0) Fail(*f, Localization::kDateCreated(), f->LastErrorCode());
    }
    if (options_.modDate) {
        f->ModificationDate(options_.modDate);
        if (f->LastErrorCode() != 0) Fail(*f, Localization::kDateModified(), f->LastErrorCode());
    }
    if (!options_.comment.empty()) {
        if (const int32_t code = f->SetComment(options_.comment)) Fail(*f, Localization::kComment(), code);
    }
    if (options_.changeFlags) SetVisible(*f);
    if (options_.changeCodes) {
        // The setters keep the first four bytes; a longer code would be cut mid-character.
        if (!options_.type.empty()) {
            if (!IsFourByteCode(options_.type)) {
                Fail(*f, kCommonStrings::kType(), fw::FileError::kParamError);
            } else {
                f->MacType(options_.type);
                if (f->LastErrorCode() != 0) Fail(*f, kCommonStrings::kType(), f->LastErrorCode());
            }
        }
        if (!options_.creator.empty()) {
            if (!IsFourByteCode(options_.creator)) {
                Fail(*f, Localization::kCreator(), fw::FileError::kParamError);
            } else {
                f->MacCreator(options_.creator);
                if (f->LastErrorCode() != 0) Fail(*f, Localization::kCreator(), f->LastErrorCode());
            }
        }
    }
    if (options_.changeFlags && options_.locked) {
        f->Locked(true);
        if (f->LastErrorCode() != 0) Fail(*f, Localization::kLocked(), f->LastErrorCode());
    }
}

std::string BatchChange::Report() const
{
    if (failures_.empty() && left_ == 0) return {};
    constexpr size_t kListed = 20;
    std::string text = Localization::kCantLaunchFiles();
    for (size_t i = 0; i < failures_.size() && i < kListed; ++i) {
        const Failure& f = failures_[i];
        text += fw::fsys::DisplayText(f.name) + ": " + f.what + " " + FileCommands::GetFileSystemError(f.code) + "\r";
    }
    if (failures_.size() > kListed)
        text +=
            fw::Replace(Localization::kBatchMoreFailures(), "^0", std::to_string(failures_.size() - kListed)) + "\r";
    if (left_ > 0) text += fw::Replace(Localization::kBatchStoppedLeft(), "^0", std::to_string(left_)) + "\r";
    return text;
}
