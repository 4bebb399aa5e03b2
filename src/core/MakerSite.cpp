#include "core/MakerSite.h"

namespace MakerSite {
namespace {
std::string& Override() {
    static std::string url;
    return url;
}
}  // namespace

std::string VersionDocumentURL() {
    if (!Override().empty()) return Override();
    return std::string(kSite) + "/pads/trovexPAD.plist";
}

void SetVersionDocumentURLForTesting(std::string url) { Override() = std::move(url); }

}  // namespace MakerSite
