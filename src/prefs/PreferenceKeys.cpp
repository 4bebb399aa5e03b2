#include "prefs/PreferenceKeys.h"

#include "core/MGlobals.h"
#include "prefs/Preferences.h"
#include "prefs/mPreferences.h"

namespace PreferenceKeys {

void LoadStartupSettings()
{
    MGlobals::pUseTabs = Preferences::BooleanValue(kUseTabs, true);
    MGlobals::pShowFileConnections = Preferences::BooleanValue(kShowFileConnections, false);
    mPreferences::SelectExpanded = Preferences::BooleanValue(kSelectExpanded, false);
    mPreferences::CalculateFolderSize = Preferences::BooleanValue(kFolderSize, false);
    mPreferences::MaxThumbnailSize = Preferences::IntegerValue(kMaxThumbnailSize, 20);
    mPreferences::SingleClickBrowsing = Preferences::BooleanValue(kSingleClick, false);
    mPreferences::SortFoldersFirst = Preferences::BooleanValue(kSortFoldersFirst, false);
    MGlobals::ShowInvisibles = Preferences::BooleanValue(kShowInvisibles, false);
}

}  // namespace PreferenceKeys
