/*
 * Keeps settings as named resources in the resource fork of one preferences file. Typed getters
 * such as GetInteger go through ReadSTR and the setters through WriteSTR; both first call
 * CreatePrefsFile, which opens or creates the fork on demand and holds it in ResFile with Opened
 * set. Numbers, Booleans and colours are stored as decimal text, files as alias records that
 * ResolveRecord turns back into items. The searches made by WriteSTR yield to the event loop, so
 * other code can run in the middle of a write.
 */
#include "prefs/PrefMgr.h"

#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Random.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/gui/Window.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/mPreferences.h"
#include "strings/Localization.h"

namespace {

using FileCommands::FileIsOK;

// Gives decimal parts such as "255,128,0", the form that GetColor splits again.
std::string ColorText(fw::Color c)
{
    return fw::Str(static_cast<int32_t>(c.Red)) + "," + fw::Str(static_cast<int32_t>(c.Green)) + "," +
           fw::Str(static_cast<int32_t>(c.Blue));
}

}   // namespace

PrefMgr::PrefMgr()
{
    PrefsName = "Trovex Prefs";
    fw::Ref<fw::FolderItem> folder = fw::SpecialFolder::Preferences();
    if (folder) PrefsFile = folder->Child(PrefsName);
    OpenString = Localization::kOpenString();
    // When the file cannot be used, the mPreferences values are left as they were. SelectExpanded
    // is looked up as a "STR " resource, the other four as "OPTS".
    if (CreatePrefsFile()) {
        // The old file names these settings as the store's keys do, with the same defaults.
        namespace K = PreferenceKeys;
        mPreferences::SelectExpanded = GetBoolean("STR ", K::SelectExpanded.Name(), K::SelectExpanded.Default());
        mPreferences::CalculateFolderSize = GetBoolean("OPTS", K::FolderSize.Name(), K::FolderSize.Default());
        mPreferences::MaxThumbnailSize = GetInteger("OPTS", K::MaxThumbnailSize.Name(), K::MaxThumbnailSize.Default());
        mPreferences::SingleClickBrowsing = GetBoolean("OPTS", K::SingleClick.Name(), K::SingleClick.Default());
        mPreferences::SortFoldersFirst = GetBoolean("OPTS", K::SortFoldersFirst.Name(), K::SortFoldersFirst.Default());
    }
}

PrefMgr::~PrefMgr()
{
    // An exception leaving a destructor would end the program.
    try {
        ClosePrefs();
    } catch (...) {}
}

// Answers whether ResFile is ready for use. Opened is set only on success, so after a failure the
// next call tries again from the start.
bool PrefMgr::CreatePrefsFile()
{
    if (Opened) return static_cast<bool>(ResFile);
    if (!PrefsFile) return false;
    fw::Ref<fw::FolderItem> folder = PrefsFile->Parent();
    // Directory ID 2 is the root of an HFS volume, so this checks the lock of the whole volume
    // before the file is touched.
    fw::Ref<fw::FolderItem> root = folder ? pluginkit::NewFolderItemMBS(folder->MacVRefNum(), 2, "") : nullptr;
    if (root && root->Locked()) return false;

    if (FileIsOK(PrefsFile)) {
        PrefsFile->Locked(false);
        ResFile = PrefsFile->OpenResourceFork();
        if (ResFile) {
            if (ResFile->GetResource("Ownr", 128) == "TRVX") {
                Opened = true;
                return true;
            }
            // The fork carries another owner mark: nothing is added to it, and with Opened still
            // false CanWrite stays false although ResFile is set.
            return false;
        }
    }
    const bool existed = FileIsOK(PrefsFile);
    ResFile = PrefsFile->CreateResourceFork("PrefsFile");
    if (!ResFile) return false;
    // Reached for an existing file too when its fork could not be opened; that file keeps its type
    // and creator.
    if (!existed) {
        PrefsFile->MacType("pref");
        PrefsFile->MacCreator("TRVX");
    }
    // The mark that the check above looks for the next time the file is opened.
    ResFile->AddResource("TRVX", "Ownr", 128, "Owner ID");
    Opened = true;
    return true;
}

bool PrefMgr::CanWrite() const { return Opened && ResFile; }

void PrefMgr::ClosePrefs()
{
    if (!CanWrite()) return;
    ResFile->Close();
    // The next CreatePrefsFile then opens the fork again instead of using the closed one.
    Opened = false;
}

void PrefMgr::WOpenTrovexWNDs(fw::Window& window)
{
    std::string text = fw::Str(window.Left.Get()) + "," + fw::Str(window.Top.Get()) + "," +
                       fw::Str(window.Width.Get()) + "," + fw::Str(window.Height.Get());
    // The random suffix gives each window an entry of its own; under one fixed name WriteSTR would
    // reuse the same resource ID. The names are not needed for reading, as RGetTrovexWNDs goes by
    // ID.
    SetString("TrovexWNDBNDS" + fw::Str(fw::Rnd()), text, "BNDS");
}

void PrefMgr::WriteSTR(const std::string& name, const std::string& data, const std::string& type)
{
    if (!CreatePrefsFile()) return;
    int32_t index = FindNamedResource(type, name);
    // A known name keeps its ID. A new one gets 128 plus the free slot, so slot 0 becomes ID 128.
    int32_t id = index == -1 ? 128 + FindNextAvailID(type) : ResFile->ResourceID(type, index);
    std::string bytes = data;
    // A Pascal string: one length byte, then the text.
    if (type == "STR ") bytes = fw::ChrB(static_cast<int32_t>(data.size())) + data;
    ResFile->AddResource(bytes, type, id, name);
}

void PrefMgr::SetFolderitem(const fw::Ref<pluginkit::MacAliasMBS>& alias)
{
    if (!alias) return;
    std::string data = alias->GetRecord();
    fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(alias);
    // The entry is named after the resolved item, so two items of the same name share one entry.
    // An alias that does not resolve to a usable item stores nothing.
    if (FileIsOK(item)) WriteSTR("Alias For " + item->Name(), data, "alis");
}

void PrefMgr::RemoveResource(const std::string& type)
{
    if (!CreatePrefsFile()) return;
    // Counts down so that a removal does not shift the entries still to be visited.
    for (int32_t i = ResFile->ResourceCount(type); i >= 0; --i) {
        ResFile->RemoveResource(type, ResFile->ResourceID(type, i));
        fw::YieldToEventLoop();
    }
}

// Answers the index of the first exact match, not its resource ID; -1 tells WriteSTR to allot a
// new ID.
int32_t PrefMgr::FindNamedResource(const std::string& type, const std::string& name)
{
    const int32_t count = ResFile->ResourceCount(type);
    for (int32_t i = 0; i <= count; ++i) {
        if (ResFile->ResourceName(type, i) == name) return i;
        fw::YieldToEventLoop();
    }
    return -1;
}

// Answers a slot counted from 0, not an ID: the first index whose resource has no data, else one
// past the count.
int32_t PrefMgr::FindNextAvailID(const std::string& type)
{
    const int32_t count = ResFile->ResourceCount(type);
    for (int32_t i = 0; i <= count; ++i) {
        if (ResFile->GetResource(type, ResFile->ResourceID(type, i)).empty()) return i;
        fw::YieldToEventLoop();
    }
    return count + 1;
}

std::string PrefMgr::ReadSTR(const std::string& type, const std::string& name, const std::string& defaultValue)
{
    std::string text;
    if (CreatePrefsFile()) {
        text = ResFile->GetNamedResource(type, name);
        // Drops the length byte that WriteSTR put in front. A stored empty string is therefore
        // empty again here and reads as the default.
        if (type == "STR " && !text.empty()) text.erase(0, 1);
    }
    return text.empty() ? defaultValue : text;
}

fw::Ref<fw::FolderItem> PrefMgr::ResolveRecord(const std::string& data, const std::string& name,
                                               const std::string& type)
{
    // A missing entry arrives as "" and ends here as nil.
    if (data.size() <= 1) return nullptr;
    fw::Ref<pluginkit::MacAliasMBS> alias = fw::New<pluginkit::MacAliasMBS>();
    alias->SetRecord(data);
    // Reading can write: if the alias asks for an update and Update answers 0, the new record goes
    // back under `name`, or under "Alias For " and the item's name when `name` is empty.
    fw::Ref<fw::FolderItem> item = alias->Resolve(nullptr, 2);
    // A record whose item moved is written back refreshed.
    if (item && alias->needsUpdate && alias->Update(nullptr, item) == 0)
        WriteSTR(name.empty() ? "Alias For " + item->Name() : name, alias->GetRecord(), type);
    return item;
}

fw::Ref<fw::FolderItem> PrefMgr::GetFolderItem(int32_t index)
{
    // The index is turned into a name first, because ReadSTR looks entries up by name.
    std::string name = ResFile->ResourceName("alis", index);
    std::string data = ReadSTR("alis", name, "");
    return ResolveRecord(data, std::string(), "alis");
}

int32_t PrefMgr::GetInteger(const std::string& type, const std::string& name, int32_t defaultValue)
{
    // The default travels as text too, so 20 becomes "20" and is parsed like a stored value.
    return fw::ToInt32(fw::Val(ReadSTR(type, name, fw::Str(defaultValue))));
}

void PrefMgr::SetInteger(const std::string& name, int32_t value, const std::string& type)
{
    WriteSTR(name, fw::Str(value), type);
}

void PrefMgr::SetString(const std::string& name, const std::string& text, const std::string& type)
{
    WriteSTR(name, text, type);
}

bool PrefMgr::GetBoolean(const std::string& type, const std::string& name, bool defaultValue)
{
    return MGlobals::IntToBool(GetInteger(type, name, MGlobals::BoolToInt(defaultValue)));
}

void PrefMgr::SetBoolean(const std::string& name, bool value, const std::string& type)
{
    SetInteger(name, value ? 1 : 0, type);
}

std::string PrefMgr::RGetTrovexWNDs(int32_t index, const std::string& defaultValue)
{
    if (!CreatePrefsFile()) return defaultValue;
    // `index` counts from 1: 1 reads ID 128, the first ID that WriteSTR gives out.
    std::string text = ResFile->GetResource("BNDS", index + 127);
    return text.empty() ? defaultValue : text;
}

void PrefMgr::SetColor(const std::string& name, fw::Color colour, const std::string& type)
{
    WriteSTR(name, ColorText(colour), type);
}

fw::Color PrefMgr::GetColor(const std::string& type, const std::string& name, fw::Color defaultValue)
{
    std::string text = ReadSTR(type, name, ColorText(defaultValue));
    // Fields count from 1, so "255,128,0" gives red 255, green 128 and blue 0.
    auto field = [&](int64_t n) { return fw::ToInt32(fw::Val(fw::NthField(text, ",", n))); };
    return fw::RGB(field(1), field(2), field(3));
}

void PrefMgr::SetFile(const std::string& name, const fw::Ref<fw::FolderItem>& file, const std::string& type)
{
    if (!FileIsOK(file)) return;
    fw::Ref<pluginkit::MacAliasMBS> alias = FileCommands::CreateAliasRecord(file);
    WriteSTR(name, alias->GetRecord(), type);   // NilObjectException when no record could be made
}

fw::Ref<fw::FolderItem> PrefMgr::GetFile(const std::string& name, fw::Color, const std::string& type)
{
    // Passing `name` on makes a refreshed record replace this entry instead of starting an "Alias
    // For" one.
    return ResolveRecord(ReadSTR(type, name, ""), name, type);
}
