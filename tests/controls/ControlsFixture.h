#pragma once

// What the shared controls' tests have in common: a window per test (GuiTest), the Edit menu's
// Select All item that the application shell will own, pictures of plain colours standing in
// for the project pictures, and reading what a drawn control shows.

#include <map>
#include <string>

#include <QColor>
#include <QImage>

#include "controls/ProjectPictures.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Picture.h"
#include "support/GuiFixture.h"

namespace controlstest {

// A picture of one colour.
inline fw::Ref<fw::Picture> Solid(int32_t w, int32_t h, uint32_t rrggbb)
{
    fw::Ref<fw::Picture> p = fw::NewPicture(w, h, 32);
    p->Graphics()->ForeColor = fw::Color::FromValue(rrggbb);
    p->Graphics()->FillRect(0, 0, w, h);
    return p;
}

// The colour a canvas shows at a point once its pending repaints have run.
inline uint32_t Shown(fw::Canvas& c, int32_t x, int32_t y)
{
    c.UpdateNow();
    return static_cast<uint32_t>(c.BackingImage().pixel(x, y)) & 0xFFFFFFu;
}

class ControlsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        InstallEditSelectAll(*app);
    }
    void TearDown() override
    {
        ProjectPictures::SetSource(nullptr);
        fw::SetPopUpAnswerForTesting(nullptr);
        GuiTest::TearDown();
    }
    // The project pictures come from `pictures` (a missing name gives none).
    void UsePictures()
    {
        ProjectPictures::SetSource([this](const std::string& name) -> fw::Ref<fw::Picture> {
            auto it = pictures.find(name);
            return it == pictures.end() ? nullptr : it->second;
        });
    }
    std::map<std::string, fw::Ref<fw::Picture>> pictures;
};

}   // namespace controlstest
