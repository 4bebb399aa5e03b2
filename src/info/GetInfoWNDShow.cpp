// Showing an item in the Get Info window: GetFileInfo fills every row from the item, starts
// the folder-size task, and remembers what it read so that Update writes only changes.

#include "core/CarbonModule.h"
#include "fs/FileCommands.h"
#include "fs/ProxyIconFile.h"
#include "info/GetInfoWND.h"
#include "info/Vers.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Dialogs.h"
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

void GetInfoWND::GetFileInfo(const fw::Ref<fw::FolderItem>& item)
{
    // A missing item leaves the window as it was, the size of what it showed included.
    if (!FileCommands::FileIsOK(item)) {
        fw::MsgBox(Localization::kCantGetFIleInfo());
        return;
    }
    fsize()->Text = Localization::kCalculatingSize();
    // The previous item's size must never land on this one.
    if (SizeThread) {
        SizeThread->Stop();
        SizeThread = nullptr;
    }

    CurrFolder = FileCommands::CreateAliasRecord(item);
    ficon()->TheFile = CurrFolder;
    ficon()->Refresh();

    fwhere()->Text = Location(item);
    ProxyIcon::ProxyFromFile(*this, item);

    FName()->Text = fw::fsys::DisplayText(item->Name());
    OldName = FName()->Text();
    if (!UpdateInfo) Title = FName()->Text();
    fkind()->Text = FileCommands::GetFileKind(item);

    read_ = AsRead{};
    read_.directory = item->Directory();
    read_.volume = FileCommands::IsVolume(item);
    read_.name = FName()->Text();
    read_.created = item->CreationDate();
    read_.modified = item->ModificationDate();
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
    fcomment()->Text = fw::fsys::DisplayText(item->Comment());
    loading_ = false;
    read_.comment = fcomment()->Text();
    read_.visible = item->Visible();
    fvisible()->Value = read_.visible;

    ShowRowsFor(read_.directory);
    if (read_.directory) {
        if (read_.volume) {
            fsize()->Text = FileCommands::GetVolInfo(item);
        } else {
            auto task = fw::New<FolderSize>();
            task->sText = fsize();
            task->sFIle = item;
            SizeThread = task;
            task->Run();
        }
        return;
    }

    const double data = static_cast<double>(item->Length());
    const double resource = static_cast<double>(item->ResourceForkLength());
    rforksize()->Text = FileCommands::FormatFileSize(resource);
    dforksize()->Text = FileCommands::FormatFileSize(data);
    fsize()->Text = FileCommands::FormatFileSize(data + resource);
    read_.locked = item->Locked();
    flocked()->Value = read_.locked;
    Fmactype()->Text = fw::fsys::DisplayText(item->MacType());
    fmaccreator()->Text = fw::fsys::DisplayText(item->MacCreator());
    read_.type = Fmactype()->Text();
    read_.creator = fmaccreator()->Text();

    const std::string version = VersionText(item);
    if (!version.empty()) {
        TVers()->Visible = true;
        fvers()->Visible = true;
        fvers()->Text = fw::fsys::DisplayText(version);
    }
    read_.extensionVisible = item->ExtensionVisible();
    extvis()->SetValueNoAction(read_.extensionVisible);
}
