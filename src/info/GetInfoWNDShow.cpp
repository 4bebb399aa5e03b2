// Showing an item in the Get Info window: GetFileInfo fills every row from the item, starts
// the folder-size task, and remembers what it read so that Update writes only changes.

#include "core/CarbonModule.h"
#include "fs/FileCommands.h"
#include "core/ProxyIcon.h"
#include "info/GetInfoWND.h"
#include "info/Vers.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"
#include "strings/Localization.h"

namespace {

// A date as the labels show it; "--" where the file system keeps none.
std::string DateText(const fw::Ref<fw::Date>& d)
{
    return d ? d->AbbreviatedDate() + ", " + d->LongTime() : std::string("--");
}

// The long version text of the item's 'vers' 1; "" when it has none or its fork is unreadable.
std::string VersionText(const fw::Ref<fw::FolderItem>& item)
{
    try {
        return Vers(1, item).VersionMessage;
    } catch (const fw::RuntimeException&) {
        return {};
    }
}

// Where the item lies: its folder's path; for a volume, the Desktop, or where the volume is
// mounted when the user has no Desktop folder.
std::string Location(const fw::Ref<fw::FolderItem>& item)
{
    if (fw::Ref<fw::FolderItem> parent = item->Parent(); FileCommands::FileIsOK(parent))
        return fw::fsys::DisplayText(FileCommands::GetSafePath(parent));
    if (fw::Ref<fw::FolderItem> desktop = fw::SpecialFolder::Desktop()) return desktop->DisplayName();
    return fw::fsys::DisplayText(FileCommands::GetSafePath(item));
}

}   // namespace

fw::Ref<fw::FolderItem> GetInfoWND::Item() const { return FileCommands::ResolveAlias(CurrFolder); }

void GetInfoWND::ShowDate(bool creation, const fw::Ref<fw::Date>& d)
{
    (creation ? created_ : modified_) = d;
    (creation ? fcreated() : fmodified())->Text = DateText(d);
}

// The rows a kind shows; a reused window puts back what an earlier kind hid.
void GetInfoWND::ShowRowsFor(bool directory)
{
    for (const auto& c : {rforksize(), dforksize(), TDSize(), TRSize(), TType(), TCreator()}) c->Visible = !directory;
    for (const auto& f : {fmaccreator(), Fmactype()}) f->Visible = !directory;
    flocked()->Visible = !directory;
    SCodesPop()->Visible = !directory;
    extvis()->Visible = !directory && CarbonModule::IsAquaPresent();
    // Shown again below when the file has a version.
    TVers()->Visible = false;
    fvers()->Visible = false;
}

// What GetFileInfo shows of an item, read on a worker: a volume's facts (its space above all)
// may come from a server that no longer answers.
struct GetInfoWND::Shown {
    bool ok = false;
    fw::Ref<pluginkit::MacAliasMBS> record;
    std::string proxyPath;   // for the proxy icon
    std::string location, name, kind, comment, volumeSpace, type, creator, version;
    bool directory = false, volume = false, visible = true, locked = false, extensionVisible = true;
    fw::Ref<fw::Date> created, modified;
    double data = 0, resource = 0;
};

GetInfoWND::Shown GetInfoWND::ReadShown(const std::string& path)
{
    Shown s;
    const fw::Ref<fw::FolderItem> item = fw::FolderItem::FromPath(path);
    if (!FileCommands::FileIsOK(item)) return s;
    s.ok = true;
    s.record = FileCommands::CreateAliasRecord(item);
    s.proxyPath = ProxyIcon::detail::ProxyPathOfSpec(FileCommands::CreateFSSpec(item));
    s.location = Location(item);
    s.name = fw::fsys::DisplayText(item->Name());
    s.kind = FileCommands::GetFileKind(item);
    s.directory = item->Directory();
    s.volume = FileCommands::IsVolume(item);
    s.created = item->CreationDate();
    s.modified = item->ModificationDate();
    s.comment = fw::fsys::DisplayText(item->Comment());
    s.visible = item->Visible();
    if (s.directory) {
        if (s.volume) s.volumeSpace = FileCommands::GetVolInfo(item);
        return s;
    }
    s.data = static_cast<double>(item->Length());
    s.resource = static_cast<double>(item->ResourceForkLength());
    s.locked = item->Locked();
    s.type = fw::fsys::DisplayText(item->MacType());
    s.creator = fw::fsys::DisplayText(item->MacCreator());
    s.version = fw::fsys::DisplayText(VersionText(item));
    s.extensionVisible = item->ExtensionVisible();
    return s;
}

void GetInfoWND::GetFileInfo(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) {
        fw::MsgBox(Localization::kCantGetFIleInfo());
        return;
    }
    // Read as a folder is listed: the window goes on meanwhile, and may close, or be asked for
    // another item, whose reading then wins.
    const std::string path = item->NativePath();
    const uint64_t reading = ++readings_;
    const std::weak_ptr<fw::Window> self = weak_from_this();
    Shown s;
    fw::RunOnWorkerThread([&s, &path] { s = ReadShown(path); }, fw::WorkerWait::TakeInput);
    if (self.expired() || reading != readings_) return;
    // A missing item leaves the window as it was, the size of what it showed included.
    if (!s.ok) {
        fw::MsgBox(Localization::kCantGetFIleInfo());
        return;
    }
    fsize()->Text = Localization::kCalculatingSize();
    // The previous item's size must never land on this one.
    if (SizeThread) {
        SizeThread->Stop();
        SizeThread = nullptr;
    }

    CurrFolder = s.record;
    ficon()->TheFile = CurrFolder;
    ficon()->Refresh();

    fwhere()->Text = s.location;
    ProxyIcon::detail::ProxyFromPath(*this, s.proxyPath);

    FName()->Text = s.name;
    OldName = FName()->Text();
    if (!UpdateInfo) Title = FName()->Text();
    fkind()->Text = s.kind;

    read_ = AsRead{};
    read_.directory = s.directory;
    read_.volume = s.volume;
    // The name field may have taken the focus while the item was read.
    FName_GotFocus();
    read_.name = FName()->Text();
    read_.created = s.created;
    read_.modified = s.modified;
    asReadCreated_ = read_.created;
    asReadModified_ = read_.modified;
    ShowDate(true, read_.created);
    ShowDate(false, read_.modified);
    // Row 0 holds the dates of this reading only: an earlier reading's row goes.
    for (const auto& [pop, label] : {std::pair{CPop(), fcreated()}, std::pair{MPOP(), fmodified()}}) {
        if (pop->ListCount() > kRowOther) pop->RemoveRow(0);
        pop->InsertRow(0, label->Text());
    }

    loading_ = true;
    fcomment()->Text = s.comment;
    loading_ = false;
    read_.comment = fcomment()->Text();
    read_.visible = s.visible;
    fvisible()->Value = read_.visible;

    ShowRowsFor(read_.directory);
    if (read_.directory) {
        if (read_.volume) {
            fsize()->Text = s.volumeSpace;
        } else {
            auto task = fw::New<FolderSize>();
            task->sText = fsize();
            task->sFIle = fw::FolderItem::FromPath(path);
            SizeThread = task;
            task->Run();
        }
        return;
    }

    rforksize()->Text = FileCommands::FormatFileSize(s.resource);
    dforksize()->Text = FileCommands::FormatFileSize(s.data);
    fsize()->Text = FileCommands::FormatFileSize(s.data + s.resource);
    read_.locked = s.locked;
    flocked()->Value = read_.locked;
    Fmactype()->Text = s.type;
    fmaccreator()->Text = s.creator;
    read_.type = Fmactype()->Text();
    read_.creator = fmaccreator()->Text();

    if (!s.version.empty()) {
        TVers()->Visible = true;
        fvers()->Visible = true;
        fvers()->Text = s.version;
    }
    read_.extensionVisible = s.extensionVisible;
    extvis()->SetValueNoAction(read_.extensionVisible);
}
