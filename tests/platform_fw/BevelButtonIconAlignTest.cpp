/*
 * Checks where a bevel button draws its icon for each alignment tried. A solid red square serves
 * as the icon, the button is grabbed as an image, and the bounding box of the red pixels tells
 * where the icon landed relative to the image's middle. One button serves all cases, so each sets
 * both caption and alignment before grabbing.
 */
#include "support/GuiFixture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/fw/controls/BevelButton.h"
#include "platform/fw/gui/Graphics.h"

using namespace fw;

namespace {

class BevelButtonIconAlignTest : public GuiTest {};

// The bounding box of the pure red pixels of a picture.
QRect RedBox(const QImage& img)
{
    // A default QRect is null, and uniting it with the first red pixel gives just that pixel. With
    // no red at all the box stays empty, which the caller checks for.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

}   // namespace

TEST_F(BevelButtonIconAlignTest, TheIconStandsWhereIconAlignSays)
{
    auto w = fw::New<EmptyWindow>(300, 200);
    auto button = Put<BevelButton>(*w, 10, 10, 160, 60);
    auto icon = fw::New<Picture>(12, 12);
    Ref<Graphics> g = icon->Graphics();
    g->ForeColor = Color(255, 0, 0);
    g->FillRect(0, 0, 12, 12);
    button->Icon = icon;
    button->Caption = "Caption";

    // The default alignment depends on the caption: with one the icon stands above the middle,
    // without one it is centred.
    enum Where { Centre, LeftOfMiddle, RightOfMiddle, AboveMiddle };
    struct Case {
        int32_t align;
        std::string caption;
        Where where;
    } cases[] = {
        {BevelButton::kIconAlignCenter, "Caption", Centre},   // the caption gives way to the icon
        {BevelButton::kIconAlignCenter, "", Centre},
        {BevelButton::kIconAlignLeft, "Caption", LeftOfMiddle},
        {BevelButton::kIconAlignRight, "Caption", RightOfMiddle},
        {BevelButton::kIconAlignTop, "Caption", AboveMiddle},
        {BevelButton::kIconAlignDefault, "Caption", AboveMiddle},
        {BevelButton::kIconAlignDefault, "", Centre},
    };
    for (const Case& c : cases) {
        button->Caption = c.caption;
        button->IconAlign = c.align;
        const QImage img = button->widget()->grab().toImage();
        const QRect box = RedBox(img);
        ASSERT_FALSE(box.isEmpty()) << c.align;
        const QPoint mid = box.center();
        // In an image 160 wide and 60 high the middle is (80, 30): left then means a box centre
        // below x 70, right above 90, and above the middle means y below 27. The 3 pixels allowed
        // elsewhere take up rounding, since QRect::center() of an even-sized box falls half a
        // pixel short.
        const int cx = img.width() / 2, cy = img.height() / 2;
        switch (c.where) {
        case Centre:
            EXPECT_NEAR(mid.x(), cx, 3) << c.align << " \"" << c.caption << "\"";
            EXPECT_NEAR(mid.y(), cy, 3) << c.align << " \"" << c.caption << "\"";
            break;
        case LeftOfMiddle:
            EXPECT_LT(mid.x(), cx - 10) << c.align;
            break;
        case RightOfMiddle:
            EXPECT_GT(mid.x(), cx + 10) << c.align;
            break;
        case AboveMiddle:
            EXPECT_LT(mid.y(), cy - 3) << c.align;
            EXPECT_NEAR(mid.x(), cx, 3) << c.align;
            break;
        }
    }
}
