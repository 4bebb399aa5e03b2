// The file view's drawing: the visible items, the stripes below the rows, the frame and the details header.
#include "fileview/DragCanvas.h"

#include <algorithm>
#include <chrono>

#include "core/Appearance.h"
#include "core/AppearanceManager.h"
#include "core/MGlobals.h"
#include "fileview/model/FileColumns.h"
#include "platform/carbon/QuickDraw.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/fw/runtime/Timer.h"

using namespace fw;

namespace {

constexpr int32_t kHeaderHeight = FileViewLayout::kHeaderHeight;
constexpr int32_t kCompactColumn = FileViewLayout::kCompactColumnWidth;
constexpr uint32_t kFrameColor = 0xCCCCCC;
constexpr int32_t kSortUpArrow = 256;

}   // namespace

DragCanvas::WaitCursorOff::WaitCursorOff() { DisableAutoWaitCursor(); }
DragCanvas::WaitCursorOff::~WaitCursorOff() { EnableAutoWaitCursor(); }

bool DragCanvas::ViewUpdates() const { return !NoUpdate && Visible; }

bool DragCanvas::DrawnWhenShown() const { return Window() && !OnScreen(); }

namespace {
std::vector<Color> ViewColours()
{
    return {Appearance::cTextColor, Appearance::EvenRowsColor, Appearance::OddRowsColor, Appearance::cHighlightColor,
            Appearance::cTextColorSelected};
}
}   // namespace

bool DragCanvas::ShowsCurrentColours() const { return !drawnColours_.empty() && drawnColours_ == ViewColours(); }

void DragCanvas::NoteColours(bool wholeView)
{
    if (wholeView) drawnColours_ = ViewColours();
    else if (drawnColours_ != ViewColours()) drawnColours_.clear();
}

void DragCanvas::Redraw(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!Visible) return;
    // In a window off screen (one made hidden until whole, a hidden tab) the view is drawn
    // by its first paint once shown: drawing it now would be drawn again, often at another size.
    if (DrawnWhenShown()) {
        Refresh();
        return;
    }
    DrawView(x, y, w, h);
    NoteColours(x == ScrollPositionX && y == ScrollPositionY && w >= Width && h >= Height);
}

// One cell, where the whole view's drawing puts it: a row from the view's left edge, an icon
// at its place in the grid.
void DragCanvas::DrawItem(const Ref<fw::Graphics>& g, const Ref<DragPic>& item, const Ref<fw::Picture>& pic,
                          int32_t mode, int32_t sx, int32_t sy)
{
    if (FileColumns::IsListMode(mode)) {
        g->DrawPicture(pic, 1 - sx, item->y - sy);
        // A list's rows are as wide as the view: scrolled sideways (the tree, for the rename
        // field), each row's colour goes on to the view's edge.
        if (const int32_t end = 1 - sx + item->Width; mode == FileColumns::kListView && end < Width) {
            g->ForeColor = item->RowColor();
            g->FillRect(end, item->y - sy, Width - end, item->Height);
        }
        RowBackGroundPaint(g, item, 1 - sx, item->y - sy);
        return;
    }
    g->DrawPicture(pic, item->x - sx, item->y - sy);
    if (mode == FileColumns::kCompactListView) RowBackGroundPaint(g, item, item->x - sx, item->y - sy);
}

void DragCanvas::DrawView(int32_t x, int32_t y, int32_t w, int32_t h)
{
    WaitCursorOff noWait;
    // The whole view drawn now covers what its Paint still owed (a new image's first drawing).
    if (x == ScrollPositionX && y == ScrollPositionY && w >= Width && h >= Height)
        DrawingOver(QRect(0, 0, Width, Height));
    auto g = Graphics();
    SyncLayout();
    const int32_t sx = ScrollPositionX, sy = ScrollPositionY;
    const int32_t mode = mLayout.View();
    const bool listMode = FileColumns::IsListMode(mode);
    if (!listMode) {
        g->ForeColor = Appearance::EvenRowsColor;
        g->FillRect(0, 0, w, h);
    }

    int32_t lastDrawn = -1;
    // The row before the first: the first row starts right below the header band.
    int32_t stripeTop = (mode == FileColumns::kDetailsView ? FileViewLayout::kAquaOffset : 0) + 2 - RowHeight;
    FileViewLayout::Range range = mLayout.VisibleRange(x, y);
    int32_t last = std::min(range.last, ListCount());
    std::vector<DragPic*> drawn;
    for (int32_t i = range.first; i <= last;) {
        auto item = mPics[i];
        auto pic = item->Image();
        if (!pic) {
            if (item->LastImageState() == DragPic::ImageState::Gone) {
                // The file went behind the view's back: the next file moves into this cell.
                mItems.RemoveFile(i);
                last = std::min(last, ListCount());
                continue;
            }
            drawn.push_back(item.get());
            ++i;
            continue;
        }
        drawn.push_back(item.get());
        DrawItem(g, item, pic, mode, sx, sy);
        if (listMode) {
            stripeTop = item->y;
            lastDrawn = i;
        }
        ++i;
    }
    (void)kCompactColumn;

    // Rows below the last item continue the stripes of the rows.
    const bool reachedEnd = lastDrawn == ListCount();
    if (mode == FileColumns::kListView || (mode == FileColumns::kDetailsView && reachedEnd)) {
        int32_t row = lastDrawn + 1;
        if (!reachedEnd && mode == FileColumns::kListView) {
            row = ListCount() + 1;
            if (auto lastItem = Item(ListCount())) stripeTop = lastItem->y;
        }
        // Stripes stop at the view's own bottom, however tall the area asked for.
        const int32_t bottom = std::min(h, static_cast<int32_t>(Height()));
        for (int32_t top = stripeTop + RowHeight - sy; top < bottom && RowHeight > 0; top += RowHeight, ++row) {
            g->ForeColor = (row % 2 != 0) ? Appearance::OddRowsColor : Appearance::EvenRowsColor;
            g->FillRect(0, top, w, RowHeight);
        }
    }

    g->ForeColor = Color::FromValue(kFrameColor);
    g->DrawRect(0, 0, Width, Height);

    if (mode == FileColumns::kDetailsView) DrawHeader(*g, w);
    ReadLooks(drawn);
}

void DragCanvas::ReadLooks(const std::vector<DragPic*>& drawn)
{
    DragPic::ReadLooks(drawn, [weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<DragCanvas>(weak.lock())) self->RepaintAtNextFrame();
    });
}

bool DragCanvas::LooksPending() const
{
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (mPics[i]->LookPending()) return true;
    return false;
}

void DragCanvas::DrawHeader(fw::Graphics& g, int32_t w)
{
    if (!cWidths || cWidths->ColumnWidths.Count() < 2) return;
    auto port = Graphics();
    carbon::PortScope scope(port);
    // The theme buttons are placed in window coordinates; on our own canvas that is the
    // view's origin, and they are clipped to the view.
    g.SetClipRect(0, 0, Width, Height);
    g.TextSize = 10;
    const auto& edges = cWidths->ColumnWidths;
    const int32_t n = static_cast<int32_t>(edges.Ubound());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t left = i == 0 ? 0 : edges[i - 1];
        const int32_t right = edges[i];
        if (right - left <= 0) continue;
        const bool pressed = i == HeadingIndex;
        auto info = AppearanceManager::MakeThemeButtonDrawInfo(pressed ? 1 : 0, pressed ? 1 : 0,
                                                               pressed && !DescendingSort ? kSortUpArrow : 0);
        AppearanceManager::DrawListBoxHeaderButton(
            MGlobals::MakeRect(left - ScrollPositionX, 0, right - left, kHeaderHeight), info);
        const std::string title = i <= Heading.Ubound() ? Heading[i] : std::string();
        g.ForeColor = Color(0, 0, 0);
        g.DrawString(title, (left + right) / 2 - g.StringWidth(title) / 2 - ScrollPositionX,
                     (kHeaderHeight - g.TextHeight()) / 2 + g.TextAscent());
    }
    const int32_t end = edges[n - 1] - ScrollPositionX;
    AppearanceManager::DrawListBoxHeaderButton(MGlobals::MakeRect(end, 0, w, kHeaderHeight),
                                               AppearanceManager::MakeThemeButtonDrawInfo(0, 0, 0));
    g.ClearClipRect();
}

void DragCanvas::Update()
{
    ++updateCalls_;
    if (changeHeld_ && !NoUpdate) {
        changeHeld_ = false;
        TakeUpHeldChange();
    }
    if (!ViewUpdates()) return;
    if (fw::Thread::Current()) {
        RepaintAtNextFrame();
        return;
    }
    AdjustBars();
    Redraw(ScrollPositionX, ScrollPositionY, Width, Height);
    // A frame asked for meanwhile would draw the same again.
    if (frameTimer_) frameTimer_->Mode = Timer::ModeOff;
}

namespace {
using FrameClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kFrame{16}, kLongestFrame{250};
// How late the views' frames came lately. A window's thread that comes late to them is busy
// (many windows opening at once, a long sort): a frame for each change would be drawn over
// again before anybody sees it, so the frames are spaced by how late they come, and come
// back to one a screen refresh as soon as the thread keeps up.
std::chrono::milliseconds g_framesLate{0};

std::chrono::milliseconds FramePause() { return std::clamp(kFrame + 2 * g_framesLate, kFrame, kLongestFrame); }

void FrameCame(FrameClock::time_point due)
{
    const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(FrameClock::now() - due);
    g_framesLate = (g_framesLate + std::clamp(late, std::chrono::milliseconds{0}, kLongestFrame)) / 2;
}
}   // namespace

void DragCanvas::RepaintAtNextFrame()
{
    if (!frameTimer_) {
        frameTimer_ = std::make_unique<Timer>(Timer::ModeOff, static_cast<int32_t>(kFrame.count()));
        frameTimer_->Action = [this] {
            FrameCame(frameDue_);
            if (!ViewUpdates()) return;
            AdjustBars();
            Redraw(ScrollPositionX, ScrollPositionY, Width, Height);
        };
    }
    // A frame already asked for keeps its time: the burst shares its repaint.
    if (frameTimer_->Mode() != Timer::ModeOff) return;
    const auto pause = FramePause();
    frameDue_ = FrameClock::now() + pause;
    frameTimer_->Period = static_cast<int32_t>(pause.count());
    frameTimer_->Mode = Timer::ModeSingle;
}

bool DragCanvas::UpdatePending() const { return frameTimer_ && frameTimer_->Mode() != Timer::ModeOff; }

void DragCanvas::UpdateRange(int32_t x, int32_t y)
{
    if (!ViewUpdates()) return;
    AdjustBars();
    Redraw(x, y, Width, Height);
}

void DragCanvas::RefreshPic(const Ref<DragPic>& item)
{
    if (NoUpdate || !item || !Visible) return;
    WaitCursorOff noWait;
    const int32_t vx = item->x - ScrollPositionX;
    const int32_t vy = item->y - ScrollPositionY;
    if (vx >= Width || vy >= Height || vx + item->Width <= 0 || vy + item->Height <= 0) return;
    if (DrawnWhenShown()) {
        RefreshRect(vx, vy, item->Width + 1, item->Height);
        return;
    }
    auto pic = item->Image();
    ReadLooks({item.get()});
    if (!pic) return;
    auto g = Graphics();
    const int32_t mode = mLayout.View();
    // An icon's picture has soft edges: drawn again over itself they would darken, so its
    // cell is cleared to the background first, as the whole view's drawing has it.
    if (!FileColumns::IsListMode(mode)) {
        g->ForeColor = Appearance::EvenRowsColor;
        g->FillRect(vx, vy, item->Width, item->Height);
    }
    DrawItem(g, item, pic, mode, ScrollPositionX, ScrollPositionY);
    NoteColours(false);
}

void DragCanvas::Event_Paint(const Ref<fw::Graphics>&)
{
    if (NoUpdate || !Visible) return;
    DrawView(ScrollPositionX, ScrollPositionY, Width, Height);
    NoteColours(PaintingWhole());
}

void DragCanvas::Event_Open()
{
    Open();
    OldIconSize = -1;
    Heading = Array<std::string>();
    for (const auto& column : FileColumns::Columns()) Heading.Append(column.Title());
    Heading.Append(std::string());
    SetListColumns();
}

void DragCanvas::Event_Close()
{
    KillFolderSizeCounter();
    KillThumbnailThread();
}
