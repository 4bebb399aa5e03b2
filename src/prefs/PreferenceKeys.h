#pragma once

#include <cstdint>
#include <string_view>

// Every key of the preferences store. Each reader passes its own default to the getter;
// the defaults named here are those of the start-up readers.
namespace PreferenceKeys {

enum class Kind { Boolean, Int32, String, File, ThemeSet, WindowSet, FilterSet };

// Copied into globals at start-up.
inline constexpr const char* kUseTabs = "Use_Tabs";                          // Boolean, True
inline constexpr const char* kShowFileConnections = "Show_File_Connections"; // Boolean, False
inline constexpr const char* kShowInvisibles = "Show_Invisibles";           // Boolean, False
inline constexpr const char* kCheckForUpdate = "Check_For_Update";          // Boolean, False
// Held in mPreferences.
inline constexpr const char* kSelectExpanded = "Select_Expanded";           // Boolean, False
inline constexpr const char* kFolderSize = "Folder_Size";                   // Boolean, False
inline constexpr const char* kSingleClick = "Single_Click";                 // Boolean, False
inline constexpr const char* kSortFoldersFirst = "Sort_Folders_First";      // Boolean, False
inline constexpr const char* kMaxThumbnailSize = "Max_Thumbnail_Size";      // Int32, 20
// Browser window and file view.
inline constexpr const char* kStartAtLoc = "Start_At_Loc";                  // Int32, 1
inline constexpr const char* kDefaultFolder = "Default_Folder";             // file, nil
inline constexpr const char* kFolderListWidth = "Folder_List_Width";        // Int32, no reader
inline constexpr const char* kSpringLoading = "Spring_Loading";             // Int32, 15
inline constexpr const char* kLinksSize = "Links_Size";                     // Int32, 1
inline constexpr const char* kCollapseAll = "Collapse_All";                 // Boolean, True
inline constexpr const char* kFolderIconSize = "Folder_Icon_Size";          // Int32, 16
inline constexpr const char* kFileIconSize = "File_Icon_Size";              // Int32, 16
inline constexpr const char* kFileView = "File_View";                       // Int32, 2
inline constexpr const char* kListFont = "List_Font";                       // String, "System"
inline constexpr const char* kListSize = "List_Size";                       // String, "10"
inline constexpr const char* kShowCreated = "Show_Created";                 // Int32, 200
inline constexpr const char* kShowModified = "Show_Modified";               // Int32, 200
inline constexpr const char* kShowSize = "Show_Size";                       // Int32, 100
inline constexpr const char* kShowKind = "Show_Kind";                       // Int32, 200
// Colour themes and saved state.
inline constexpr const char* kSelectedTheme = "Selected_Theme";             // Int32, 0 at start-up, -1 in a new window
inline constexpr const char* kThemeSet = "ThemeSet";                        // TransportableThemes
inline constexpr const char* kAllTrovexSet = "All_TrovexSet";               // TransportableTrovexWindows
inline constexpr const char* kAllFilters = "All_Filters";                   // TransportableFilterSet
// File operations and sounds.
inline constexpr const char* kUseFinder = "Use_Finder";                     // Boolean, False
inline constexpr const char* kActivateFinder = "Activate_Finder";           // Boolean, True
inline constexpr const char* kSounds = "Sounds";                            // Boolean, True
// Used only by the preferences window.
inline constexpr const char* kIconSize = "Icon_Size";                       // Boolean, False
inline constexpr const char* kAutoSetIconsize = "Auto_Set_Iconsize";        // Boolean, False
inline constexpr const char* kTheme = "Theme";                              // Int32, no reader
inline constexpr const char* kColumnSeparators = "Column_Separators";       // Int32, 0
inline constexpr const char* kRowSeparators = "Row_Separators";             // Int32, 0

struct KeyInfo {
    std::string_view name;
    Kind kind;
};
// All keys with the kind of value each one holds.
inline constexpr KeyInfo kAllKeys[] = {
    {kUseTabs, Kind::Boolean},          {kShowFileConnections, Kind::Boolean}, {kShowInvisibles, Kind::Boolean},
    {kCheckForUpdate, Kind::Boolean},   {kSelectExpanded, Kind::Boolean},      {kFolderSize, Kind::Boolean},
    {kSingleClick, Kind::Boolean},      {kSortFoldersFirst, Kind::Boolean},    {kMaxThumbnailSize, Kind::Int32},
    {kStartAtLoc, Kind::Int32},         {kDefaultFolder, Kind::File},          {kFolderListWidth, Kind::Int32},
    {kSpringLoading, Kind::Int32},      {kLinksSize, Kind::Int32},             {kCollapseAll, Kind::Boolean},
    {kFolderIconSize, Kind::Int32},     {kFileIconSize, Kind::Int32},          {kFileView, Kind::Int32},
    {kListFont, Kind::String},          {kListSize, Kind::String},             {kShowCreated, Kind::Int32},
    {kShowModified, Kind::Int32},       {kShowSize, Kind::Int32},              {kShowKind, Kind::Int32},
    {kSelectedTheme, Kind::Int32},      {kThemeSet, Kind::ThemeSet},           {kAllTrovexSet, Kind::WindowSet},
    {kAllFilters, Kind::FilterSet},     {kUseFinder, Kind::Boolean},           {kActivateFinder, Kind::Boolean},
    {kSounds, Kind::Boolean},           {kIconSize, Kind::Boolean},            {kAutoSetIconsize, Kind::Boolean},
    {kTheme, Kind::Int32},              {kColumnSeparators, Kind::Int32},      {kRowSeparators, Kind::Int32},
};

// The start-up step right after Preferences::Load: "Use_Tabs" (True) into
// MGlobals::pUseTabs, "Show_File_Connections" (False) into MGlobals::pShowFileConnections,
// the five mPreferences settings from "Select_Expanded" (False), "Folder_Size" (False),
// "Max_Thumbnail_Size" (20), "Single_Click" (False), "Sort_Folders_First" (False), then
// "Show_Invisibles" (False) into MGlobals::ShowInvisibles.
void LoadStartupSettings();

}  // namespace PreferenceKeys
