/*
 * Connects the typed keys to the Preferences store: each kind forwards to the getter and setter of
 * its own type, and object keys cast the stored object to their class. LoadStartupSettings then
 * copies the settings kept in globals, so Preferences has to be loaded before it runs.
 */
#include "prefs/PreferenceKeys.h"

#include "core/MGlobals.h"
#include "prefs/Preferences.h"
#include "prefs/TransportableFilterSet.h"
#include "prefs/TransportableThemes.h"
#include "prefs/TransportableTrovexWindows.h"
#include "prefs/mPreferences.h"

namespace PreferenceKeys {

bool Boolean::Get(const char* key, bool defaultValue) { return Preferences::BooleanValue(key, defaultValue); }
void Boolean::Set(const char* key, bool value) { Preferences::SetBooleanValue(key, value); }

int32_t Int32::Get(const char* key, int32_t defaultValue) { return Preferences::IntegerValue(key, defaultValue); }
void Int32::Set(const char* key, int32_t value) { Preferences::SetIntegerValue(key, value); }

std::string String::Get(const char* key, const std::string& defaultValue)
{
    return Preferences::StringValue(key, defaultValue);
}
void String::Set(const char* key, const std::string& value) { Preferences::SetStringValue(key, value); }

fw::Ref<fw::FolderItem> File::Get(const char* key, const fw::Ref<fw::FolderItem>& defaultValue)
{
    return Preferences::FolderItemValue(key, defaultValue);
}
void File::Set(const char* key, const fw::Ref<fw::FolderItem>& value) { Preferences::SetFolderItemValue(key, value); }

template <class T>
fw::Ref<T> ObjectKey<T>::operator()() const
{
    // A stored object of another class comes out of the cast as nil.
    return Preferences::ObjectValue(name_).template As<T>();
}

template <class T>
void ObjectKey<T>::Set(const fw::Ref<T>& value) const
{
    Preferences::SetObjectValue(name_, value);
}

// The ObjectKey bodies are in this file, so a new object type needs a line here or its users fail
// to link.
template class ObjectKey<TransportableThemes>;
template class ObjectKey<TransportableTrovexWindows>;
template class ObjectKey<TransportableFilterSet>;

void LoadStartupSettings()
{
    // The older name supplies the default for the newer one. With "Use_Tabs" absent and "Tabs"
    // False the result is False; with both absent it is True; a stored "Use_Tabs" wins over
    // either.
    MGlobals::pUseTabs = UseTabs.WithDefault(UseTabsOtherName())();
    MGlobals::pShowFileConnections = ShowFileConnections();
    mPreferences::SelectExpanded = SelectExpanded();
    mPreferences::CalculateFolderSize = FolderSize();
    mPreferences::MaxThumbnailSize = MaxThumbnailSize();
    mPreferences::SingleClickBrowsing = SingleClick();
    mPreferences::SortFoldersFirst = SortFoldersFirst();
    MGlobals::ShowInvisibles = ShowInvisibles();
}

}   // namespace PreferenceKeys
