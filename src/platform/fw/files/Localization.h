#pragma once

#include <string>
#include <vector>

namespace fw {

// The text for `key` in the user's language, looked up in
// <Resources>/<lang>.lproj/Localizable.strings for each of the user's languages in turn
// (then English); `defaultText` when none has the key. Each file is read once.
std::string SystemGetLocalizedString(const std::string& key, const std::string& defaultText);

// Parses the text of a Localizable.strings file ("key" = "value"; with /* */ and //
// comments and \" \\ \n \r \t \Uxxxx escapes). Bad entries are skipped.
std::vector<std::pair<std::string, std::string>> ParseStringsFile(const std::string& text);

// Test seams: another Resources folder (raw bytes) and another language list ("de-DE",
// "fr", ...). An empty folder / empty list goes back to the bundle and the system's
// languages. Both clear the cache.
void SetLocalizationResourcesPathForTesting(const std::string& resourcesPath);
void SetLocalizationLanguagesForTesting(const std::vector<std::string>& languages);

}   // namespace fw
