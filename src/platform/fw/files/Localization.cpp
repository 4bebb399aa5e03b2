/*
 * Finds the text for a key in the .strings tables of a resources folder, trying language folders
 * in order of preference. SystemGetLocalizedString walks the candidate names, has TableFor load
 * each table on first need through Parser, and stops at the first table with the key. One
 * process-wide Store holds the candidates, the tables and the test overrides. Helpers that take a
 * Store& expect its mutex to be held already, as the public functions using it do.
 */
#include "platform/fw/files/Localization.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/fw/files/Bundle.h"

namespace fw {
namespace {

using Table = std::unordered_map<std::string, std::string>;

struct Store {
    std::mutex mutex;
    std::string resourcesOverride;
    std::vector<std::string> languagesOverride;
    bool haveCandidates = false;
    std::vector<std::string> candidates;                          // .lproj names, in look-up order
    std::map<std::string, std::shared_ptr<const Table>> tables;   // nil: no file
};

Store& TheStore()
{
    // Allocated and never deleted, so a look-up made while static objects are being destroyed at
    // exit still finds it alive.
    static Store* store = new Store;
    return *store;
}

// Appends one code point as one to four bytes; U+20AC, for example, takes the three-byte branch
// and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp)
{
    // Surrogates and values past the Unicode range have no UTF-8 form, so they become the
    // replacement character and the output stays valid.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Characters allowed in a word without quotes. As '/' is among them, "//" inside such a word is
// text: comments are recognised only between tokens.
bool IsBareChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '$' || c == ':' || c == '/' || c == '-' || c == '+';
}

// Makes a forward pass over the text with i_ as its only moving state. The text is held by
// reference and must outlive the parser. The helpers leave i_ after what they consumed, even on
// failure; Run is what brings it back.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text)
    {
        // Skips a UTF-8 byte order mark. Its first byte cannot begin a token, so left in place it
        // would cost the first entry.
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
    }

    std::vector<std::pair<std::string, std::string>> Run()
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (;;) {
            SkipSpace();
            if (i_ >= s_.size()) break;
            size_t start = i_;
            std::string key, value;
            bool ok = Token(key);
            if (ok) {
                SkipSpace();
                ok = Take('=');
            }
            if (ok) {
                SkipSpace();
                ok = Token(value);
            }
            if (ok) {
                SkipSpace();
                ok = Take(';');
            }
            if (ok) {
                out.emplace_back(std::move(key), std::move(value));
                continue;
            }
            // A bad entry: go on with the line after the one it started on.
            size_t nl = s_.find('\n', start);
            // Going back by line limits the damage: when "a" = "b" lacks its semicolon, the
            // failure shows only at the next line's key, yet that line is read again and kept.
            // `start` is never on a newline, so each round moves forward and the loop ends.
            i_ = nl == std::string::npos ? s_.size() : nl + 1;
        }
        return out;
    }

private:
    bool Take(char c)
    {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    void SkipSpace()
    {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++i_;
            } else if (s_.compare(i_, 2, "//") == 0) {
                size_t nl = s_.find('\n', i_);
                i_ = nl == std::string::npos ? s_.size() : nl + 1;
            } else if (s_.compare(i_, 2, "/*") == 0) {
                size_t end = s_.find("*/", i_ + 2);
                // An unclosed comment swallows the rest of the text.
                i_ = end == std::string::npos ? s_.size() : end + 2;
            } else {
                break;
            }
        }
    }

    // Reads a bare word or a quoted string, which may be empty or run over several lines. On
    // false, `out` may hold part of the text; Run throws it away.
    bool Token(std::string& out)
    {
        if (i_ >= s_.size()) return false;
        if (s_[i_] != '"') {
            size_t b = i_;
            while (i_ < s_.size() && IsBareChar(s_[i_])) ++i_;
            // No character taken is a failure; otherwise "= x;" would pass as an entry with an
            // empty key.
            if (i_ == b) return false;
            out.assign(s_, b, i_ - b);
            return true;
        }
        ++i_;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            char e = s_[i_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'U':
            case 'u': {
                uint32_t unit = 0;
                if (!Hex4(unit)) return false;
                // Escapes are UTF-16 units, so a character beyond U+FFFF takes two: \UD83D\UDE00
                // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (unit >= 0xD800 && unit <= 0xDBFF &&
                    (s_.compare(i_, 2, "\\U") == 0 || s_.compare(i_, 2, "\\u") == 0)) {
                    size_t save = i_;
                    i_ += 2;
                    uint32_t low = 0;
                    if (Hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        // The second escape is no low surrogate, so it is left to be read on its
                        // own; the unpaired first one becomes U+FFFD in AppendUtf8.
                        i_ = save;
                    }
                }
                AppendUtf8(out, unit);
                break;
            }
            default:
                out += e;
                break;   // \" \\ \' and anything else stand for themselves
            }
        }
        return false;   // no closing quote
    }

    // Takes one to four digits, stopping at the first other character: \UE9x is U+00E9 followed by
    // "x". Fails only when there is no digit at all.
    bool Hex4(uint32_t& v)
    {
        v = 0;
        int n = 0;
        while (n < 4 && i_ < s_.size()) {
            char c = s_[i_];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) break;
            v = v * 16 + uint32_t(d);
            ++i_;
            ++n;
        }
        return n > 0;
    }

    const std::string& s_;
    size_t i_ = 0;
};

// A name already listed keeps its earlier place, as the order is the order of preference.
void AddCandidate(std::vector<std::string>& list, const std::string& name)
{
    if (name.empty()) return;
    for (auto& n : list)
        if (n == name) return;
    list.push_back(name);
}

std::vector<std::string> CandidatesFor(const std::vector<std::string>& languages)
{
    std::vector<std::string> out;
    for (const auto& lang : languages) {
        // "zh-Hans-CN": zh-Hans-CN, zh_Hans_CN, zh-Hans, zh_Hans, zh.
        std::string tag = lang;
        while (!tag.empty()) {
            std::string underscored = tag;
            for (auto& c : underscored)
                if (c == '-') c = '_';
            std::string dashed = tag;
            for (auto& c : dashed)
                if (c == '_') c = '-';
            // The spelling as given comes first, then the variants: "pt_BR" adds pt_BR, pt-BR and,
            // on the next round, pt.
            AddCandidate(out, tag);
            AddCandidate(out, dashed);
            AddCandidate(out, underscored);
            size_t cut = tag.find_last_of("-_");
            if (cut == std::string::npos) break;
            tag.resize(cut);
        }
    }
    // English comes last unless the user's list has it earlier: "en-GB", "fr" gives en-GB, en_GB,
    // en, fr, English.
    AddCandidate(out, "en");
    AddCandidate(out, "English");
    return out;
}

const std::vector<std::string>& Candidates(Store& st)
{
    if (!st.haveCandidates) {
        std::vector<std::string> languages = st.languagesOverride;
        // An empty override means the system's own list. It is read once, so a later change of the
        // system's languages goes unnoticed until the candidates are reset.
        if (languages.empty()) {
            const QStringList ui = QLocale::system().uiLanguages();
            for (const QString& l : ui) languages.push_back(l.toStdString());
        }
        st.candidates = CandidatesFor(languages);
        st.haveCandidates = true;
    }
    return st.candidates;
}

std::shared_ptr<const Table> TableFor(Store& st, const std::string& lproj)
{
    auto it = st.tables.find(lproj);
    // A null table is an answer too: it says that the file could not be opened before.
    if (it != st.tables.end()) return it->second;
    std::string resources = st.resourcesOverride.empty() ? BundleResourcesPath() : st.resourcesOverride;
    std::ifstream in(resources + "/" + lproj + ".lproj/Localizable.strings", std::ios::binary);
    std::shared_ptr<const Table> table;
    if (in) {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto t = std::make_shared<Table>();
        // When a key occurs twice in a file, the later value wins.
        for (auto& [k, v] : ParseStringsFile(text)) t->insert_or_assign(std::move(k), std::move(v));
        table = std::move(t);
    }
    // Stored even when null, so that a missing file is not tried again at each look-up.
    st.tables.emplace(lproj, table);
    return table;
}

}   // namespace

std::vector<std::pair<std::string, std::string>> ParseStringsFile(const std::string& text)
{
    return Parser(text).Run();
}

std::string SystemGetLocalizedString(const std::string& key, const std::string& defaultText)
{
    Store& st = TheStore();
    // Held while files are read too, so threads asking at the same time load a table once.
    std::lock_guard<std::mutex> lock(st.mutex);
    for (const auto& lproj : Candidates(st)) {
        auto table = TableFor(st, lproj);
        if (!table) continue;
        auto it = table->find(key);
        // An empty translation counts as found and ends the search.
        if (it != table->end()) return it->second;
    }
    return defaultText;
}

void SetLocalizationResourcesPathForTesting(const std::string& resourcesPath)
{
    Store& st = TheStore();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.resourcesOverride = resourcesPath;
    // These tables came from the former folder. The candidates depend on the languages alone and
    // stay.
    st.tables.clear();
}

void SetLocalizationLanguagesForTesting(const std::vector<std::string>& languages)
{
    Store& st = TheStore();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.languagesOverride = languages;
    // Makes the next look-up build the candidate list anew.
    st.haveCandidates = false;
    st.tables.clear();
}

}   // namespace fw
