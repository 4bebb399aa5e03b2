#pragma once

#include <string>

// Where the maker is reached: the help pages, the update check and the issue reports all
// point here. The host is a placeholder, replaced before a release.
namespace MakerSite {

inline constexpr const char* kHost = "www.quenbrook.com";
inline constexpr const char* kSite = "https://www.quenbrook.com";
inline constexpr const char* kSupportAddress = "support@quenbrook.com";
inline constexpr const char* kTechSupportPage = "https://www.quenbrook.com/techsupport.php";
inline constexpr const char* kPrivacyPage = "https://www.quenbrook.com/privacy.php";

// The version document the update check reads; tests point it at a local server.
std::string VersionDocumentURL();
void SetVersionDocumentURLForTesting(std::string url);   // empty restores the default
// The test main makes the default an address where nothing answers, so that no test reaches
// the real host by leaving the address alone.
void SetDefaultVersionDocumentURLForTesting(std::string url);

}   // namespace MakerSite
