#pragma once

// The hidden sliding-tile puzzle "Numeric Scramble": fifteen numbered tiles and a gap on a
// four by four board, scrambled by random moves of the gap when the window opens. A click on
// a tile beside the gap slides it into the gap; once the tiles stand in order again the board
// takes no more clicks.

#include <array>
#include <cstdint>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/ImageWell.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class WNDGame : public fw::Window {
public:
    static constexpr int32_t kCell = 51;   // a cell's side in pixels
    static constexpr int32_t kTile = 50;   // a tile's side
    static constexpr int32_t kGap = 16;    // the number that stands for the gap

    WNDGame();
    ~WNDGame() override;

    // The open puzzle window, or a new, freshly scrambled one; the caller shows it.
    static fw::Ref<WNDGame> Instance();

    fw::Ref<fw::ImageWell> ImageWell1();   // the frame round the board
    fw::Ref<fw::Canvas> playCanvas();      // the board of fifteen bricks

    // The picture of tile n, made anew at each call.
    fw::Ref<fw::Picture> Brick(int32_t n);
    void ScrambleGame();

    void playCanvas_Paint(fw::Ref<fw::Graphics> g);
    bool playCanvas_MouseDown(int32_t x, int32_t y);

    // The board as it stands: the number at column c, row r (1 to 15 a tile, 16 the gap).
    int32_t Cell(int32_t c, int32_t r) const { return playfield[r][c]; }
    int32_t GapColumn() const { return xfree; }
    int32_t GapRow() const { return yfree; }
    bool IsSolved() const { return solved; }
    bool InOrder() const;
    // For tests: puts a whole board (row by row) with its gap, ready for play.
    void SetBoardForTesting(const std::array<int32_t, 16>& rowByRow);

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_EnableMenuItems() override {}

    std::array<std::array<int32_t, 4>, 4> playfield{};   // [row][column]
    int32_t xfree = 3;
    int32_t yfree = 3;
    bool solved = true;

private:
    // Slides the tile at (column, row) into the gap beside it, one pixel a frame. False when
    // the window was closed during the slide, which then stops.
    bool SlideIntoGap(int32_t column, int32_t row);
};
