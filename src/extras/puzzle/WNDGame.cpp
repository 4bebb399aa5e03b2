#include "extras/puzzle/WNDGame.h"

#include <cmath>
#include <memory>

#include "controls/Kit.h"
#include "controls/ProjectPictures.h"
#include "core/MGlobals.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Sound.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/fw/values/Random.h"
#include "platform/fw/values/Text.h"

namespace {

std::weak_ptr<WNDGame> gInstance;

// A missing sound is silence.
void Play(const fw::Ref<fw::Sound>& sound)
{
    if (sound) sound->Play();
}

}   // namespace

WNDGame::WNDGame() { Construct(); }
WNDGame::~WNDGame() = default;

fw::Ref<WNDGame> WNDGame::Instance() { return fw::SharedWindow(gInstance); }

void WNDGame::Layout()
{
    kit::Apply(*this, {.title = "Numeric Scramble", .frame = kFrameMetal, .placement = 3, .width = 268, .height = 239});
}

void WNDGame::CreateControls()
{
    auto well = fw::NewControl<fw::ImageWell>("ImageWell1", 0, 20, 7, 228, 218);
    AddControl(well);

    auto board = fw::NewControl<fw::Canvas>("playCanvas", 1, 32, 14, 205, 205);
    board->AcceptFocus = false;
    board->AcceptTabs = false;
    board->Paint = [this](fw::Ref<fw::Graphics> g) { playCanvas_Paint(g); };
    board->MouseDown = [this](int32_t x, int32_t y) { return playCanvas_MouseDown(x, y); };
    AddControl(board, well.get());
}

fw::Ref<fw::ImageWell> WNDGame::ImageWell1() { return ControlAs<fw::ImageWell>("ImageWell1"); }
fw::Ref<fw::Canvas> WNDGame::playCanvas() { return ControlAs<fw::Canvas>("playCanvas"); }

void WNDGame::Event_Open()
{
    MGlobals::DisableMinimizeButton(*this);
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            playfield[r][c] = r * 4 + c + 1;
            fw::Thread::YieldNow();
        }
        fw::Thread::YieldNow();
    }
    xfree = 3;
    yfree = 3;
    solved = true;
    ScrambleGame();
}

void WNDGame::ScrambleGame()
{
    Play(ProjectPictures::sndScramble());
    for (int i = 0; i < 1000; ++i) {
        const int32_t d = static_cast<int32_t>(fw::Rnd() * 4 + 1);
        int32_t nx = xfree, ny = yfree;
        if (d == 1 && xfree < 3) ++nx;
        else if (d == 2 && xfree > 0) --nx;
        else if (d == 3 && yfree < 3) ++ny;
        else if (d == 4 && yfree > 0) --ny;
        if (nx != xfree || ny != yfree) {
            playfield[yfree][xfree] = playfield[ny][nx];
            playfield[ny][nx] = kGap;
            xfree = nx;
            yfree = ny;
        }
        fw::Thread::YieldNow();
    }
    playCanvas()->Refresh(true);
    solved = false;
}

fw::Ref<fw::Picture> WNDGame::Brick(int32_t n)
{
    fw::Ref<fw::Picture> p = fw::NewPicture(kTile, kTile, 32);
    fw::Ref<fw::Graphics> g = p->Graphics();
    if (fw::Ref<fw::Picture> face = ProjectPictures::diceimage()) {
        g->DrawPicture(face, 0, 0, kTile, kTile, 0, 0, face->Width(), face->Height());
        if (fw::Ref<fw::Picture> shape = ProjectPictures::dicemask())
            p->Mask(true)->Graphics()->DrawPicture(shape, 0, 0, kTile, kTile, 0, 0, shape->Width(), shape->Height());
    } else {
        // Without the tile face, a plain square carries the number.
        g->ForeColor = fw::RGB(236, 236, 232);
        g->FillRect(0, 0, kTile, kTile);
        g->ForeColor = fw::RGB(120, 120, 120);
        g->DrawRect(0, 0, kTile, kTile);
    }
    g->TextSize = 25;
    g->ForeColor = fw::RGB(20, 20, 230);
    const std::string digits = fw::Str(n);
    const int32_t x = (kTile - g->StringWidth(digits)) / 2;
    const int32_t y = (kTile - g->TextHeight()) / 2 + g->TextAscent();
    g->DrawString(digits, x, y);
    return p;
}

void WNDGame::playCanvas_Paint(fw::Ref<fw::Graphics> g)
{
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t n = playfield[r][c];
            if (n >= 1 && n <= 15) g->DrawPicture(Brick(n), c * kCell + 1, r * kCell + 1);
            fw::Thread::YieldNow();
        }
        fw::Thread::YieldNow();
    }
}

bool WNDGame::playCanvas_MouseDown(int32_t x, int32_t y)
{
    // The slide yields between its frames, during which the window may be closed.
    const fw::WindowKeeper keep(*this);
    const auto column = static_cast<int32_t>(std::floor(x / double(kCell)));
    const auto row = static_cast<int32_t>(std::floor(y / double(kCell)));
    if (solved) return false;
    // The canvas's closing pixel line (204) and anything outside lie off the board.
    if (column < 0 || column > 3 || row < 0 || row > 3) return false;

    if (std::abs(xfree - column) == 1 && yfree == row && !SlideIntoGap(column, row)) return false;
    if (std::abs(yfree - row) == 1 && xfree == column && !SlideIntoGap(column, row)) return false;

    if (InOrder()) {
        Play(ProjectPictures::sndSolved());
        solved = true;
    }
    return false;
}

bool WNDGame::SlideIntoGap(int32_t column, int32_t row)
{
    Play(ProjectPictures::moved());
    fw::Ref<fw::Canvas> board = playCanvas();
    const bool across = yfree == row;
    const int32_t step = across ? xfree - column : yfree - row;   // +1: the gap lies right or below
    const int32_t left = column * kCell - (across && step < 0 ? kCell : 0);
    const int32_t top = row * kCell - (!across && step < 0 ? kCell : 0);
    const int32_t width = across ? 2 * kCell : kCell;
    const int32_t height = across ? kCell : 2 * kCell;
    // What the board still owes is painted first, with the tile where it stands. Then the
    // board holds the move before the slide: each step paints the band it uncovers, which must
    // show the cell the tile leaves empty, not the tile.
    board->UpdateNow();
    playfield[yfree][xfree] = playfield[row][column];
    playfield[row][column] = kGap;
    xfree = column;
    yfree = row;
    // Each one-pixel step is painted and stays on the screen for a frame.
    for (int32_t i = 0; i < kCell; ++i) {
        if (across) board->Scroll(step, 0, left, top, width, height);
        else board->Scroll(0, step, left, top, width, height);
        board->UpdateNow();
        fw::YieldForFrame();
        if (!IsOpen()) return false;
    }
    // A paint of the whole board during the slide (an expose) drew the tile in its new cell
    // while the steps went on moving it: the two cells are drawn once more as they now stand.
    board->RefreshRect(left, top, width, height);
    return true;
}

bool WNDGame::InOrder() const
{
    bool ordered = true;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            if (playfield[r][c] != r * 4 + c + 1) ordered = false;
            fw::Thread::YieldNow();
        }
        fw::Thread::YieldNow();
    }
    return ordered;
}

void WNDGame::SetBoardForTesting(const std::array<int32_t, 16>& rowByRow)
{
    for (int32_t i = 0; i < 16; ++i) {
        playfield[i / 4][i % 4] = rowByRow[i];
        if (rowByRow[i] == kGap) {
            xfree = i % 4;
            yfree = i / 4;
        }
    }
    solved = false;
    playCanvas()->Refresh(true);
}
