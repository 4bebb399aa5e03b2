// The update check's address under test: the default asks nothing beyond this machine, a test's
// own address holds until it is cleared, and clearing it comes back to that default.

#include <gtest/gtest.h>

#include <string>

#include "core/MakerSite.h"
#include "support/LocalWebServer.h"

namespace {

TEST(MakerSiteTest, TestsReachOnlyTheirOwnAddressOrALoopbackPortWhereNothingListens)
{
    EXPECT_EQ(MakerSite::VersionDocumentURL(), testsupport::kUnreachableVersionDocumentURL);
    EXPECT_EQ(MakerSite::VersionDocumentURL().find(MakerSite::kHost), std::string::npos);

    MakerSite::SetVersionDocumentURLForTesting("https://127.0.0.1:8443/pads/trovexPAD.plist");
    EXPECT_EQ(MakerSite::VersionDocumentURL(), "https://127.0.0.1:8443/pads/trovexPAD.plist");
    MakerSite::SetVersionDocumentURLForTesting("");
    EXPECT_EQ(MakerSite::VersionDocumentURL(), testsupport::kUnreachableVersionDocumentURL);
}

}   // namespace
