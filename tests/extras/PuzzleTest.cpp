#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ProjectPictures.h"
#include "extras/puzzle/WNDGame.h"
#include "platform/fw/files/Bundle.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Sound.h"
#include "platform/fw/values/Random.h"
#include "support/FileFixture.h"
#include "support/TinyWav.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"

namespace {

using Board = std::array<int32_t, 16>;

Board Read(const WNDGame& w)
{
    Board b{};
    for (int32_t i = 0; i < 16; ++i) b[size_t(i)] = w.Cell(i % 4, i / 4);
    return b;
}

const Board kOrdered = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class PuzzleTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        for (const char* name : {"sndScramble", "moved.wav", "sndSolved"}) {
            testfs::WriteFile(dir / name, testfs::TinyWav());
            sounds[name] = fw::Sound::FromPath(dir / name);
        }
        // The tile face and its mask as the bundle has them.
        ProjectPictures::SetSource(
            [](const std::string& name) { return fw::OpenPictureFile(fw::BundleResourcesPath() + "/" + name); });
        ProjectPictures::SetSoundSource([this](const std::string& name) {
            auto it = sounds.find(name);
            return it == sounds.end() ? fw::Ref<fw::Sound>() : it->second;
        });
    }
    void TearDown() override
    {
        fw::SetRndSourceForTesting(nullptr);
        ProjectPictures::SetSoundSource(nullptr);
        ProjectPictures::SetSource(nullptr);
        GuiTest::TearDown();
    }
    int32_t Plays(const char* name) { return sounds[name]->PlayCount(); }

    // A new puzzle window scrambled with these values of Rnd.
    fw::Ref<WNDGame> Open(std::function<double()> rnd)
    {
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (auto* open = dynamic_cast<WNDGame*>(fw::WindowAt(i).get())) open->Close();
        fw::SetRndSourceForTesting(std::move(rnd));
        fw::Ref<WNDGame> w = WNDGame::Instance();
        fw::SetRndSourceForTesting(nullptr);
        w->Show();
        return w;
    }
    void ClickBoard(WNDGame& w, int32_t x, int32_t y) { EXPECT_FALSE(w.playCanvas_MouseDown(x, y)); }

    testfs::TempDir dir;
    std::map<std::string, fw::Ref<fw::Sound>> sounds;
};

// Watches what the board shows: every paint of the canvas, and every paint whose picture
// differs from the one shown before, a new frame.
class BoardPaints : public QObject {
public:
    explicit BoardPaints(fw::Canvas& board) : board_(&board), shown_(board.BackingImage().copy())
    {
        board.widget()->installEventFilter(this);
    }
    int32_t paints = 0;
    int32_t frames = 0;
    std::function<void()> onPaint;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Paint) return false;
        ++paints;
        if (board_->BackingImage() != shown_) {
            ++frames;
            shown_ = board_->BackingImage().copy();
        }
        if (onPaint) onPaint();
        return false;
    }

private:
    fw::Canvas* board_;
    QImage shown_;
};

// Where a point of the board lies in the window: the canvas stands at (32, 14).
constexpr int32_t kBoardLeft = 32;
constexpr int32_t kBoardTop = 14;

// Rnd near 1 always asks for "up": the gap climbs the right column and stays at its top.
const double kUp = 0.99;

TEST_F(PuzzleTest, OnlyATileBesideTheGapMoves)
{
    const Board scrambled = {1, 2, 3, 16, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12};
    const struct Case {
        const char* what;
        int32_t x, y;
        Board after;
    } cases[] = {
        {"the gap", 3 * 51 + 20, 20, scrambled},
        {"a diagonal neighbour", 2 * 51 + 20, 51 + 20, scrambled},
        {"two away", 1 * 51 + 20, 20, scrambled},
        {"left of the gap, on its cell's first pixel",
         2 * 51,
         0,
         {1, 2, 16, 3, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12}},
        {"below the gap, on pixel line 51", 3 * 51 + 50, 51, {1, 2, 3, 4, 5, 6, 7, 16, 9, 10, 11, 8, 13, 14, 15, 12}},
        {"the closing pixel column 204", 204, 20, scrambled},
        {"the closing pixel row 204", 3 * 51 + 20, 204, scrambled},
        {"left of the canvas", -1, 20, scrambled},
        {"above the canvas", 3 * 51 + 20, -1, scrambled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::Ref<WNDGame> w = Open([] { return kUp; });
        ASSERT_EQ(Read(*w), scrambled);
        const int32_t moves = Plays("moved.wav");
        ClickBoard(*w, c.x, c.y);
        EXPECT_EQ(Read(*w), c.after);
        EXPECT_EQ(Plays("moved.wav") - moves, c.after == scrambled ? 0 : 1);
        EXPECT_EQ(w->Cell(w->GapColumn(), w->GapRow()), WNDGame::kGap);
        EXPECT_FALSE(w->IsSolved());
    }
}

// The parity rule: a board reached by moves of the gap keeps the permutation's parity
// equal to the parity of the gap's distance from its home, which is what makes it solvable.
bool Solvable(const Board& b)
{
    int inversions = 0;
    for (size_t i = 0; i < 16; ++i)
        for (size_t j = i + 1; j < 16; ++j)
            if (b[i] > b[j]) ++inversions;
    int gap = 0;
    for (int i = 0; i < 16; ++i)
        if (b[size_t(i)] == 16) gap = (3 - i % 4) + (3 - i / 4);
    return inversions % 2 == gap % 2;
}

TEST_F(PuzzleTest, AScrambleKeepsEveryTileOnceAndStaysSolvable)
{
    int32_t notInOrder = 0;
    for (int64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        auto generator = std::make_shared<fw::Random>(seed);
        const int32_t scrambles = Plays("sndScramble");
        fw::Ref<WNDGame> w = Open([generator] { return generator->Number(); });
        EXPECT_EQ(Plays("sndScramble") - scrambles, 1);
        Board b = Read(*w);
        Board sorted = b;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, kOrdered);
        EXPECT_EQ(w->Cell(w->GapColumn(), w->GapRow()), WNDGame::kGap);
        EXPECT_TRUE(Solvable(b));
        EXPECT_FALSE(w->IsSolved());
        if (b != kOrdered) ++notInOrder;
    }
    EXPECT_GT(notInOrder, 35);
    // The parity rule itself tells a swapped pair.
    Board swapped = kOrdered;
    std::swap(swapped[13], swapped[14]);
    EXPECT_FALSE(Solvable(swapped));
}

// Left then right, five hundred times: the scramble ends in order, and the first click, even
// one that moves nothing, finds the board solved.
TEST_F(PuzzleTest, AScrambleEndingInOrderIsSolvedByTheFirstClick)
{
    auto flip = std::make_shared<int>(0);
    fw::Ref<WNDGame> w = Open([flip] { return (*flip)++ % 2 == 0 ? 0.3 : 0.0; });
    ASSERT_EQ(Read(*w), kOrdered);
    EXPECT_FALSE(w->IsSolved());
    ClickBoard(*w, 20, 20);   // tile 1, far from the gap
    EXPECT_TRUE(w->IsSolved());
    EXPECT_EQ(Plays("sndSolved"), 1);
    EXPECT_EQ(Plays("moved.wav"), 0);
}

TEST_F(PuzzleTest, TheSolvingClickPlaysOnceAndLocksTheBoard)
{
    fw::Ref<WNDGame> w = Open([] { return kUp; });
    w->SetBoardForTesting({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 15});
    ClickBoard(*w, 3 * 51 + 25, 3 * 51 + 25);
    EXPECT_EQ(Read(*w), kOrdered);
    EXPECT_TRUE(w->IsSolved());
    EXPECT_EQ(Plays("moved.wav"), 1);
    EXPECT_EQ(Plays("sndSolved"), 1);
    // The tile's picture now stands in the cell it slid into; the cell it left shows the
    // background, with nothing of the tile dragged along.
    const QImage board = w->playCanvas()->BackingImage();
    EXPECT_EQ(board.pixelColor(2 * 51 + 25, 3 * 51 + 25).alpha(), 255);
    int32_t drawnInGap = 0;
    for (int32_t y = 3 * 51; y < 4 * 51; ++y)
        for (int32_t x = 3 * 51; x < 4 * 51; ++x)
            if (board.pixelColor(x, y).alpha() != 0) ++drawnInGap;
    EXPECT_EQ(drawnInGap, 0);
    fw::test::SavePNG(*w, fw::test::BuildFolderPNG("puzzle-solved"));

    for (auto [x, y] : {std::pair{2 * 51 + 25, 3 * 51 + 25}, std::pair{3 * 51 + 25, 2 * 51 + 25}}) {
        ClickBoard(*w, x, y);
        EXPECT_EQ(Read(*w), kOrdered);
    }
    EXPECT_EQ(Plays("moved.wav"), 1);
    EXPECT_EQ(Plays("sndSolved"), 1);
}

TEST_F(PuzzleTest, AnOpenPuzzleComesForwardUnchanged)
{
    auto generator = std::make_shared<fw::Random>(7);
    fw::Ref<WNDGame> w = Open([generator] { return generator->Number(); });
    const Board before = Read(*w);
    fw::SetRndSourceForTesting([] { return kUp; });
    fw::Ref<WNDGame> again = WNDGame::Instance();
    again->Show();
    EXPECT_EQ(again.get(), w.get());
    EXPECT_EQ(Read(*again), before);
    EXPECT_EQ(Plays("sndScramble"), 1);
    EXPECT_EQ(w->Title(), "Numeric Scramble");
    fw::test::SavePNG(*w, fw::test::BuildFolderPNG("puzzle"));
}

// Each tile is made anew; without the tile face the tiles are plain numbered squares.
TEST_F(PuzzleTest, TilesAreMadeAnewAndStayPlainWithoutTheirPictures)
{
    fw::Ref<WNDGame> w = Open([] { return kUp; });
    fw::Ref<fw::Picture> a = w->Brick(7);
    ASSERT_TRUE(a);
    EXPECT_NE(w->Brick(7).get(), a.get());
    EXPECT_EQ(a->Width(), WNDGame::kTile);
    EXPECT_TRUE(a->HasMask());

    ProjectPictures::SetSource([](const std::string&) { return fw::Ref<fw::Picture>(); });
    fw::Ref<fw::Picture> plain = w->Brick(12);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Width(), WNDGame::kTile);
    EXPECT_EQ(plain->Height(), WNDGame::kTile);
    // The number is drawn in blue somewhere near the middle.
    const QImage img = plain->Image();
    bool blue = false;
    for (int y = 10; y < 40; ++y)
        for (int x = 5; x < 45; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 120) blue = true;
        }
    EXPECT_TRUE(blue);
    w->playCanvas()->Refresh(true);
    w->playCanvas()->PaintNow();
    fw::test::SavePNG(*w, fw::test::BuildFolderPNG("puzzle-plain"));
}

// A slide shows each of its one-pixel steps: every step is painted before the next is drawn.
TEST_F(PuzzleTest, EveryStepOfASlideIsPainted)
{
    const struct Case {
        const char* what;
        int32_t x, y;
    } cases[] = {
        {"a tile left of the gap slides right", 2 * 51 + 20, 20},
        {"a tile below the gap slides up", 3 * 51 + 20, 51 + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::Ref<WNDGame> w = Open([] { return kUp; });
        QCoreApplication::processEvents();
        const int32_t tile = w->Cell(c.x / 51, c.y / 51);
        BoardPaints board(*w->playCanvas());
        fw::test::Click(*w, kBoardLeft + c.x, kBoardTop + c.y);
        EXPECT_EQ(w->Cell(w->GapColumn(), w->GapRow()), WNDGame::kGap);
        EXPECT_EQ(w->Cell(c.x / 51, c.y / 51), WNDGame::kGap);
        EXPECT_EQ(w->Cell(3, 0), tile);
        EXPECT_EQ(board.frames, WNDGame::kCell);
    }
}

// A window closed while a tile slides stops the slide, and goes once the click is over: not
// while its handler still runs in it.
TEST_F(PuzzleTest, ClosingTheWindowDuringASlideStopsItSafely)
{
    std::weak_ptr<WNDGame> weak;
    {
        fw::Ref<WNDGame> w = Open([] { return kUp; });
        weak = w.shared();
    }
    // From here on only the framework holds the window, as when the user plays.
    WNDGame& w = *weak.lock();
    QCoreApplication::processEvents();
    bool clicking = false;
    bool goneDuringClick = false;
    QObject::connect(w.host(), &QObject::destroyed, [&] { goneDuringClick = goneDuringClick || clicking; });
    BoardPaints board(*w.playCanvas());
    bool closeAsked = false;
    board.onPaint = [&] {
        if (board.frames < 10 || closeAsked) return;
        closeAsked = true;
        QTimer::singleShot(0, [weak] {
            if (auto open = weak.lock()) open->Close();
        });
    };
    clicking = true;
    fw::test::MouseDown(w, kBoardLeft + 2 * 51 + 20, kBoardTop + 20);
    clicking = false;
    EXPECT_FALSE(goneDuringClick);
    ASSERT_TRUE(closeAsked);
    ASSERT_FALSE(weak.expired());
    EXPECT_FALSE(weak.lock()->IsOpen());
    EXPECT_LT(board.frames, WNDGame::kCell);
    EXPECT_EQ(Plays("moved.wav"), 1);
    EXPECT_EQ(Plays("sndSolved"), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
}

}   // namespace
