/*
 * Checks how a Vers object decodes a 'vers' resource and how it picks one resource by id from the
 * fork of an item. The first test hands raw bytes straight to Decode and compares the decoded
 * fields. The others write a data file and a "._" AppleDouble sidecar next to it, then let the
 * constructor find and decode the resource. A resource that is absent or unreadable is expected to
 * leave the text fields empty rather than raise an error.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <string>

#include "info/Vers.h"
#include "platform/fw/files/ResourceFork.h"
#include "support/FileFixture.h"
#include "support/ForkBytes.h"

namespace {

using testfs::TempDir;

// Taking ints lets a case write 0x80 or 0xFF without a narrowing error. Zero bytes survive,
// because the string is built by appending and not from a C string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// The version resource of the description: 1.2.3, released, "1.2.3 final".
std::string Sample() { return Bytes({0x01, 0x23, 0x80, 0x00, 0x00, 0x00, 5}) + "1.2.3" + Bytes({11}) + "1.2.3 final"; }

// A resource fork holding 'vers' resources.
std::string Fork(std::initializer_list<std::pair<int16_t, std::string>> resources)
{
    std::vector<fw::ResourceFork::Resource> list;
    for (const auto& [id, data] : resources) {
        fw::ResourceFork::Resource r;
        r.type = "vers";
        r.id = id;
        r.data = data;
        list.push_back(r);
    }
    return fw::ResourceFork::Serialize(list);
}

TEST(VersTest, DecodesEachFieldOfTheResource)
{
    struct Case {
        std::string data;
        std::string minor, stage, prerelease;
        int32_t region;
        std::string shortText, longText;
    };
    // In the second row 0xFF gives "255" but FF FE gives -2, so the prerelease byte is unsigned
    // and the region is a signed big-endian pair. 0xA3 splits into its nibbles 10 and 3. The stage
    // bytes 0x50 and 0x00 have no name and give an empty string.
    const Case cases[] = {
        {Sample(), "2.3", "Released", "0", 0, "1.2.3", "1.2.3 final"},
        {Bytes({0x01, 0x00, 0x20, 0xFF, 0xFF, 0xFE, 0, 2}) + "ab", "0.0", "Development", "255", -2, "", "ab"},
        {Bytes({0x01, 0x10, 0x40, 0x07, 0x00, 0x03, 1}) + "x" + Bytes({0}), "1.0", "Alpha", "7", 3, "x", ""},
        {Bytes({0x01, 0xA3, 0x60, 0, 0, 0, 0, 0}), "10.3", "Beta", "0", 0, "", ""},
        {Bytes({0x01, 0x23, 0x50, 0, 0, 0, 0, 0}), "2.3", "", "0", 0, "", ""},
        {Bytes({0x01, 0x23, 0x00, 0, 0, 0, 0, 0}), "2.3", "", "0", 0, "", ""},
        // Ends right after the short string: no long string.
        {Bytes({0x01, 0x23, 0x80, 0, 0, 0, 3}) + "1.0", "2.3", "Released", "0", 0, "1.0", ""},
        // Strings that run past the data are not read.
        {Bytes({0x01, 0x23, 0x80, 0, 0, 0, 9}) + "1.0", "2.3", "Released", "0", 0, "", ""},
        {Bytes({0x01, 0x23, 0x80, 0, 0, 0, 1}) + "1" + Bytes({40}) + "short", "2.3", "Released", "0", 0, "1", ""},
        // Too short for the fixed fields.
        {Bytes({0x01, 0x23, 0x80}), "", "", "", 0, "", ""},
    };
    for (const Case& c : cases) {
        // With no item behind the object, the fields compared below come from Decode alone.
        Vers v(0, nullptr);
        v.Decode(c.data);
        EXPECT_EQ(v.minRevLevel, c.minor) << testing::PrintToString(c.data);
        EXPECT_EQ(v.DevStage, c.stage) << testing::PrintToString(c.data);
        EXPECT_EQ(v.PrereleaseVersionLevel, c.prerelease);
        EXPECT_EQ(v.RegionCode, c.region);
        EXPECT_EQ(v.VersionNumber, c.shortText);
        EXPECT_EQ(v.VersionMessage, c.longText) << testing::PrintToString(c.data);
    }
}

TEST(VersTest, ReadsOnlyTheAskedIdOfTheItemsFork)
{
    TempDir dir;
    testfs::WriteFile(dir / "app", "data");
    testfs::WriteFile(dir / "._app", testfs::AppleDouble(Fork({{1, Sample()}, {2, Sample() + "x"}})));
    testfs::WriteFile(dir / "only2", "data");
    testfs::WriteFile(dir / "._only2", testfs::AppleDouble(Fork({{2, Sample()}})));
    testfs::WriteFile(dir / "corrupt", "data");
    // This sidecar ends after seven bytes, long before an AppleDouble header is complete.
    testfs::WriteFile(dir / "._corrupt", testfs::BigEndian32(0x00051607) + "\xff\xff\xff");
    struct Case {
        const char* name;
        int32_t id;
        const char* message;
    };
    // A missing id is not replaced by a neighbour: "only2" holds just id 2, so asking for 1 finds
    // nothing.
    const Case cases[] = {{"app", 1, "1.2.3 final"},   {"app", 3, ""},    {"app", 0, ""}, {"only2", 1, ""},
                          {"only2", 2, "1.2.3 final"}, {"corrupt", 1, ""}};
    for (const Case& c : cases) {
        Vers v(c.id, fw::FolderItem::FromPath(dir / c.name));
        // The asked id is kept even when no resource was found for it.
        EXPECT_EQ(v.versID, c.id);
        EXPECT_EQ(v.VersionMessage, c.message) << c.name << " " << c.id;
        // The sample bytes would give "Released", so an empty stage shows that nothing was
        // decoded.
        if (std::string(c.message).empty()) {
            EXPECT_EQ(v.DevStage, "") << c.name << " " << c.id;
        }
    }
}

// A sidecar of a few kilobytes whose fork names one reference list from every type entry and
// one data block from every reference holds no version to show.
TEST(VersTest, AForkThatSharesItsListsAndBlocksHoldsNoVersion)
{
    TempDir dir;
    const std::string fork = testfs::SharingFork(100, 100, 0, true, 2000);
    // The case is about repetition through sharing, so the fork itself has to stay small.
    ASSERT_LT(fork.size(), 8u * 1024);
    testfs::WriteFile(dir / "app", "data");
    testfs::WriteFile(dir / "._app", testfs::AppleDouble(fork));
    Vers v(1, fw::FolderItem::FromPath(dir / "app"));
    EXPECT_EQ(v.versID, 1);
    EXPECT_EQ(v.VersionMessage, "");
    EXPECT_EQ(v.VersionNumber, "");
    EXPECT_EQ(v.DevStage, "");
}

}   // namespace
