#pragma once

// The table of every localized text: key, English text and the accessor that looks it up.
// For code that has to enumerate the texts (checks of locale files, tests).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LocalizedTexts {

struct Entry {
    std::string_view key;       // "Localization.kFileGetInfo", "kCommonStrings.kOK"
    std::string_view english;   // the text returned when the running language has none
    std::string (*accessor)();
};

// All texts, common texts first, each key once.
const std::vector<Entry>& All();

// The entry of a key (exact case), or nullptr.
const Entry* Find(std::string_view key);

namespace detail {
std::span<const Entry> CommonStrings();
std::span<const Entry> MenuTexts();
std::span<const Entry> BrowserTexts();
std::span<const Entry> PrefsTexts();
std::span<const Entry> InfoTexts();
std::span<const Entry> ToolTexts();
std::span<const Entry> FileMessages();
}   // namespace detail

}   // namespace LocalizedTexts
