#pragma once

#include <cstdint>

// Five settings held in memory because they are consulted often (sorting, the folder
// tree's clicks, listing). Filled from their keys at start-up (PreferenceKeys::
// LoadStartupSettings) and set again when the preferences window is confirmed.
namespace mPreferences {
inline bool SelectExpanded = false;        // "Select_Expanded"
inline bool CalculateFolderSize = false;   // "Folder_Size"
inline int32_t MaxThumbnailSize = 0;       // "Max_Thumbnail_Size", units of 102,400 bytes
inline bool SingleClickBrowsing = false;   // "Single_Click"
inline bool SortFoldersFirst = false;      // "Sort_Folders_First"
}  // namespace mPreferences
