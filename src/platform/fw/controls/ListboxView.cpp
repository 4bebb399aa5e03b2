// The list box's view: settings, layout, drawing of the visible rows, mouse and keys, and
// the in-place cell editor.
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

#include "platform/fw/controls/Listbox.h"
#include "platform/fw/controls/ListboxImpl.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Exceptions.h"

namespace fw {

namespace {

constexpr int32_t kLevelIndent = 16;   // per depth level, and the disclosure triangle's width
// Gap on either side of cell pictures and before text, in pixels. TextStart, TriangleHit and Paint
// all build on it, so drawn triangles and their click areas stay aligned.
constexpr int32_t kTextPad = 3;
// A press becomes a row drag only when the pointer has moved more than this many pixels across or
// down: 4 is still a click, 5 starts the drag.
constexpr int32_t kDragSlop = 4;
// Reach of a column's right edge in the heading, in pixels to each side.
constexpr int32_t kResizeGrip = 3;
// Lower limit for resizing with the mouse only; SetColumnWidthActual accepts any width down to 0.
constexpr int32_t kMinColumnWidth = 8;

const Color kWhite{255, 255, 255};
const Color kBlack{0, 0, 0};
const Color kGrid{220, 220, 220};

// One line of plain text: invalid UTF-8 and control characters show the replacement mark,
// Tab an arrow and line breaks a return sign, so nothing is interpreted or wraps.
std::string DisplayText(const std::string& bytes)
{
    // Bytes from 0x20 to 0x7E need no change, so text made only of them skips the round trip
    // through QString.
    bool plain = true;
    for (unsigned char ch : bytes)
        if (ch < 0x20 || ch >= 0x7F) {
            plain = false;
            break;
        }
    if (plain) return bytes;
    // The decoder itself puts the replacement mark in place of invalid UTF-8; the loop below then
    // handles the control characters, one character for one.
    QString s = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (QChar& ch : s) {
        const char16_t u = ch.unicode();
        if (u == '\t') ch = QChar(char16_t(0x2192));
        else if (u == '\r' || u == '\n') ch = QChar(char16_t(0x21B5));
        else if (u < 0x20 || u == 0x7F) ch = QChar(char16_t(0xFFFD));
    }
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// The column widths text: pixels, a percentage of the width, or empty / "*" for an equal
// share of what the others leave.
std::vector<int32_t> ColumnPixelWidths(const std::string& text, int32_t count, int32_t avail,
                                       const std::vector<ListboxColumn>& columns)
{
    // -1 marks a column that still wants a share; every real width is 0 or more.
    std::vector<int32_t> widths(static_cast<size_t>(count), -1);
    size_t start = 0;
    for (int32_t c = 0; c < count && start <= text.size(); ++c) {
        size_t comma = text.find(',', start);
        std::string f = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // After the last field, start moves past the end of the text and stops the loop. Columns
        // without a field keep -1, and fields beyond count are ignored.
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        // For a field of blanks only, find_first_not_of returns npos and this clears the string.
        // The next line then erases from npos + 1, which is 0, so the field counts as empty.
        f.erase(0, f.find_first_not_of(" \t"));
        f.erase(f.find_last_not_of(" \t") + 1);
        if (f.empty() || f == "*") continue;
        char* end = nullptr;
        const double v = std::strtod(f.c_str(), &end);
        // A field that does not begin with a number is treated as a share.
        if (end == f.c_str()) continue;
        // The percent sign must follow the number directly. "50%" of 301 pixels gives 150 after
        // rounding down, while "50 %" is read as 50 pixels.
        const bool percent = end && *end == '%';
        widths[static_cast<size_t>(c)] = std::max(0, static_cast<int32_t>(percent ? std::floor(avail * v / 100.0) : v));
    }
    // A width set for a single column, by dragging or by SetColumnWidthActual, wins over the text.
    for (int32_t c = 0; c < count; ++c)
        if (columns[static_cast<size_t>(c)].width >= 0)
            widths[static_cast<size_t>(c)] = columns[static_cast<size_t>(c)].width;
    int32_t fixed = 0, shares = 0;
    for (int32_t w : widths) {
        if (w >= 0) fixed += w;
        else ++shares;
    }
    if (shares > 0) {
        const int32_t rest = std::max(0, avail - fixed);
        int32_t given = 0, k = 0;
        for (int32_t& w : widths)
            if (w < 0) {
                ++k;
                // The last share takes what rounding left over, so the columns fill the width
                // exactly: 100 pixels over three shares become 33, 33 and 34.
                w = k == shares ? rest - given : rest / shares;
                given += w;
            }
    }
    return widths;
}

}   // namespace

// ---- the widget ----

class Listbox::View : public QWidget {
public:
    // The view only borrows the Impl. Listbox's destructor sets d_ to null, which is why the
    // handlers below test it.
    explicit View(Listbox::Impl* d) : d_(d)
    {
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not clear the background of such a widget, so Paint must fill the whole exposed
        // area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    Listbox::Impl* d_;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        if (!d_) return;
        d_->self->Raise([&] { d_->Paint(p, e->rect()); });
    }
    void wheelEvent(QWheelEvent* e) override
    {
        if (!d_) return;
        // A usual wheel notch reports 120, which makes three rows. Turning the wheel up gives a
        // positive delta, hence the minus sign.
        const int lines = -e->angleDelta().y() / 40;
        if (lines == 0) return;
        // Assigning the property runs its setter, which clamps the position and asks for a repaint
        // only if it moved.
        d_->self->ScrollPosition = d_->scroll + lines;
        e->accept();
    }
};

// Ends the editor on Return, Enter, Tab (text kept), Escape (text restored) and focus loss.
class Listbox::Editor : public QObject {
public:
    explicit Editor(Listbox::Impl* d) : d_(d) {}
    Listbox::Impl* d_;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            // CellKeyDown sees the key first and can claim it, even Return or Escape. Only then do
            // the closing keys apply. Returning true from the filter keeps a used key from
            // reaching the line edit.
            const std::string key = KeyString(*ke);
            bool used = false;
            d_->self->Raise([&] {
                if (!key.empty() && d_->self->CellKeyDown(d_->editRow, d_->editColumn, key)) {
                    used = true;
                    return;
                }
                // Qt reports Shift+Tab as a key of its own, so it is tested apart from the key
                // string.
                if (ke->key() == Qt::Key_Backtab ||
                    (key.size() == 1 && (key[0] == Keys::Return || key[0] == Keys::Enter || key[0] == Keys::Tab))) {
                    d_->CloseEditor(true, true);
                    used = true;
                } else if (key.size() == 1 && key[0] == Keys::Escape) {
                    d_->CloseEditor(false, true);
                    used = true;
                }
            });
            return used;
        }
        // Hiding the editor in CloseEditor can itself cause a focus loss; editEnding keeps that
        // from starting a second close.
        if (e->type() == QEvent::FocusOut && !d_->editEnding) {
            auto* fe = static_cast<QFocusEvent*>(e);
            // Switching to another window or opening a popup, such as the line edit's context
            // menu, leaves the editor open.
            if (fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason)
                d_->self->Raise([&] { d_->CloseEditor(true, false); });
        }
        return QObject::eventFilter(watched, e);
    }
};

// ---- construction and settings ----

Listbox::Listbox() : d_(std::make_unique<Impl>(this))
{
    auto* view = new View(d_.get());
    d_->view = view;
    d_->vScroll = new QScrollBar(Qt::Vertical, view);
    d_->hScroll = new QScrollBar(Qt::Horizontal, view);
    d_->vScroll->hide();
    d_->hScroll->hide();
    // The view is the context object of both connections, so they end with it. The values go
    // through the scroll properties, like the wheel's.
    QObject::connect(d_->vScroll, &QScrollBar::valueChanged, view, [this](int v) { ScrollPosition = v; });
    QObject::connect(d_->hScroll, &QScrollBar::valueChanged, view, [this](int v) { ScrollPositionX = v; });
    SetWidget(view);
    AcceptFocus.Store(true);
    // The columns vector must hold columnCount entries, because layout and drawing index it by
    // column. ColumnCount's setter resizes both together.
    d_->columns.resize(1);

    // Binds a setting that can alter the layout. The value is stored first, because ClampScroll
    // computes the layout from the stored settings.
    auto storeAndRedraw = [this]<class T>(Property<T>& prop) {
        prop.Bind(nullptr, [this, &prop](const T& v) {
            prop.Store(v);
            d_->ClampScroll();
            d_->Changed();
        });
    };
    storeAndRedraw(ColumnsResizable);
    storeAndRedraw(HasHeading);
    storeAndRedraw(DefaultRowHeight);
    storeAndRedraw(Hierarchical);
    storeAndRedraw(RequiresSelection);
    storeAndRedraw(EnableDrag);
    storeAndRedraw(EnableDragReorder);
    storeAndRedraw(TextFont);
    storeAndRedraw(TextSize);
    storeAndRedraw(Bold);
    storeAndRedraw(Italic);
    storeAndRedraw(Underline);
    storeAndRedraw(Border);
    storeAndRedraw(ScrollBarVertical);
    storeAndRedraw(ScrollBarHorizontal);
    storeAndRedraw(AutoHideScrollbars);
    storeAndRedraw(GridLinesHorizontal);
    storeAndRedraw(GridLinesVertical);
    // Any height that is not above 0 makes RowHeight derive it from the font.
    DefaultRowHeight.Store(-1);
    TextFont.Store("System");
    ScrollBarVertical.Store(true);
    AutoHideScrollbars.Store(true);
    Border.Store(true);

    ColumnCount.Bind([this] { return d_->columnCount; },
                     [this](const int32_t& v) {
                         // The open editor is closed while its column still exists, so that its
                         // text can be written back before the columns are cut down.
                         if (d_->editRow >= 0) d_->CloseEditor(true, false);
                         d_->columnCount = std::clamp(v, 1, 256);
                         d_->columns.resize(static_cast<size_t>(d_->columnCount));
                         if (d_->sortColumn >= d_->columnCount) d_->sortColumn = -1;
                         d_->Changed();
                     });
    ColumnWidths.Bind(nullptr, [this](const std::string& v) {
        ColumnWidths.Store(v);
        // New widths text drops the widths set for single columns, which would otherwise override
        // it.
        for (ListboxColumn& c : d_->columns) c.width = -1;
        d_->ClampScroll();
        d_->Changed();
    });
    SelectionType.Bind(nullptr, [this](const int32_t& v) {
        // Every value other than kSelectionMultiple is stored as single selection.
        SelectionType.Store(v == kSelectionMultiple ? kSelectionMultiple : kSelectionSingle);
        // Going to single selection with several rows selected keeps the topmost one, since
        // ListIndex returns the first selected row. Change is raised only if the selection really
        // changed.
        if (SelectionType.Stored() == kSelectionSingle && d_->selCount > 1 && d_->SelectOnly(ListIndex())) {
            d_->Changed();
            Change();
        }
    });
    ListIndex.Bind(
        [this]() -> int32_t {
            // With nothing selected the scan over all rows is skipped.
            if (d_->selCount == 0) return -1;
            const int32_t n = d_->Count();
            for (int32_t i = 0; i < n; ++i)
                if (d_->RowAt(i).selected) return i;
            return -1;
        },
        [this](const int32_t& v) {
            // -1 is allowed and clears the selection; any other value has to pass the row check
            // before anything is touched.
            if (v != -1) d_->CheckRow(v);
            const bool changed = d_->SelectOnly(v);
            // The row is brought into view even if it was already selected; only the repaint and
            // Change depend on a changed selection.
            if (v >= 0) d_->ScrollToRow(v);
            if (!changed) return;
            d_->Changed();
            Change();
        });
    // Both setters write straight to the Impl's field and compare after clamping. Scrolling on at
    // the end of the list therefore asks for no repaint.
    auto bindScroll = [this](Property<int32_t>& prop, int32_t& value) {
        prop.Bind([&value] { return value; },
                  [this, &value](const int32_t& v) {
                      const int32_t old = value;
                      value = v;
                      d_->ClampScroll();
                      if (value != old) d_->Changed();
                  });
    };
    bindScroll(ScrollPosition, d_->scroll);
    bindScroll(ScrollPositionX, d_->scrollX);
    HeadingIndex.Bind([this] { return d_->sortColumn; },
                      [this](const int32_t& v) {
                          if (v < -1 || v >= d_->columnCount)
                              throw OutOfBoundsException("Listbox column " + std::to_string(v) + " out of range");
                          d_->sortColumn = v;
                          d_->Changed();
                          // -1 only removes the heading mark and leaves the rows in their order.
                          // Otherwise a SortColumn handler that returns true has done the sorting,
                          // and SortRows is skipped.
                          if (v >= 0 && !SortColumn(v)) d_->SortRows();
                      });

    RectControl::MouseDown = [this](int32_t x, int32_t y) {
        d_->press = Impl::Press::None;
        // A handler that returns true owns the whole press: the drags go to it, and the list's own
        // press, drag and release code stays out. MouseUp is raised in either case.
        if (MouseDown(x, y)) {
            d_->press = Impl::Press::Owner;
            return true;
        }
        d_->HandlePress(x, y);
        return true;
    };
    RectControl::LostFocus = [this] {
        // The editor taking the focus from the list does not end it.
        if (d_->editor && d_->editor->window()->focusWidget() != d_->editor) d_->CloseEditor(true, false);
        LostFocus();
    };
    RectControl::MouseDrag = [this](int32_t x, int32_t y) {
        if (d_->press == Impl::Press::Owner) MouseDrag(x, y);
        else d_->HandleDrag(x, y);
    };
    RectControl::MouseUp = [this](int32_t x, int32_t y) {
        if (d_->press != Impl::Press::Owner) d_->HandleRelease(x, y);
        d_->press = Impl::Press::None;
        MouseUp(x, y);
    };
}

Listbox::~Listbox()
{
    // The editor goes first, while the Impl that its event filter and its textEdited connection
    // use still exists. Then the view is detached, so a late paint or wheel event does nothing.
    if (d_->editor) delete d_->editor.data();
    if (d_->view) static_cast<View*>(d_->view.data())->d_ = nullptr;
}

void Listbox::GeometryChanged()
{
    // A larger list shows more rows and columns, so the old scroll position may now lie past the
    // new limits.
    d_->ClampScroll();
    d_->Changed();
}

// ---- layout ----

QFont Listbox::Impl::ListFont() const
{
    return Graphics::MakeFont(self->TextFont.Stored(), self->TextSize.Stored(), self->Bold.Stored(),
                              self->Italic.Stored(), self->Underline.Stored());
}

// The result is always above 0, which the layout relies on when it divides by it. Without a fixed
// height it is the font height plus 4, at least 12.
int32_t Listbox::Impl::RowHeight() const
{
    const int32_t h = self->DefaultRowHeight.Stored();
    if (h > 0) return h;
    return std::max(12, QFontMetrics(ListFont()).height() + 4);
}

// Works everything out anew from the stored settings, the row count and the control's size.
// Nothing is cached, so callers take a fresh layout after any step that may change one of these.
ListboxLayout Listbox::Impl::Layout() const
{
    ListboxLayout l;
    const int32_t b = self->Border.Stored() ? 1 : 0;
    const int32_t w = self->Width(), h = self->Height();
    const int32_t sb = view ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 15;
    l.headerHeight = self->HasHeading.Stored() ? kHeadingHeight : 0;
    l.rowHeight = RowHeight();
    const bool vAllowed = self->ScrollBarVertical.Stored(), hAllowed = self->ScrollBarHorizontal.Stored();
    const bool autoHide = self->AutoHideScrollbars.Stored();
    l.vBar = vAllowed && !autoHide;
    l.hBar = hAllowed && !autoHide;
    const int32_t n = Count();
    int32_t availW = 0, availH = 0;
    // Each bar takes room that may make the other necessary. Take five rows of 20 in a height of
    // 100, columns of 300 in a width of 290, and bars of 15. Pass one finds only the horizontal
    // bar needed. Pass two has a height of 85, room for four rows, and adds the vertical bar. Pass
    // three computes the widths with both.
    for (int pass = 0; pass < 3; ++pass) {
        availW = std::max(0, w - 2 * b - (l.vBar ? sb : 0));
        availH = std::max(0, h - 2 * b - l.headerHeight - (l.hBar ? sb : 0));
        l.columnWidth = ColumnPixelWidths(self->ColumnWidths.Stored(), columnCount, availW, columns);
        l.totalWidth = 0;
        for (int32_t cw : l.columnWidth) l.totalWidth += cw;
        if (autoHide) {
            l.vBar = vAllowed && n > availH / l.rowHeight;
            l.hBar = hAllowed && l.totalWidth > availW;
        }
    }
    l.rowsArea = QRect(b, b + l.headerHeight, availW, availH);
    // Only whole rows count as shown, and at least one: ten rows with room for four and a bit
    // scroll up to 6, where the last row is fully visible.
    l.maxScroll = std::max(0, n - std::max(1, availH / l.rowHeight));
    l.maxScrollX = std::max(0, l.totalWidth - availW);
    l.columnLeft.resize(l.columnWidth.size());
    int32_t x = 0;
    for (size_t c = 0; c < l.columnWidth.size(); ++c) {
        l.columnLeft[c] = x;
        x += l.columnWidth[c];
    }
    return l;
}

void Listbox::Impl::ClampScroll()
{
    const ListboxLayout l = Layout();
    scroll = std::clamp(scroll, 0, l.maxScroll);
    scrollX = std::clamp(scrollX, 0, l.maxScrollX);
}

void Listbox::Impl::Changed()
{
    // Adding many rows asks for one repaint, not one per row.
    if (view && !updatePending) {
        // Stays set until Paint clears it; until then further calls add nothing.
        updatePending = true;
        view->update();
    }
}

void Listbox::Impl::SyncScrollBars(const ListboxLayout& l)
{
    const int32_t b = self->Border.Stored() ? 1 : 0;
    const int32_t w = self->Width(), h = self->Height();
    const int32_t sb = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    {
        // This runs during painting. Without the blocker, setRange and setValue would report back
        // through valueChanged and set the scroll position again.
        QSignalBlocker block(vScroll);
        vScroll->setRange(0, l.maxScroll);
        vScroll->setPageStep(std::max(1, l.rowsArea.height() / l.rowHeight));
        vScroll->setValue(scroll);
        vScroll->setGeometry(w - b - sb, b, sb, h - 2 * b - (l.hBar ? sb : 0));
        vScroll->setVisible(l.vBar);
    }
    {
        QSignalBlocker block(hScroll);
        hScroll->setRange(0, l.maxScrollX);
        hScroll->setPageStep(std::max(1, l.rowsArea.width()));
        hScroll->setSingleStep(16);
        hScroll->setValue(scrollX);
        hScroll->setGeometry(b, h - b - sb, w - 2 * b - (l.vBar ? sb : 0), sb);
        hScroll->setVisible(l.hBar);
    }
}

// Scrolls by the least amount that shows the row whole. With four rows shown from 2 on, row 7
// gives 7 - 4 + 1 = 4, and row 1 gives 1.
void Listbox::Impl::ScrollToRow(int32_t row)
{
    const ListboxLayout l = Layout();
    const int32_t shown = std::max(1, l.rowsArea.height() / l.rowHeight);
    int32_t s = scroll;
    if (row < s) s = row;
    else if (row >= s + shown) s = row - shown + 1;
    if (s != scroll) self->ScrollPosition = s;
}

int32_t Listbox::Impl::TextStart(const ListboxRow& row, const ListboxLayout& l) const
{
    int32_t x = kTextPad;
    // The extra level is room for the triangle. Rows that are not folders get it too, so that
    // texts of equal depth line up: depth 1 without a picture starts at 3 + 16 + 16 = 35.
    if (self->Hierarchical.Stored()) x += row.indent * kLevelIndent + kLevelIndent;
    if (row.picture) x += std::min(row.picture->Width(), l.rowHeight) + kTextPad;
    return x;
}

bool Listbox::Impl::TriangleHit(int32_t row, int32_t x) const
{
    const ListboxRow* r = Find(row);
    if (!r || !r->folder || !self->Hierarchical.Stored()) return false;
    const ListboxLayout l = Layout();
    if (l.columnWidth.empty()) return false;
    // Turns the view's x into a position within the scrolled columns, the same terms columnLeft
    // uses.
    const int32_t cx = x - l.rowsArea.left() + scrollX;
    const int32_t start = kTextPad + r->indent * kLevelIndent;
    // The area reaches from the triangle's pad to its full width, 16 up to 34 at depth 1, but
    // never beyond the first column. Only x is tested; the caller has already found the row.
    return cx >= start - kTextPad && cx < start + kLevelIndent && cx < l.columnWidth[0];
}

// ---- drawing ----

void Listbox::Impl::Paint(QPainter& p, const QRect& exposed)
{
    Flush();
    // Cleared before any handler draws, so a change made inside a paint event asks for another
    // repaint instead of being lost.
    updatePending = false;
    const ListboxLayout l = Layout();
    SyncScrollBars(l);
    const int32_t w = self->Width(), h = self->Height();
    p.fillRect(exposed, kWhite.ToQColor());
    Graphics base(&p, w, h);
    const QFont font = ListFont();
    const QFontMetrics fm(font);
    const int32_t rh = l.rowHeight;
    const int32_t n = Count();
    // Rounded up, so that a row cut off at the bottom is drawn as well.
    const int32_t shown = (l.rowsArea.height() + rh - 1) / rh;
    const bool hier = self->Hierarchical.Stored();
    const Color highlight = HighlightColor();

    for (int32_t i = 0; i < shown; ++i) {
        const int32_t r = scroll + i;
        const int32_t y = l.rowsArea.top() + i * rh;
        // The last row may be cut short. QRect's bottom() is the last pixel inside the area, hence
        // the + 1.
        const int32_t rowH = std::min(rh, l.rowsArea.bottom() + 1 - y);
        if (!QRect(l.rowsArea.left(), y, l.rowsArea.width(), rowH).intersects(exposed)) continue;
        // Lines below the last row have no row data but still raise CellBackgroundPaint, which
        // lets a handler colour the empty part of the list too.
        const ListboxRow* row = r < n ? &RowAt(r) : nullptr;
        for (int32_t c = 0; c < columnCount; ++c) {
            const int32_t cw = l.columnWidth[static_cast<size_t>(c)];
            const int32_t x = l.rowsArea.left() + l.columnLeft[static_cast<size_t>(c)] - scrollX;
            const int32_t visibleW = std::min(x + cw, l.rowsArea.right() + 1) - std::max(x, l.rowsArea.left());
            if (cw <= 0 || visibleW <= 0) continue;
            Ref<Graphics> g = base.Clip(x, y, cw, rowH);
            // Cell coordinates start at the cell's own left edge even when it is scrolled partly
            // out. This second clip keeps such a cell from drawing over the border or the scroll
            // bar.
            g->SetClipRect(std::max(0, l.rowsArea.left() - x), 0, visibleW, rowH);
            g->TextFont = self->TextFont.Stored();
            g->TextSize = self->TextSize.Stored();
            g->Bold = self->Bold.Stored();
            g->Italic = self->Italic.Stored();
            g->Underline = self->Underline.Stored();
            // True means the handler has painted the background. The highlight is then left out,
            // and the text stays black even in a selected row.
            const bool plainBackground = self->CellBackgroundPaint(g, r, c);
            if (!row) continue;
            const bool highlighted = row->selected && !plainBackground;
            if (highlighted) {
                g->ForeColor = highlight;
                g->FillRect(0, 0, cw, rowH);
            }
            int32_t tx = kTextPad;
            if (c == 0) {
                if (hier && row->folder) {
                    const int32_t tl = kTextPad + row->indent * kLevelIndent;
                    // Uses the full row height rather than rowH, so the contents of a cut-off row
                    // keep their place instead of moving up.
                    const int32_t cy = rh / 2;
                    g->ForeColor = highlighted ? kWhite : Color(90, 90, 90);
                    Array<int32_t> pts;
                    // The array holds one leading 0 before the three x, y pairs of the triangle.
                    pts.Append(0);
                    if (row->expanded) {
                        for (int32_t v : {tl + 2, cy - 3, tl + 10, cy - 3, tl + 6, cy + 2}) pts.Append(v);
                    } else {
                        for (int32_t v : {tl + 3, cy - 4, tl + 8, cy, tl + 3, cy + 4}) pts.Append(v);
                    }
                    g->FillPolygon(pts);
                }
                tx = TextStart(*row, l);
                if (row->picture) {
                    const int32_t side = std::min(row->picture->Width(), rh);
                    // Keeps the picture's proportions: 32 by 16 in a row of 20 is drawn 20 wide
                    // and 10 high, 5 pixels down. The test avoids a division by a zero width.
                    const int32_t ph =
                        row->picture->Width() > 0 ? row->picture->Height() * side / row->picture->Width() : 0;
                    g->DrawPicture(row->picture, tx - side - kTextPad, (rh - ph) / 2, side, ph);
                }
            }
            // A column may have no cell stored. CellTextPaint is still raised for it, and only the
            // default text is skipped.
            const ListboxCell* cell = row->Find(c);
            g->ForeColor = highlighted ? kWhite : kBlack;
            if (cell) {
                // A cell can add bold or italic to the list's style but cannot take it away.
                g->Italic = self->Italic.Stored() || cell->italic;
                g->Bold = self->Bold.Stored() || cell->bold;
            }
            const int32_t baseline = (rh - fm.height()) / 2 + fm.ascent();
            if (self->CellTextPaint(g, r, c, tx, baseline)) continue;
            if (cell && !cell->text.empty() && cw - tx - 2 > 0)
                g->DrawString(DisplayText(cell->text), tx, baseline, cw - tx - 2, true);
        }
        if (self->GridLinesHorizontal.Stored() != 0) {
            p.setPen(kGrid.ToQColor());
            p.drawLine(l.rowsArea.left(), y + rh - 1, l.rowsArea.right(), y + rh - 1);
        }
    }
    if (self->GridLinesVertical.Stored() != 0) {
        p.setPen(kGrid.ToQColor());
        // One line per boundary between columns; the last column's right edge gets none.
        for (int32_t c = 0; c + 1 < columnCount; ++c) {
            const int32_t x = l.rowsArea.left() + l.columnLeft[static_cast<size_t>(c) + 1] - scrollX - 1;
            if (x >= l.rowsArea.left() && x <= l.rowsArea.right())
                p.drawLine(x, l.rowsArea.top(), x, l.rowsArea.bottom());
        }
    }

    if (l.headerHeight > 0) {
        const int32_t b = l.rowsArea.left();
        const int32_t top = l.rowsArea.top() - l.headerHeight;
        QRect band(b, top, l.rowsArea.width(), l.headerHeight);
        QLinearGradient grad(band.topLeft(), band.bottomLeft());
        grad.setColorAt(0, QColor(250, 250, 250));
        grad.setColorAt(1, QColor(226, 226, 226));
        p.fillRect(band, grad);
        p.setPen(QColor(170, 170, 170));
        p.drawLine(band.bottomLeft(), band.bottomRight());
        QFont hf = font;
        hf.setBold(false);
        hf.setItalic(false);
        // Headings are at most 12 pixels high. A font whose size was set in points reports -1 here
        // and gets 12.
        hf.setPixelSize(std::min(hf.pixelSize() > 0 ? hf.pixelSize() : 12, 12));
        p.setFont(hf);
        // Headings scroll sideways with the columns, so drawing has to be held to the band.
        p.setClipRect(band);
        for (int32_t c = 0; c < columnCount; ++c) {
            const int32_t cw = l.columnWidth[static_cast<size_t>(c)];
            const int32_t x = b + l.columnLeft[static_cast<size_t>(c)] - scrollX;
            if (cw <= 0) continue;
            const bool sorted = c == sortColumn;
            if (sorted) p.fillRect(QRect(x, top, cw, l.headerHeight - 1), QColor(214, 224, 240));
            p.setPen(QColor(170, 170, 170));
            p.drawLine(x + cw - 1, top + 2, x + cw - 1, top + l.headerHeight - 3);
            p.setPen(Qt::black);
            const int32_t arrowRoom = sorted ? 14 : 0;
            const QString text = QString::fromUtf8(DisplayText(columns[static_cast<size_t>(c)].heading).c_str());
            p.drawText(QRect(x + kTextPad + 1, top, std::max(0, cw - 2 * kTextPad - arrowRoom), l.headerHeight - 1),
                       Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       QFontMetrics(hf).elidedText(text, Qt::ElideRight, std::max(0, cw - 2 * kTextPad - arrowRoom)));
            if (sorted) {
                const int32_t ax = x + cw - 12, ay = top + l.headerHeight / 2;
                QPolygon tri;
                if (columns[static_cast<size_t>(c)].sortDirection == kSortDescending)
                    tri << QPoint(ax, ay - 2) << QPoint(ax + 7, ay - 2) << QPoint(ax + 3, ay + 2);
                else tri << QPoint(ax, ay + 2) << QPoint(ax + 7, ay + 2) << QPoint(ax + 3, ay - 2);
                p.setBrush(QColor(80, 80, 80));
                p.setPen(Qt::NoPen);
                p.drawPolygon(tri);
                p.setBrush(Qt::NoBrush);
            }
        }
        p.setClipping(false);
    }
    if (l.vBar && l.hBar) {
        const int32_t sb = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Neither bar covers the corner where the two meet, so it is filled here.
        p.fillRect(QRect(l.rowsArea.right() + 1, l.rowsArea.bottom() + 1, sb, sb), QColor(236, 236, 236));
    }
    if (self->Border.Stored()) {
        p.setPen(QColor(150, 150, 150));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline extends one pixel past the given size, so w - 1 and h - 1 put it on
        // the last column and row of pixels.
        p.drawRect(0, 0, w - 1, h - 1);
    }
}

// ---- geometry ----

int32_t Listbox::RowHeight() const { return d_->RowHeight(); }
int32_t Listbox::HeaderHeight() const { return HasHeading.Stored() ? kHeadingHeight : 0; }

int32_t Listbox::VisibleRowCount() const
{
    const ListboxLayout l = d_->Layout();
    // Counts whole rows only, and at least one, as the scroll limit in Layout does.
    return std::max(1, l.rowsArea.height() / l.rowHeight);
}

int32_t Listbox::RowFromXY(int32_t x, int32_t y) const
{
    const ListboxLayout l = d_->Layout();
    if (!l.rowsArea.contains(x, y)) return -1;
    // With scroll at 3, rows of 20 and a y 45 pixels into the area, this gives 3 + 2 = 5. A point
    // below the last row gives -1.
    const int32_t r = d_->scroll + (y - l.rowsArea.top()) / l.rowHeight;
    return r < d_->Count() ? r : -1;
}

int32_t Listbox::ColumnFromXY(int32_t x, int32_t y) const
{
    const ListboxLayout l = d_->Layout();
    // The heading band counts as well as the rows, because HandlePress uses this to find the
    // heading that was clicked.
    if (x < l.rowsArea.left() || x > l.rowsArea.right() || y < l.rowsArea.top() - l.headerHeight ||
        y > l.rowsArea.bottom())
        return -1;
    const int32_t cx = x - l.rowsArea.left() + d_->scrollX;
    for (int32_t c = 0; c < d_->columnCount; ++c)
        if (cx >= l.columnLeft[static_cast<size_t>(c)] &&
            cx < l.columnLeft[static_cast<size_t>(c)] + l.columnWidth[static_cast<size_t>(c)])
            return c;
    return -1;
}

int32_t Listbox::CellLeft(int32_t /*row*/, int32_t column) const
{
    const ListboxLayout l = d_->Layout();
    if (column < 0 || column >= d_->columnCount) return 0;
    return l.rowsArea.left() + l.columnLeft[static_cast<size_t>(column)] - d_->scrollX;
}

int32_t Listbox::CellTop(int32_t row, int32_t /*column*/) const
{
    const ListboxLayout l = d_->Layout();
    // The row is not checked. One scrolled out above gives a y over the rows area: with scroll at
    // 5, row 3 lies two row heights above the top.
    return l.rowsArea.top() + (row - d_->scroll) * l.rowHeight;
}

int32_t Listbox::ColumnWidthActual(int32_t column) const
{
    if (column < 0 || column >= d_->columnCount) return 0;
    return d_->Layout().columnWidth[static_cast<size_t>(column)];
}

void Listbox::SetColumnWidthActual(int32_t column, int32_t width)
{
    d_->CheckColumn(column);
    // From now on this width overrides the column's entry in ColumnWidths, until that text is set
    // again. 0 hides the column.
    d_->columns[static_cast<size_t>(column)].width = std::max(0, width);
    d_->ClampScroll();
    d_->Changed();
}

void Listbox::InvalidateCell(int32_t row, int32_t column)
{
    if (!d_->view) return;
    const ListboxLayout l = d_->Layout();
    const int32_t y = l.rowsArea.top() + (row - d_->scroll) * l.rowHeight;
    // A column out of range, such as -1, stands for the whole row.
    if (column < 0 || column >= d_->columnCount) {
        d_->view->update(QRect(l.rowsArea.left(), y, l.rowsArea.width(), l.rowHeight));
        return;
    }
    const int32_t x = l.rowsArea.left() + l.columnLeft[static_cast<size_t>(column)] - d_->scrollX;
    d_->view->update(QRect(x, y, l.columnWidth[static_cast<size_t>(column)], l.rowHeight));
}

// ---- mouse ----

bool Listbox::Impl::HandlePress(int32_t x, int32_t y)
{
    Flush();
    // Ending the edit may write the cell and raise events that change rows, so it comes before the
    // layout and the hit tests.
    if (editor) CloseEditor(true, false);
    dragStarted = false;
    pressDeselectOthers = false;
    pressRow = -1;
    pressX = x;
    pressY = y;
    const ListboxLayout l = Layout();
    if (l.headerHeight > 0 && y < l.rowsArea.top() && x >= l.rowsArea.left() && x <= l.rowsArea.right()) {
        const int32_t cx = x - l.rowsArea.left() + scrollX;
        // Edges are tested before the heading itself, so a press close to one resizes the column
        // and does not sort.
        if (self->ColumnsResizable.Stored())
            for (int32_t c = 0; c < columnCount; ++c) {
                const int32_t edge = l.columnLeft[static_cast<size_t>(c)] + l.columnWidth[static_cast<size_t>(c)];
                if (std::abs(cx - edge) <= kResizeGrip) {
                    press = Press::Resize;
                    resizeColumn = c;
                    // Taken from the layout, so a column given as a percentage or a share also
                    // starts from its real pixel width.
                    resizeStartWidth = l.columnWidth[static_cast<size_t>(c)];
                    return true;
                }
            }
        press = Press::Heading;
        const int32_t c = self->ColumnFromXY(x, y);
        if (c >= 0) HeadingClicked(c);
        return true;
    }
    press = Press::Rows;
    const int32_t row = self->RowFromXY(x, y);
    if (row < 0) {
        // A press on the empty space below the rows clears the selection unless one is required.
        // pressRow stays -1, so no drag can follow.
        if (!self->RequiresSelection.Stored() && l.rowsArea.contains(x, y) && SelectOnly(-1)) {
            Changed();
            self->Change();
        }
        return true;
    }
    // The triangle opens or closes the folder without selecting the row, and CellClick is not
    // raised for it.
    if (TriangleHit(row, x)) {
        self->SetExpanded(row, !RowAt(row).expanded);
        return true;
    }
    const int32_t column = self->ColumnFromXY(x, y);
    // The handler gets the point relative to the cell. If it returns true, the selection, the
    // double click and the editor are all skipped.
    if (column >= 0 && self->CellClick(row, column, x - self->CellLeft(row, column), y - self->CellTop(row, column)))
        return true;

    // Read before the selection changes; the test at the end needs to know whether the row was
    // already the only one selected.
    const bool wasSelected = RowAt(row).selected;
    const bool wasOnly = wasSelected && selCount == 1;
    const bool multiple = self->SelectionType.Stored() == kSelectionMultiple;
    bool changed = false;
    if (multiple && Keyboard::ShiftKey() && anchor >= 0 && anchor < Count()) {
        const int32_t from = std::min(anchor, row), to = std::max(anchor, row);
        const int32_t n = Count();
        // Selects exactly the rows between the anchor and the pressed one and clears the rest:
        // anchor 5 and row 2 leave 2 to 5. The |= makes the call run for every row, even after a
        // change was found.
        for (int32_t i = 0; i < n; ++i) changed |= SetRowSelected(i, i >= from && i <= to);
    } else if (multiple && Keyboard::CommandKey()) {
        changed = SetRowSelected(row, !wasSelected);
        anchor = row;
    } else if (wasSelected && selCount > 1) {
        // Several rows stay selected until the release, so that they can be dragged together.
        pressDeselectOthers = true;
        anchor = row;
    } else {
        changed = SelectOnly(row);
    }
    pressRow = row;
    if (changed) {
        Changed();
        self->Change();
    }
    const double now = Microseconds();
    // Microseconds are compared with Qt's interval in milliseconds, hence the factor of 1000. Both
    // clicks must be on the same row.
    const bool doubleClick = row == lastClickRow && now - lastClickTime < QApplication::doubleClickInterval() * 1000.0;
    if (doubleClick) {
        // Forgets the click, so that a quick third one starts afresh instead of making another
        // double click.
        lastClickTime = -1e18;
        self->DoubleClick();
        return true;
    }
    lastClickTime = now;
    lastClickRow = row;
    // Only a plain click on a row that was already the sole selection opens the editor; the first
    // click on a row just selects it.
    if (wasOnly && column >= 0 && self->ColumnType(column) == kTypeEditable && !Keyboard::ShiftKey() &&
        !Keyboard::CommandKey())
        OpenEditor(row, column);
    return true;
}

void Listbox::Impl::HeadingClicked(int32_t column)
{
    // A handler that returns true stops here: neither the direction nor the sort column changes.
    if (self->HeaderPressed(column)) return;
    ListboxColumn& col = columns[static_cast<size_t>(column)];
    // Clicking the current sort column turns its direction round. Another column keeps the
    // direction it had before, or starts ascending if it had none.
    if (column == sortColumn)
        col.sortDirection = col.sortDirection == kSortDescending ? kSortAscending : kSortDescending;
    else if (col.sortDirection == kSortNone) col.sortDirection = kSortAscending;
    sortColumn = column;
    Changed();
    if (!self->SortColumn(column)) SortRows();
}

void Listbox::Impl::HandleDrag(int32_t x, int32_t y)
{
    if (press == Press::Resize) {
        // Computed from the width at the press and the whole distance since then, so rounding and
        // limits do not add up. From 50, moving 45 to the left gives 8, not 5.
        columns[static_cast<size_t>(resizeColumn)].width = std::max(kMinColumnWidth, resizeStartWidth + x - pressX);
        ClampScroll();
        Changed();
        return;
    }
    if (press != Press::Rows || dragStarted || pressRow < 0 || !self->EnableDrag.Stored()) return;
    if (std::abs(x - pressX) <= kDragSlop && std::abs(y - pressY) <= kDragSlop) return;
    if (pressRow >= Count() || !RowAt(pressRow).selected) return;
    // Set before DragRow is raised, so further movement in the same press cannot start a second
    // drag. Clearing pressDeselectOthers keeps all selected rows selected afterwards.
    dragStarted = true;
    pressDeselectOthers = false;
    const ListboxLayout l = Layout();
    Ref<DragItem> drag = self->NewDragItem(self->Left() + l.rowsArea.left(), self->Top() + self->CellTop(pressRow, 0),
                                           l.rowsArea.width(), l.rowHeight);
    if (self->DragRow(drag, pressRow)) drag->Drag();
}

void Listbox::Impl::HandleRelease(int32_t /*x*/, int32_t /*y*/)
{
    // Carries out the deselection put off by the press, if no drag came of it. The row is checked
    // again because the list may have become shorter meanwhile.
    if (pressDeselectOthers && !dragStarted && pressRow >= 0 && pressRow < Count() && SelectOnly(pressRow)) {
        Changed();
        self->Change();
    }
    pressDeselectOthers = false;
    press = Press::None;
}

// ---- keys ----

bool Listbox::DefaultKeyDown(const std::string& key)
{
    // Keys the open cell editor passes on (its arrows) leave the selection alone.
    if (d_->editor || key.size() != 1 || (key[0] != Keys::Up && key[0] != Keys::Down)) return false;
    const int32_t n = d_->Count();
    // An empty list still uses up the arrow key.
    if (n == 0) return true;
    int32_t first = -1, last = -1;
    if (d_->selCount > 0)
        for (int32_t i = 0; i < n; ++i)
            if (d_->RowAt(i).selected) {
                if (first < 0) first = i;
                last = i;
            }
    // Down goes on from the last selected row, Up from the first: with 2 and 5 selected they lead
    // to 6 and 1. Without a selection, Down takes the first row and Up the last.
    const int32_t target = key[0] == Keys::Down ? (last < 0 ? 0 : std::min(n - 1, last + 1))
                                                : (first < 0 ? n - 1 : std::max(0, first - 1));
    // The ListIndex setter selects only this row, scrolls to it and raises Change if needed.
    ListIndex = target;
    return true;
}

// ---- the cell editor ----

void Listbox::EditCell(int32_t row, int32_t column)
{
    d_->CheckRow(row);
    d_->CheckColumn(column);
    d_->OpenEditor(row, column);
}

bool Listbox::IsEditing() const { return static_cast<bool>(d_->editor); }
int32_t Listbox::EditRow() const { return d_->editor ? d_->editRow : -1; }
int32_t Listbox::EditColumn() const { return d_->editor ? d_->editColumn : -1; }
void Listbox::EndEditing() { d_->CloseEditor(true, false); }

void Listbox::Impl::OpenEditor(int32_t row, int32_t column)
{
    if (editor) CloseEditor(true, false);
    Flush();
    if (!view) return;
    // Scrolling comes before the layout and the position are taken, since the editor is placed by
    // the current scroll values.
    ScrollToRow(row);
    const ListboxLayout l = Layout();
    const ListboxRow& r = RowAt(row);
    int32_t x = l.rowsArea.left() + l.columnLeft[static_cast<size_t>(column)] - scrollX;
    int32_t w = l.columnWidth[static_cast<size_t>(column)];
    if (column == 0) {
        // In the first column the editor begins behind the indentation and the picture. One text
        // pad is given back, because the start includes it.
        const int32_t start = TextStart(r, l) - kTextPad;
        x += start;
        w -= start;
    }
    // Keeps both the cell's bytes and the text as decoded for the line edit. CloseEditor compares
    // with the decoded form to tell whether anything was typed.
    editOriginal = self->Cell(row, column);
    editShown = QString::fromUtf8(editOriginal.data(), static_cast<qsizetype>(editOriginal.size()));
    editRow = row;
    editColumn = column;
    auto* edit = new QLineEdit(view);
    edit->setFont(ListFont());
    edit->setText(editShown);
    edit->selectAll();
    edit->setGeometry(x, self->CellTop(row, column), std::max(20, w), l.rowHeight);
    auto* filter = new Editor(this);
    // The line edit owns its filter, so both are deleted together.
    filter->setParent(edit);
    edit->installEventFilter(filter);
    // textEdited reports only what the user types, not setText, so filling the editor raises no
    // CellTextChange.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [this](const QString&) { self->Raise([&] { self->CellTextChange(editRow, editColumn); }); });
    // Set before the focus moves: the list's LostFocus code compares this pointer with the focused
    // widget to leave the new editor open.
    editor = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    self->CellGotFocus(row, column);
}

// With keep false the typed text is simply dropped; the cell was never touched while editing, so
// nothing has to be put back. With refocus true the list takes the keyboard focus again.
void Listbox::Impl::CloseEditor(bool keep, bool refocus)
{
    if (!editor || editEnding) return;
    editEnding = true;
    // Copied because the fields are reset before the events at the end are raised.
    const int32_t row = editRow, column = editColumn;
    const QString typed = editor->text();
    // Unchanged text keeps its bytes, even those that are not UTF-8.
    std::string text;
    if (typed == editShown) {
        text = editOriginal;
    } else {
        const QByteArray b = typed.toUtf8();
        text.assign(b.constData(), static_cast<size_t>(b.size()));
    }
    QLineEdit* edit = editor.data();
    // Cleared before the events, so that handlers see no edit in progress and may open a new
    // editor.
    editor = nullptr;
    editRow = -1;
    editColumn = -1;
    edit->hide();
    // The call may come from the line edit's own event filter, so deleting it at once would
    // destroy an object still handling an event.
    edit->deleteLater();
    if (refocus && view) view->setFocus(Qt::OtherFocusReason);
    editEnding = false;
    // The row may have been removed while the editor was open; the text is then discarded.
    const bool valid = row >= 0 && row < Count();
    // Unchanged text neither writes the cell nor raises CellAction. CellLostFocus is raised in
    // every case, and last.
    const bool changed = keep && valid && text != editOriginal;
    if (changed) self->SetCell(row, column, text);
    if (changed) self->CellAction(row, column);
    self->CellLostFocus(row, column);
}

}   // namespace fw
