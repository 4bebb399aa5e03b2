/*
 * Answers the version document's address: an override when one is set, else a default built from
 * kSite on first use, both kept in function-local statics that tests can replace.
 */
#include "core/MakerSite.h"

namespace MakerSite {
namespace {
std::string& Override()
{
    static std::string url;
    return url;
}
std::string& Default()
{
    static std::string url = std::string(kSite) + "/pads/trovexPAD.plist";
    return url;
}
}   // namespace

std::string VersionDocumentURL()
{
    if (!Override().empty()) return Override();
    return Default();
}

void SetVersionDocumentURLForTesting(std::string url) { Override() = std::move(url); }

void SetDefaultVersionDocumentURLForTesting(std::string url) { Default() = std::move(url); }

}   // namespace MakerSite
