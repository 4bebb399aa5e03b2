/*
 * Answers questions about file items through free functions that keep no object state: kind text,
 * flags, label, comment, sizes, and lookup by volume and identifier. Label reads and writes go
 * through the file flag functions, and the folder flag functions forward to those too. Failure is
 * reported in several ways: the path and kind functions throw for a nil item, flag and label
 * getters give -1, setters give a status, sizes give 0 and lookups give nil.
 */
#include "platform/pluginkit/FolderItemMBS.h"

#include <sys/stat.h>

#include <QMimeDatabase>
#include <QString>

#include <strings.h>

#include "platform/carbon/FileManager.h"
#include "platform/carbon/LaunchServices.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/StandardFolders.h"

namespace pluginkit {

namespace {

void RequireItem(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) throw fw::NilObjectException();
}

}   // namespace

std::string UnixpathMBS(const fw::Ref<fw::FolderItem>& item)
{
    RequireItem(item);
    return item->NativePath();
}

std::string KindMBS(const fw::Ref<fw::FolderItem>& item)
{
    RequireItem(item);
    // The link itself is examined, not its target, so a link to a folder is reported as an alias.
    fw::fsys::Stat st = fw::fsys::StatPath(item->NativePath(), false);
    if (st.ok && st.IsLink()) return "Alias";
    // A package is a directory too, but it goes on to be named by its extension like a file.
    if (st.ok && st.IsDir() && !carbon::LSIsPackagePath(item->NativePath())) return "Folder";
    return KindOfName(item->Name(), st.ok && st.IsDir());
}

std::string KindOfName(const std::string& name, bool folder)
{
    // By the name alone: reading contents to sniff a type would make a listing slow.
    static const QMimeDatabase db;
    // MatchExtension keeps the lookup to the name, so a file with a misleading extension gets the
    // kind of that extension.
    QMimeType mime =
        db.mimeTypeForFile(QString::fromUtf8(fw::fsys::DisplayText(name).c_str()), QMimeDatabase::MatchExtension);
    if (folder && mime.isDefault()) {
        // A package whose extension names no type: an application, or loadable code.
        const bool app = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".app") == 0;
        mime = db.mimeTypeForName(app ? "application/x-executable" : "application/x-sharedlib");
        if (!mime.isValid()) return "Folder";
    }
    return mime.comment().toStdString();
}

int32_t GetFileFlagsMBS(const fw::Ref<fw::FolderItem>& item)
{
    // Nil and missing items share -1, so callers that need to tell them apart must test the item
    // themselves.
    if (!item || !item->Exists()) return -1;
    return item->FinderFlags();
}

int32_t SetFileFlagsMBS(const fw::Ref<fw::FolderItem>& item, int32_t flags)
{
    if (!item) return carbon::paramErr;
    if (!item->Exists()) return carbon::fnfErr;
    return item->SetFinderFlags(flags);
}

int32_t GetFolderFlagsMBS(const fw::Ref<fw::FolderItem>& item) { return GetFileFlagsMBS(item); }

int32_t SetFolderFlagsMBS(const fw::Ref<fw::FolderItem>& item, int32_t flags) { return SetFileFlagsMBS(item, flags); }

int32_t FinderLabelMBS(const fw::Ref<fw::FolderItem>& item)
{
    int32_t flags = GetFileFlagsMBS(item);
    if (flags < 0) return -1;
    // The label sits in bits 1 to 3: flags 0x400C shift to 0x2006, and the mask leaves label 6.
    return (flags >> 1) & 7;
}

int32_t SetFinderLabelMBS(const fw::Ref<fw::FolderItem>& item, int32_t label)
{
    int32_t flags = GetFileFlagsMBS(item);
    // A negative value covers both nil and missing, so the pointer decides which status is
    // returned.
    if (flags < 0) return item ? carbon::fnfErr : carbon::paramErr;
    // A label of 8 would shift to 0x10 and set a flag outside the label's three bits.
    if (label < 0 || label > 7) return carbon::paramErr;
    // Only the label bits are replaced: flags 0x400C with label 2 become 0x4000 | 0x04 = 0x4004.
    return SetFileFlagsMBS(item, (flags & ~0x0E) | (label << 1));
}

std::string CommentMBS(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) return {};
    return item->Comment();
}

int32_t SetCommentMBS(const fw::Ref<fw::FolderItem>& item, const std::string& comment)
{
    if (!item) return carbon::paramErr;
    if (!item->Exists()) return carbon::fnfErr;
    return item->SetComment(comment);
}

bool OpenWithAppMBS(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& application, bool inFront)
{
    if (!item || !application) return false;
    carbon::FSRef itemRef, appRef;
    // Both paths must yield a reference before anything is started.
    if (carbon::FSPathMakeRef(item->NativePath(), &itemRef) != carbon::noErr) return false;
    if (carbon::FSPathMakeRef(application->NativePath(), &appRef) != carbon::noErr) return false;
    return carbon::LSOpenItemWithApplication(&itemRef, &appRef) == carbon::noErr;
}

int64_t LogicalFileDataLengthMBS(const fw::Ref<fw::FolderItem>& item)
{
    if (!item || !item->Exists() || item->Directory()) return 0;
    return item->Length();
}

int64_t LogicalFileResLengthMBS(const fw::Ref<fw::FolderItem>& item)
{
    if (!item || !item->Exists() || item->Directory()) return 0;
    return item->ResourceForkLength();
}

int64_t LogicalFileTotalLengthMBS(const fw::Ref<fw::FolderItem>& item)
{
    // Each part is 0 for a nil item, a folder or a missing item, so the sum needs no check of its
    // own.
    return LogicalFileDataLengthMBS(item) + LogicalFileResLengthMBS(item);
}

int64_t PhysicalFileTotalLengthMBS(const fw::Ref<fw::FolderItem>& item)
{
    if (!item || !item->Exists() || item->Directory()) return 0;
    return item->PhysicalLength() + item->ResourceForkLength();
}

fw::Ref<fw::FolderItem> VolResolveIDMBS(int32_t vRefNum, int64_t fileID)
{
    uint64_t dev = 0;
    // A volume number that maps to no device ends here, before the identifier is looked up.
    if (!fw::fsys::DeviceForVRefNum(static_cast<int16_t>(vRefNum), dev)) return nullptr;
    carbon::FSRef ref;
    if (carbon::FSMakeFSRefFromDirID(static_cast<carbon::FSVolumeRefNum>(vRefNum), fileID, &ref) != carbon::noErr)
        return nullptr;
    std::string path;
    if (carbon::FSRefMakePath(&ref, path) != carbon::noErr) return nullptr;
    return fw::FolderItem::FromPath(path);
}

fw::Ref<fw::FolderItem> NewFolderItemMBS(int32_t vRefNum, int64_t dirID, const std::string& name)
{
    carbon::FSRef ref;
    if (carbon::FSMakeFSRefFromDirID(static_cast<carbon::FSVolumeRefNum>(vRefNum), dirID, &ref) != carbon::noErr)
        return nullptr;
    std::string path;
    if (carbon::FSRefMakePath(&ref, path) != carbon::noErr) return nullptr;
    // An empty name means the folder itself, so its path is used without the name check or the
    // join.
    if (name.empty()) return fw::FolderItem::FromPath(path);
    // A name that fails the check gives nil before it can become part of a path.
    if (!fw::fsys::IsValidName(name)) return nullptr;
    return fw::FolderItem::FromPath(fw::fsys::JoinPath(path, name));
}

fw::Ref<fw::FolderItem> UsersFolderMBS(int32_t) { return fw::SpecialFolder::UserHome(); }
fw::Ref<fw::FolderItem> ApplicationsFolderMBS(int32_t) { return fw::SpecialFolder::Applications(); }
fw::Ref<fw::FolderItem> DocumentsFolderMBS(int32_t) { return fw::SpecialFolder::Documents(); }

}   // namespace pluginkit
