/*
 * Answers questions about single items on disk and opens them: identity, containment, kind,
 * visibility, paths, sizes, and the application for a creator code. Nothing is remembered between
 * calls, so an answer holds only for the moment it was read. The kind tests build on each other:
 * IsRealDirectory rules out aliases and then relies on IsPackage, while visibility joins an item's
 * own flag and name with the text from GetInvisibleFileNames. Failure is not handled alike: some
 * functions turn a nil item or an exception into false or an empty text, others raise
 * NilObjectException.
 */
#include "fs/FileCommands.h"

#include <climits>
#include <cstdlib>

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fs/FastFolderItem.h"
#include "platform/carbon/FileManager.h"
#include "strings/Localization.h"
#include "platform/carbon/LaunchServices.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "platform/pluginkit/MemoryBlockMBS.h"

namespace FileCommands {

namespace {

// The cheap tests come first, so the hidden-names text is searched only for a visible item without
// a leading dot.
bool Invisible(bool visible, const std::string& name, const std::string& hiddenNames)
{
    if (!visible) return true;
    if (!name.empty() && name[0] == '.') return true;
    return IsListedInHiddenNames(hiddenNames, name);
}

}   // namespace

// The name is one whole line of the hidden-names text (exact bytes; a CR before the
// line end is not part of the line).
bool IsListedInHiddenNames(const std::string& hiddenNames, const std::string& name)
{
    // An empty name would otherwise match a blank line, and a name holding a line feed can never
    // be one line.
    if (name.empty() || hiddenNames.empty() || name.find('\n') != std::string::npos) return false;
    size_t start = 0;
    // For "a\r\nbc" and the name "bc", the first pass sees "a" (length 2 less the CR), the second
    // starts at 3, ends at 5 and matches. After a final line feed one more empty line is looked
    // at, which cannot match.
    while (start <= hiddenNames.size()) {
        size_t end = hiddenNames.find('\n', start);
        if (end == std::string::npos) end = hiddenNames.size();
        size_t len = end - start;
        if (len > 0 && hiddenNames[start + len - 1] == '\r') --len;
        if (len == name.size() && hiddenNames.compare(start, len, name) == 0) return true;
        // On the last line this goes past the size and ends the loop.
        start = end + 1;
    }
    return false;
}

// ---- identity and containment --------------------------------------------------------------

bool EqualMBS(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& other)
{
    try {
        if (!item || !other) return false;
        // One status read each: on a disk that answers slowly every read counts.
        const fw::fsys::Stat a = fw::fsys::StatPath(item->NativePath(), false);
        // The second read is spared when the first item is already gone.
        if (!a.ok) return false;
        const fw::fsys::Stat b = fw::fsys::StatPath(other->NativePath(), false);
        // Device and inode together identify a file, so two hard links to it count as equal. Links
        // are not followed, so a link is not equal to its target.
        return b.ok && a.dev == b.dev && a.ino == b.ino;
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "FileCommands.EqualMBS ");
    }
}

// For a caller that already holds the item's own status: it is passed on to the mount point test
// instead of being read again here.
bool IsVolume(const fw::Ref<fw::FolderItem>& item, const fw::fsys::Stat& own)
{
    if (!item || !own.ok) return false;
    const std::string path = item->NativePath();
    return path == "/" || fw::fsys::IsMountPoint(path, own);
}

bool IsVolume(const fw::Ref<fw::FolderItem>& item)
{
    try {
        return item && item->Exists() && item->MacDirID() == 1;
    } catch (...) {
        // An item that cannot be asked counts as no volume.
        return false;
    }
}

// True at any depth below the folder, but not for the folder itself, because the comparison starts
// at the candidate's parent.
bool IsChildFolder(const fw::Ref<fw::FolderItem>& folder, const fw::Ref<fw::FolderItem>& candidate)
{
    if (!FileIsOK(folder) || !FileIsOK(candidate)) return false;
    // The folder is followed if it is a link, since the resolved ancestors below are real
    // directories and would never match the link's own inode.
    const fw::fsys::Stat target = fw::fsys::StatPath(folder->NativePath(), true);
    if (!target.ok) return false;
    // The candidate's real ancestors, each compared by identity, up to the root; links
    // and bind mounts cannot fool a comparison of names this way.
    char* real = ::realpath(candidate->NativePath().c_str(), nullptr);
    if (!real) return false;
    std::string path = real;
    std::free(real);
    // With the folder /a/b and the candidate /a/b/c/d, /a/b/c is compared first and then /a/b,
    // which matches. The root is compared too, as the last parent, before the loop ends; an
    // ancestor whose status cannot be read is passed over.
    while (path != "/") {
        path = fw::fsys::ParentPath(path);
        const fw::fsys::Stat st = fw::fsys::StatPath(path, false);
        if (st.ok && st.dev == target.dev && st.ino == target.ino) return true;
    }
    return false;
}

// ---- kinds of items ---------------------------------------------------------------------------

bool IsPackage(const fw::Ref<fw::FolderItem>& item)
{
    // Only a name like a bundle's can be one: the rest is told without asking the disk.
    if (!item || !fw::fsys::HasPackageExtension(fw::fsys::BaseName(item->NativePath()))) return false;
    if (!FileIsOK(item)) return false;
    fw::Ref<fw::MemoryBlock> ref = FSMakeFSRef(item);
    if (!ref) throw fw::NilObjectException();
    // The reference block must stay alive through the call, which reads its bytes in place. A
    // failed query counts as no package.
    carbon::LSItemInfoRecord info{};
    if (carbon::LSCopyItemInfoForRef(reinterpret_cast<const carbon::FSRef*>(ref->Data()),
                                     carbon::kLSRequestBasicFlagsOnly, &info) != carbon::noErr)
        return false;
    return (info.flags & carbon::kLSItemInfoIsPackage) != 0;
}

bool IsRealDirectory(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) return false;
    // A link to a folder is an alias, never a folder to walk into.
    if (item->Alias()) return false;
    // The package test comes last because it may ask Launch Services; it runs only for items of
    // type "fold". An exception from it reaches the caller.
    return fw::EqualsCI(item->MacType(), "fold") && !IsPackage(item);
}

bool IsAliasDir(const fw::Ref<fw::FolderItem>& item)
{
    try {
        return item && item->Alias() && fw::EqualsCI(item->MacType(), "fold");
    } catch (...) {
        return false;
    }
}

bool IsAliasDir(const fw::Ref<FastFolderItem>& record)
{
    try {
        // The flag kept in the record is tested first, so an item is made and asked for its type
        // only for aliases.
        if (!record || !record->Alias) return false;
        fw::Ref<fw::FolderItem> f = record->myFile();
        return f && fw::EqualsCI(f->MacType(), "fold");
    } catch (...) {
        return false;
    }
}

// ---- invisibility -------------------------------------------------------------------------------

std::string GetInvisibleFileNames(const fw::Ref<fw::FolderItem>& folder)
{
    // The lines are joined with line feeds, the form IsListedInHiddenNames searches.
    if (!folder) throw fw::NilObjectException();
    std::string text;
    for (const auto& line : fw::fsys::ReadHiddenList(folder->NativePath(), 9999)) text += line + "\n";
    return text;
}

bool IsInvisibleFile(const fw::Ref<fw::FolderItem>& item, const std::string& hiddenNames)
{
    try {
        if (!item) return false;
        return Invisible(item->Visible(), item->Name(), hiddenNames);
    } catch (...) {
        // An item that cannot be asked is treated as visible.
        return false;
    }
}

// Judged from the record's fields alone. Unlike the version for an item, a nil record raises.
bool IsInvisibleFile(const fw::Ref<FastFolderItem>& record, const std::string& hiddenNames)
{
    if (!record) throw fw::NilObjectException();
    return Invisible(record->Visible, record->Name, hiddenNames);
}

// ---- kind text and extension ---------------------------------------------------------------------

std::string GetFileKind(const fw::Ref<fw::FolderItem>& item) { return pluginkit::KindMBS(item); }

// The text after the last dot, without the dot: "a.tar.gz" gives "gz" and ".profile" gives
// "profile". "README" and "notes." give nothing, and neither does "x.properties", whose 10
// characters are over the limit of 9.
std::string ExtractExtension(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) return {};
    const std::string name = fw::fsys::DisplayText(item->Name());
    if (fw::CountFields(name, ".") < 2) return {};
    const std::string last = fw::NthField(name, ".", fw::CountFields(name, "."));
    if (last.empty() || fw::Len(last) > 9) return {};
    return last;
}

// ---- paths --------------------------------------------------------------------------------------

std::string GetSafePath(const fw::Ref<fw::FolderItem>& item) { return pluginkit::UnixpathMBS(item); }

std::string GetRealSafePath(const fw::Ref<fw::FolderItem>& item) { return pluginkit::UnixpathMBS(item); }

std::string GetLongAbsolutePath(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) throw fw::NilObjectException();
    return item->AbsolutePath();
}

fw::Ref<fw::FolderItem> GetUserHomeDir() { return fw::SpecialFolder::UserHome(); }

// ---- sizes ----------------------------------------------------------------------------------------

std::string FormatFileSize(double bytes)
{
    // Only exactly -1 is shown as dashes. Each limit belongs to the larger unit: 1023 stays in
    // bytes, 1024 becomes K. GB is the largest unit, so 2048 times 1073741824 bytes is still given
    // in GB.
    if (bytes == -1) return "- -";
    if (bytes < 1024) return fw::Str(bytes) + " bytes";
    if (bytes < 1048576) return MGlobals::Trunc(bytes / 1024, 0) + " K";
    if (bytes < 1073741824) return MGlobals::Trunc(bytes / 1048576, 2) + " MB";
    return MGlobals::Trunc(bytes / 1073741824, 2) + " GB";
}

std::string GetVolInfo(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) throw fw::NilObjectException();
    auto pb = fw::NewMemoryBlock(256);
    // The volume is chosen by its reference number, which must be in the block before the call.
    pb->SetShort(22, static_cast<int16_t>(item->MacVRefNum()));
    // A volume that cannot be asked shows no capacity rather than "0 bytes".
    if (carbon::PBXGetVolInfoSync(pb->Data()) != carbon::noErr) return {};
    // Both counts are 64-bit; as doubles they stay exact up to 2 to the power of 53 bytes.
    const double total = static_cast<double>(pb->UInt64Value(122));
    const double free = static_cast<double>(pb->UInt64Value(130));
    return FormatFileSize(total) + " of which " + FormatFileSize(free) + " are free";
}

// ---- the application for a creator code ---------------------------------------------------------

fw::Ref<fw::FolderItem> GetAPPLCreator(const fw::Ref<fw::FolderItem>& file, const std::string& creator)
{
    try {
        std::string code = creator;
        // A creator code given by the caller wins; the file's own is used only when none was given
        // and the file is valid.
        if (code.empty() && FileIsOK(file)) code = file->MacCreator();
        auto pb = fw::NewMemoryBlock(104);
        auto spec = fw::NewMemoryBlock(sizeof(carbon::FSSpec));
        const int32_t volumes = fw::VolumeCount();
        for (int32_t i = 0; i < volumes; ++i) {
            fw::Ref<fw::FolderItem> volume = fw::Volume(i);
            if (volume) {
                pb->SetShort(22, static_cast<int16_t>(volume->MacVRefNum()));
                // This call opens the way to the volume's desktop database and leaves its
                // reference in the block, so it must come before the lookup. A volume where it
                // fails is skipped.
                if (carbon::PBDTGetPath(pb->Data()) == carbon::noErr) {
                    pluginkit::OSTypeMBS(pb, 52, code);
                    // The lookup writes the application's name here, so the buffer must live until
                    // the name is copied into the spec. Its 64 bytes hold a Pascal string of up to
                    // 63 characters.
                    auto name = fw::NewMemoryBlock(64);
                    pb->SetPtr(18, name);
                    pb->SetShort(26, 0);
                    if (carbon::PBDTGetAPPLSync(pb->Data()) == carbon::noErr && pb->Short(16) != -5012) {
                        // Builds the FSSpec field by field: volume at 0, parent directory at 2,
                        // name at 6. The first volume with a match ends the search.
                        spec->SetShort(0, pb->Short(22));
                        spec->SetLong(2, pb->Long(100));
                        spec->SetPString(6, name->PString(0));
                        return pluginkit::FSSpecMBS(spec, 0);
                    }
                }
            }
            // Other threads get a turn after each volume without a match.
            fw::Thread::YieldNow();
        }
        return nullptr;
    } catch (...) {
        fw::MsgBox("Error- Get Appliction Creator");
        return nullptr;
    }
}

// ---- opening items -------------------------------------------------------------------------------

bool LaunchApp(const fw::Ref<fw::FolderItem>& document, const fw::Ref<fw::FolderItem>& application, bool)
{
    // A valid application takes the document and its outcome is the answer, even for a nil
    // document. Otherwise the document is launched by itself and must not be nil.
    if (FileIsOK(application)) return pluginkit::OpenWithAppMBS(document, application, true);
    if (!document) throw fw::NilObjectException();
    document->Launch("", true);
    // Only a missing application is explained to the user here; other errors show just in the
    // false answer.
    if (document->LastErrorCode() == fw::FileError::kNoApplication)
        fw::MsgBox(fw::Replace(Localization::kNoApplicationForDocument(), "^0", document->DisplayName()));
    return document->LastErrorCode() == 0;
}

bool LaunchApp(const fw::Ref<fw::FolderItem>& item) { return LaunchApp(item, nullptr, false); }

}   // namespace FileCommands
