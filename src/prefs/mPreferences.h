#pragma once

#include <cstdint>

// Five settings held in memory because they are consulted often (sorting, the folder
// tree's clicks, listing). Filled from their keys at start-up (PreferenceKeys::
// LoadStartupSettings) and set again when the preferences window is confirmed.
namespace mPreferences {
inline bool SelectExpanded = false;        // PreferenceKeys::SelectExpanded
inline bool CalculateFolderSize = false;   // PreferenceKeys::FolderSize
inline int32_t MaxThumbnailSize = 0;       // PreferenceKeys::MaxThumbnailSize, units of 102,400 bytes
inline bool SingleClickBrowsing = false;   // PreferenceKeys::SingleClick
inline bool SortFoldersFirst = false;      // PreferenceKeys::SortFoldersFirst
}   // namespace mPreferences
