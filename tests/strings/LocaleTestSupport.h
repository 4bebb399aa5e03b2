#pragma once

// A throw-away Resources folder for the localized look-up: language folders with their
// Localizable.strings, made in a temporary directory and pointed at while the object lives.

#include "platform/fw/files/Localization.h"
#include "support/FileFixture.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace trovex_test {

class LocaleFolder {
public:
    LocaleFolder() : root_(dir_.path()) {}
    ~LocaleFolder()
    {
        fw::SetLocalizationResourcesPathForTesting("");
        fw::SetLocalizationLanguagesForTesting({});
    }
    LocaleFolder(const LocaleFolder&) = delete;
    LocaleFolder& operator=(const LocaleFolder&) = delete;

    // Writes <root>/<lang>.lproj/Localizable.strings with the given bytes.
    void Write(const std::string& lang, const std::string& contents)
    {
        auto dir = root_ / (lang + ".lproj");
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / "Localizable.strings", std::ios::binary | std::ios::trunc);
        out << contents;
        if (!out) throw std::runtime_error("cannot write strings file");
    }

    // Points the look-up at this folder with the given preferred languages.
    void Activate(const std::vector<std::string>& languages)
    {
        fw::SetLocalizationResourcesPathForTesting(root_.string());
        fw::SetLocalizationLanguagesForTesting(languages);
    }

    const std::filesystem::path& Root() const { return root_; }

private:
    testfs::TempDir dir_;
    std::filesystem::path root_;
};

// A key or value written as a quoted Localizable.strings literal.
inline std::string StringsLiteral(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

}   // namespace trovex_test
