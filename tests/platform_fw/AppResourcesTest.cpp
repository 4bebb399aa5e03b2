/*
 * Checks how a resource fork turns numbers into pictures and cursors, asking either the
 * application's fork or one built for a plain file. One test points the bundle's contents path at
 * a temporary folder with artwork of its own; because that path is not held by the test, the
 * fixture sets it again after each one.
 */
#include "support/GuiFixture.h"

#include <QImage>

#include "platform/fw/files/Bundle.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/Picture.h"
#include "support/FileFixture.h"

using namespace fw;

namespace {

class AppResourcesTest : public GuiTest {
protected:
    void TearDown() override
    {
        // The path was set through a free function, so without this call the next test would still
        // look in the previous test's temporary folder. TearDown also runs when a failed ASSERT
        // ended the test early.
        SetBundleContentsPathForTesting("");
        GuiTest::TearDown();
    }
};

}   // namespace

TEST_F(AppResourcesTest, PicturesByNumberComeFromTheBundlesArtwork)
{
    testfs::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(dir.Dir("Resources"));
    QImage img(5, 3, QImage::Format_ARGB32);
    img.fill(QColor(200, 10, 20));
    ASSERT_TRUE(img.save(QString::fromStdString(dir / "Resources/130.png"), "PNG"));
    ASSERT_NO_FATAL_FAILURE(dir.File("Resources/131.png", "not a png"));   // not a picture
    SetBundleContentsPathForTesting(dir.path());

    Ref<ResourceFork> fork = app->ResourceFork();
    ASSERT_TRUE(fork);
    // Only 130 has a readable picture: 131 is a file whose bytes are no PNG, 132 has no file, and
    // -130 must not be taken for 130.
    struct Case {
        int32_t id;
        bool found;
    } cases[] = {{130, true}, {131, false}, {132, false}, {0, false}, {-130, false}};
    for (const auto& c : cases) EXPECT_EQ(static_cast<bool>(fork->GetPicture(c.id)), c.found) << c.id;
    Ref<Picture> p = fork->GetPicture(130);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Width(), 5);
    EXPECT_EQ(p->Height(), 3);
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(p->Image().pixelColor(2, 1), QColor(200, 10, 20));
}

TEST_F(AppResourcesTest, TheBuiltBundleHoldsTheEjectBadgeAndItsMask)
{
    Ref<ResourceFork> fork = app->ResourceFork();
    for (int32_t id : {252, 253}) {
        Ref<Picture> p = fork->GetPicture(id);
        ASSERT_TRUE(p) << id;
        EXPECT_GT(p->Width(), 0) << id;
    }
}

TEST_F(AppResourcesTest, CursorsByNumberAndNilForUnknownOnes)
{
    Ref<ResourceFork> fork = app->ResourceFork();
    // The drag and resize cursors the views use have a cursor even without a picture.
    for (int32_t id : {300, 301, 302, 304, 305}) {
        Ref<Cursor> c = fork->GetCursor(id);
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->Name(), "resource:" + std::to_string(id));
    }
    EXPECT_FALSE(fork->GetCursor(9999));
}

TEST_F(AppResourcesTest, AFilesForkHasNoArtwork)
{
    testfs::TempDir dir;
    auto file = fw::New<FolderItem>(dir / "x");
    // The application's fork answers both 252 and 302 in the tests above, so finding nothing here
    // comes from the fork, not from unknown numbers.
    ResourceFork fork(file, {});
    EXPECT_FALSE(fork.GetPicture(252));
    EXPECT_FALSE(fork.GetCursor(302));
}
