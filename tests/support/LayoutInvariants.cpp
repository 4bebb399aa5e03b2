/*
 * Checks a built window's layout by reading its controls' rectangles, parents and widgets, and
 * answers the faults as text without changing the window. Controls are looked up by the name a
 * test writes, and a name that matches nothing becomes a fault of its own, so a misspelt name
 * cannot pass unnoticed. Placement takes full rectangles for the edges and the painted part for
 * overlaps, text is measured in the widget's own font, and order is judged between neighbours in
 * the list. Rectangles of a control, its holder and the window are compared directly, so they must
 * share one coordinate space.
 */
#include "support/LayoutInvariants.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/gui/Window.h"

namespace layoutcheck {

namespace {

QRect RectOf(const fw::RectControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

std::string Show(const QRect& r)
{
    return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ", " + std::to_string(r.width()) + " x " +
           std::to_string(r.height()) + ")";
}

// Shown unless it or a control holding it is hidden (the page it is on does not count).
bool Visible(const fw::RectControl& c)
{
    // The walk starts at the control itself and ends at the one without a parent, so one hidden
    // holder at any depth is enough to hide it.
    for (const fw::RectControl* p = &c; p; p = p->Parent())
        if (!p->Visible()) return false;
    return true;
}

// Starts at the parent of `inner`, so a control does not hold itself; a holder counts at any
// depth.
bool Holds(const fw::RectControl& outer, const fw::RectControl& inner)
{
    for (const fw::RectControl* p = inner.Parent(); p; p = p->Parent())
        if (p == &outer) return true;
    return false;
}

// The page of each page panel the control sits on, through the controls holding it.
std::vector<std::pair<const fw::RectControl*, int32_t>> Pages(const fw::RectControl& c)
{
    std::vector<std::pair<const fw::RectControl*, int32_t>> pages;
    // The page number belongs to the direct child of the page panel, which may be a holder of `c`
    // and not `c` itself. Hence the walk keeps the child and looks at its parent. Nested page
    // panels give one entry each, innermost first.
    for (const fw::RectControl* child = &c; child->Parent(); child = child->Parent())
        if (dynamic_cast<const fw::PagePanel*>(child->Parent()))
            pages.emplace_back(child->Parent(), child->PanelIndex());
    return pages;
}

// Whether the two can show at once: no page panel they both sit on has them on different pages.
bool ShowTogether(const fw::RectControl& a, const fw::RectControl& b)
{
    // With a on page 0 and b on page 1 of the same panel the answer is False. Panels that hold
    // just one of the two say nothing about the pair, so controls on no shared panel count as
    // showing together.
    for (const auto& [panel, page] : Pages(a))
        for (const auto& [other, otherPage] : Pages(b))
            if (panel == other && page != otherPage) return false;
    return true;
}

bool Inside(const QRect& inner, const QRect& outer)
{
    // Edges are worked out as left plus width, because QRect's right() is one less. Touching the
    // edge is still inside: left 60 and width 40 in an outer width of 100 gives 100 <= 100.
    return inner.left() >= outer.left() && inner.top() >= outer.top() &&
           inner.left() + inner.width() <= outer.left() + outer.width() &&
           inner.top() + inner.height() <= outer.top() + outer.height();
}

bool Apart(const QRect& a, const QRect& b)
{
    // A rectangle without area is apart from everything. Rectangles that merely touch are apart
    // too: left 0 and width 50 ends at 50, where a neighbour with left 50 begins.
    return a.width() <= 0 || a.height() <= 0 || b.width() <= 0 || b.height() <= 0 || a.left() + a.width() <= b.left() ||
           b.left() + b.width() <= a.left() || a.top() + a.height() <= b.top() || b.top() + b.height() <= a.top();
}

bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool MayOverlap(const Expect& expect, const std::string& a, const std::string& b)
{
    // The pair matches in either order, so a test need not know which control the window lists
    // first.
    for (const auto& [one, other] : expect.overlapping)
        if ((one == a && other == b) || (one == b && other == a)) return true;
    return false;
}

// How a label lays out its text: its alignment, wrapped at its width when it wraps.
int LabelFlags(const QLabel& label) { return int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0); }

std::string Needs(const std::string& name, int needed, int has, const char* what)
{
    return name + " needs " + std::to_string(needed) + " pixels of " + what + ", has " + std::to_string(has);
}

}   // namespace

// Cutting the result to the frame keeps text that is too long from counting as an overlap with a
// neighbour; TextFits reports that case instead. Without this narrowing, a wide label with a short
// text would clash with whatever stands in its empty part.
QRect Painted(const fw::RectControl& c)
{
    const QRect frame = RectOf(c);
    if (const auto* label = qobject_cast<const QLabel*>(c.widget()))
        return QFontMetrics(label->font()).boundingRect(frame, LabelFlags(*label), label->text()) & frame;
    if (const auto* box = qobject_cast<const QCheckBox*>(c.widget())) {
        // The size hint covers the box with its caption. In a frame 30 high, a hint 20 high starts
        // (30 - 20) / 2 = 5 below the frame's top.
        const QSize hint = box->sizeHint();
        // The box and its caption stand at the left, centred from top to bottom.
        return QRect(frame.left(), frame.top() + (frame.height() - hint.height()) / 2, hint.width(), hint.height()) &
               frame;
    }
    return frame;
}

std::string NameOf(const fw::RectControl& c)
{
    // A negative index marks a control that is not in an array; index 0 is a member and is written
    // "Name(0)".
    return c.Index() >= 0 ? c.Name() + "(" + std::to_string(c.Index()) + ")" : c.Name();
}

fw::RectControl* Find(const fw::Window& w, const std::string& name)
{
    // The first match in the window's order wins. The answer is a plain pointer that does not keep
    // the control alive.
    for (int32_t i = 0; i < w.ControlCount(); ++i)
        if (NameOf(*w.Control(i)) == name) return w.Control(i).get();
    return nullptr;
}

Faults Placement(const fw::Window& w, const Expect& expect)
{
    Faults faults;
    // Exemptions are looked up before the rules run: a name left behind after a control was
    // renamed would otherwise exempt nothing without a word.
    for (const auto& names : {expect.offWindow, expect.pastEdge})
        for (const std::string& name : names)
            if (!Find(w, name)) faults.push_back(name + ": no such control");

    const QRect content(0, 0, w.Width(), w.Height());
    std::vector<const fw::RectControl*> shown;
    for (int32_t i = 0; i < w.ControlCount(); ++i) {
        const fw::RectControl& c = *w.Control(i);
        // Hidden controls drop out here, so an exemption naming one is not tested further.
        if (!Visible(c)) continue;
        const QRect r = RectOf(c);
        const std::string name = NameOf(c);
        if (Listed(expect.offWindow, name)) {
            if (!Apart(r, content)) faults.push_back(name + " " + Show(r) + " shows inside the window");
            // Leaves before the holder check and before `shown` is filled, so a control parked off
            // the window takes no part in the overlap check either.
            continue;
        }
        // Such a control must straddle the edge, neither wholly out nor wholly in. In a window 400
        // wide, left -2 and width 404 passes, while left 0 and width 400 is a fault. It still goes
        // through the holder and overlap checks below.
        if (Listed(expect.pastEdge, name)) {
            if (Apart(r, content) || Inside(r, content))
                faults.push_back(name + " " + Show(r) + " does not run past the window's edge");
        } else if (!Inside(r, content)) {
            faults.push_back(name + " " + Show(r) + " is outside the window " + Show(content));
        }
        // Just the direct parent is compared here; a parent that is visible has its own turn
        // against its own holder.
        if (const fw::RectControl* holder = c.Parent(); holder && !Inside(r, RectOf(*holder)))
            faults.push_back(name + " " + Show(r) + " is outside " + NameOf(*holder) + " " + Show(RectOf(*holder)));
        shown.push_back(&c);
    }
    // Starting j after i takes each pair once and leaves out a control paired with itself.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const fw::RectControl& a = *shown[i];
            const fw::RectControl& b = *shown[j];
            // A holder naturally covers what it holds, and controls on different pages of one
            // panel are not seen together, so neither case is an overlap.
            if (Holds(a, b) || Holds(b, a) || !ShowTogether(a, b)) continue;
            const bool apart = Apart(Painted(a), Painted(b));
            const bool allowed = MayOverlap(expect, NameOf(a), NameOf(b));
            if (!apart && !allowed)
                faults.push_back(NameOf(a) + " " + Show(Painted(a)) + " overlaps " + NameOf(b) + " " +
                                 Show(Painted(b)));
            else if (apart && allowed) faults.push_back(NameOf(a) + " and " + NameOf(b) + " no longer overlap");
        }
    // Names of allowed pairs are looked up on their own because the loop above meets shown
    // controls alone and would pass over a missing one.
    for (const auto& [one, other] : expect.overlapping)
        if (!Find(w, one) || !Find(w, other)) faults.push_back(one + " or " + other + ": no such control");
    return faults;
}

std::vector<std::string> Captioned(const fw::Window& w)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < w.ControlCount(); ++i) {
        const fw::RectControl& c = *w.Control(i);
        const QWidget* widget = c.widget();
        // The casts answer null for a null widget, so a control without one is left out. The names
        // come from NameOf and can go straight into TextFits.
        if (Visible(c) && (qobject_cast<const QLabel*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
                           qobject_cast<const QPushButton*>(widget)))
            names.push_back(NameOf(c));
    }
    return names;
}

Faults TextFits(const fw::Window& w, const std::vector<std::string>& names)
{
    Faults faults;
    for (const std::string& name : names) {
        const fw::RectControl* c = Find(w, name);
        if (!c) {
            faults.push_back(name + ": no such control");
            continue;
        }
        const QWidget* widget = c->widget();
        const QFontMetrics metrics(widget->font());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // Laid out as the label lays it out, in all the room it could want.
            const QRect room(0, 0, label->wordWrap() ? c->Width() : 1 << 20, 1 << 20);
            const int flags = Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0);
            // A wrapping label is given its real width and about a million pixels of height, so
            // the measured height is what its lines need. A label that does not wrap gets that
            // room both ways, and its width is what counts.
            const QRect needed = metrics.boundingRect(room, flags, label->text());
            if (label->wordWrap() && needed.height() > c->Height())
                faults.push_back(Needs(name, needed.height(), c->Height(), "height"));
            else if (!label->wordWrap() && needed.width() > c->Width())
                faults.push_back(Needs(name, needed.width(), c->Width(), "width"));
        } else if (qobject_cast<const QCheckBox*>(widget)) {
            if (widget->sizeHint().width() > c->Width())
                faults.push_back(Needs(name, widget->sizeHint().width(), c->Width(), "width"));
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            // The caption and the style's margins; the style's least width for a button is no
            // part of the caption's fit.
            const int needed = metrics.horizontalAdvance(QString(button->text()).replace("&&", "&")) +
                               2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            // Qt draws "&&" in a button's caption as one ampersand, hence the replacement before
            // measuring. A caption 60 wide with a margin of 4 needs 60 + 2 * 4 = 68 pixels.
            if (needed > c->Width()) faults.push_back(Needs(name, needed, c->Width(), "width"));
        } else {
            faults.push_back(name + ": not a label, check box or push button");
        }
    }
    return faults;
}

// Compares each control found with the one found before it, so a list of fewer than two names can
// yield no order fault.
Faults InOrder(const fw::Window& w, Order order, const std::vector<std::string>& names)
{
    Faults faults;
    const fw::RectControl* before = nullptr;
    for (const std::string& name : names) {
        const fw::RectControl* c = Find(w, name);
        if (!c) {
            faults.push_back(name + ": no such control");
            // `before` stays as it was, so the next name is compared with the last control that
            // exists.
            continue;
        }
        if (before) {
            // A control that paints nothing now (an empty label) stands where its rectangle is.
            const auto at = [](const fw::RectControl& x) { return Painted(x).isEmpty() ? RectOf(x) : Painted(x); };
            const QRect a = at(*before), b = at(*c);
            const std::string pair =
                NameOf(*before) + " " + Show(RectOf(*before)) + " then " + name + " " + Show(RectOf(*c));
            switch (order) {
            case Order::LeftToRight:
                // One row means that the two share some height, not that their tops agree: 10 to
                // 30 and 25 to 45 share 25 to 30 and pass. Ending exactly where the other begins
                // is not one row.
                if (a.top() + a.height() <= b.top() || b.top() + b.height() <= a.top())
                    faults.push_back(pair + ": not on one row");
                else if (a.left() + a.width() > b.left()) faults.push_back(pair + ": not left to right");
                break;
            case Order::TopToBottom:
                // Horizontal positions are not looked at; touching edges pass, as 30 > 30 is
                // false.
                if (a.top() + a.height() > b.top()) faults.push_back(pair + ": not top to bottom");
                break;
            case Order::Tab:
                // TabIndex values are compared within one parent alone, so a pair from different
                // containers is a fault whatever its numbers. Equal positions are a fault too.
                if (before->Parent() != c->Parent()) faults.push_back(pair + ": in different containers");
                else if (before->TabIndex() >= c->TabIndex())
                    faults.push_back(pair + ": tab positions " + std::to_string(before->TabIndex()) + " then " +
                                     std::to_string(c->TabIndex()));
                break;
            }
        }
        before = c;
    }
    return faults;
}

}   // namespace layoutcheck
