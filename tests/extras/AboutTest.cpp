#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "controls/ProjectPictures.h"
#include "core/CarbonModule.h"
#include "extras/about/AboutWND.h"
#include "platform/fw/files/Bundle.h"
#include "platform/fw/gui/Application.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"

namespace {

class AboutTest : public GuiTest {
protected:
    void TearDown() override
    {
        ProjectPictures::SetSource(nullptr);
        // The later tests of this program draw as they would without it (rows of the theme's
        // colours, which no browser window has set here, only under the Aqua interface).
        CarbonModule::IsOSX = wasOSX_;
        GuiTest::TearDown();
    }

private:
    const bool wasOSX_ = CarbonModule::IsOSX;
};

std::string OwnName()
{
    const std::string path = fw::ExecutablePath();
    return path.substr(path.rfind('/') + 1);
}

TEST_F(AboutTest, ShowsTheApplicationsNameVersionAndPackageInformation)
{
    CarbonModule::IsOSX = true;
    fw::Ref<AboutWND> w = AboutWND::Instance();
    w->Show();
    EXPECT_EQ(w->Title(), "About Trovex");
    EXPECT_EQ(w->Width(), 261);
    EXPECT_EQ(w->Height(), 191);
    // The name is the running file's, so a renamed program shows its new name.
    EXPECT_EQ(w->StaticText1()->Text(), OwnName());
    EXPECT_EQ(w->StaticText4()->Text(), app->LongVersion());
    EXPECT_EQ(w->StaticText3()->Text(), app->PackageInfo());
    EXPECT_NE(app->PackageInfo().find("Quenbrook"), std::string::npos);
    EXPECT_FALSE(w->HasBackColor());   // the Aqua interface

    fw::Ref<fw::Picture> picture = w->Canvas1()->Backdrop();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 64);
    EXPECT_EQ(picture->Height(), 64);
    EXPECT_TRUE(picture->HasMask());
    fw::test::SavePNG(*w, fw::test::BuildFolderPNG("about"));
    // The picture shows: the middle of the canvas is not the window's background.
    const QImage shot = fw::test::Render(*w);
    ASSERT_FALSE(shot.isNull());
    const QImage canvas = w->Canvas1()->BackingImage();
    EXPECT_NE(canvas.pixelColor(32, 32), canvas.pixelColor(0, 0));
}

TEST_F(AboutTest, WithoutAquaTheBackgroundIsWhite)
{
    CarbonModule::IsOSX = false;
    fw::Ref<AboutWND> w = AboutWND::Instance();
    EXPECT_TRUE(w->HasBackColor());
    EXPECT_EQ(w->BackColor(), fw::Color::FromValue(0xFFFFFF));
    w->Close();
}

TEST_F(AboutTest, WithoutItsPictureItShowsNone)
{
    ProjectPictures::SetSource([](const std::string&) { return fw::Ref<fw::Picture>(); });
    fw::Ref<AboutWND> w = AboutWND::Instance();
    w->Show();
    EXPECT_FALSE(w->Canvas1()->Backdrop());
    EXPECT_EQ(w->StaticText1()->Text(), OwnName());
}

TEST_F(AboutTest, ASecondChoiceBringsTheSameWindow)
{
    fw::Ref<AboutWND> first = AboutWND::Instance();
    first->Show();
    EXPECT_EQ(AboutWND::Instance().get(), first.get());
    int32_t abouts = 0;
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (dynamic_cast<AboutWND*>(fw::WindowAt(i).get())) ++abouts;
    EXPECT_EQ(abouts, 1);
    first->Close();
    fw::Ref<AboutWND> second = AboutWND::Instance();
    EXPECT_NE(second.get(), first.get());
    EXPECT_TRUE(second->IsOpen());
}

}   // namespace
