/*
 * Joins the texts of the separate table files into one list on first use, and builds a hash index
 * over that list on the first lookup.
 */
#include "strings/LocalizedTexts.h"

#include <unordered_map>

namespace LocalizedTexts {

const std::vector<Entry>& All()
{
    static const std::vector<Entry> all = [] {
        std::vector<Entry> v;
        for (auto part : {detail::CommonStrings(), detail::MenuTexts(), detail::BrowserTexts(), detail::PrefsTexts(),
                          detail::InfoTexts(), detail::ToolTexts(), detail::FileMessages()})
            v.insert(v.end(), part.begin(), part.end());
        return v;
    }();
    return all;
}

const Entry* Find(std::string_view key)
{
    // Points into the vector of All(), which does not change once built; emplace keeps the first
    // entry should a key repeat.
    static const std::unordered_map<std::string_view, const Entry*> byKey = [] {
        std::unordered_map<std::string_view, const Entry*> m;
        for (const Entry& e : All()) m.emplace(e.key, &e);
        return m;
    }();
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second;
}

}   // namespace LocalizedTexts
