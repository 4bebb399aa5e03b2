#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

class TransportableFilterSet;
class TransportableThemes;
class TransportableTrovexWindows;

// The key table of the preferences store: every setting's key, the kind of value stored
// under it and the default its readers get, each stated here once. The rest of the
// program reads and writes settings only through these typed keys, never by spelling a
// key: `PreferenceKeys::UseTabs()` answers the stored Boolean or True,
// `PreferenceKeys::UseTabs.Set(false)` stores one (in memory, until Preferences::Save).
namespace PreferenceKeys {

// The four kinds that the store's typed getters and setters know (Preferences.h).
struct Boolean {
    using Value = bool;
    using Default = bool;
    static bool Get(const char* key, bool defaultValue);
    static void Set(const char* key, bool value);
};
struct Int32 {
    using Value = int32_t;
    using Default = int32_t;
    static int32_t Get(const char* key, int32_t defaultValue);
    static void Set(const char* key, int32_t value);
};
struct String {
    using Value = std::string;
    using Default = const char*;
    static std::string Get(const char* key, const std::string& defaultValue);
    static void Set(const char* key, const std::string& value);
};
// A file entry's default is always nil; a stored file that can no longer be found also
// answers nil.
struct File {
    using Value = fw::Ref<fw::FolderItem>;
    using Default = std::nullptr_t;
    static fw::Ref<fw::FolderItem> Get(const char* key, const fw::Ref<fw::FolderItem>& defaultValue);
    static void Set(const char* key, const fw::Ref<fw::FolderItem>& value);
};

// One setting: its key and default. Reading answers the stored value when the key holds
// one of this kind, else the default (a missing key, a value of another kind, a document
// that could not be read).
template <class Kind>
class Key {
public:
    using Value = typename Kind::Value;
    constexpr Key(const char* name, typename Kind::Default defaultValue) : name_(name), default_(defaultValue) {}

    constexpr const char* Name() const { return name_; }
    Value Default() const { return Value(default_); }
    Value operator()() const { return Kind::Get(name_, Default()); }
    void Set(const Value& value) const { Kind::Set(name_, value); }
    // The same key read with another default, for the few readers that pass their own.
    constexpr Key WithDefault(typename Kind::Default defaultValue) const { return Key(name_, defaultValue); }

private:
    const char* name_;
    typename Kind::Default default_;
};

// A setting stored as a value object (the theme, window and filter sets). Reading answers
// the stored object itself (not a copy), or nil when the key is absent or holds another
// kind; readers treat nil as an empty set.
template <class T>
class ObjectKey {
public:
    constexpr explicit ObjectKey(const char* name) : name_(name) {}

    constexpr const char* Name() const { return name_; }
    fw::Ref<T> operator()() const;
    void Set(const fw::Ref<T>& value) const;

private:
    const char* name_;
};

using BooleanKey = Key<Boolean>;
using IntegerKey = Key<Int32>;
using StringKey = Key<String>;
using FolderItemKey = Key<File>;

// Copied into globals at start-up (LoadStartupSettings).
inline constexpr BooleanKey UseTabs{"Use_Tabs", true};   // MGlobals::pUseTabs
// The same setting under the name some documents were written with; read only when
// "Use_Tabs" is absent (LoadStartupSettings).
inline constexpr BooleanKey UseTabsOtherName{"Tabs", true};
inline constexpr BooleanKey ShowFileConnections{"Show_File_Connections", false};   // MGlobals::pShowFileConnections
inline constexpr BooleanKey ShowInvisibles{"Show_Invisibles", false};              // MGlobals::ShowInvisibles
inline constexpr BooleanKey CheckForUpdate{"Check_For_Update", false};
// Held in mPreferences.
inline constexpr BooleanKey SelectExpanded{"Select_Expanded", false};
inline constexpr BooleanKey FolderSize{"Folder_Size", false};
inline constexpr BooleanKey SingleClick{"Single_Click", false};
inline constexpr BooleanKey SortFoldersFirst{"Sort_Folders_First", false};
inline constexpr IntegerKey MaxThumbnailSize{"Max_Thumbnail_Size", 20};   // units of 102,400 bytes
// Browser window and file view.
inline constexpr IntegerKey StartAtLoc{"Start_At_Loc", 1};   // 0 last place, 1 home, 2 DefaultFolder
inline constexpr FolderItemKey DefaultFolder{"Default_Folder", nullptr};
inline constexpr IntegerKey FolderListWidth{"Folder_List_Width", 0};   // written, never read
inline constexpr IntegerKey SpringLoading{"Spring_Loading", 15};       // drag-over events
inline constexpr IntegerKey LinksSize{"Links_Size", 1};                // shelf: 0 hidden, 1 small, 2 medium, 3 large
inline constexpr BooleanKey CollapseAll{"Collapse_All", true};
inline constexpr IntegerKey FolderIconSize{"Folder_Icon_Size", 16};   // pixels, 16 to 128
inline constexpr IntegerKey FileIconSize{"File_Icon_Size", 16};
inline constexpr IntegerKey FileView{"File_View", 2};   // 0 list, 1 icons, 2 details, 3 thumbnails, 4 compact
inline constexpr StringKey ListFont{"List_Font", "System"};
inline constexpr StringKey ListSize{"List_Size", "10"};   // text; the lists use its number
// Column widths in pixels of the details view; 0 hides the column.
inline constexpr IntegerKey ShowCreated{"Show_Created", 200};
inline constexpr IntegerKey ShowModified{"Show_Modified", 200};
inline constexpr IntegerKey ShowSize{"Show_Size", 100};
inline constexpr IntegerKey ShowKind{"Show_Kind", 200};
// Colour themes and saved state. A theme number counts from 1; -1 is the built-in colours.
inline constexpr IntegerKey SelectedTheme{"Selected_Theme", -1};
// Start-up passes 0, so a first start applies "theme 0", finds none and stores -1.
inline constexpr IntegerKey SelectedThemeAtStartUp = SelectedTheme.WithDefault(0);
inline constexpr ObjectKey<TransportableThemes> ThemeSet{"ThemeSet"};
// Read back by the document's decoder into TransportManager::TrovexWindowSets.
inline constexpr ObjectKey<TransportableTrovexWindows> AllTrovexSet{"All_TrovexSet"};
inline constexpr ObjectKey<TransportableFilterSet> AllFilters{"All_Filters"};
// File operations and sounds.
inline constexpr BooleanKey UseFinder{"Use_Finder", false};
inline constexpr BooleanKey ActivateFinder{"Activate_Finder", true};
inline constexpr BooleanKey Sounds{"Sounds", true};
// Used only by the preferences window.
inline constexpr BooleanKey IconSize{"Icon_Size", false};
inline constexpr BooleanKey AutoSetIconsize{"Auto_Set_Iconsize", false};
inline constexpr IntegerKey Theme{"Theme", 0};   // written, never read
inline constexpr IntegerKey ColumnSeparators{"Column_Separators", 0};
inline constexpr IntegerKey RowSeparators{"Row_Separators", 0};

// The start-up step right after Preferences::Load: UseTabs into MGlobals::pUseTabs,
// ShowFileConnections into MGlobals::pShowFileConnections, the five mPreferences settings
// (SelectExpanded, FolderSize, MaxThumbnailSize, SingleClick, SortFoldersFirst), then
// ShowInvisibles into MGlobals::ShowInvisibles.
void LoadStartupSettings();

}   // namespace PreferenceKeys
