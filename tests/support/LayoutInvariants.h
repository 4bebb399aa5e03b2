#pragma once

// What a window's layout must keep whatever its numbers: each control a user can see lies in
// the window and in the control that holds it, no two such controls on the same page cover
// each other, labels hold their text, and controls named in an order stand in that order.
// Each check answers the faults it found, one line each naming the controls, so a test
// compares the answer with an empty list and prints every fault at once. A control is named
// as the window names it, a member of a control array with its index: "s3(2)".

#include <QRect>

#include <string>
#include <utility>
#include <vector>

namespace fw {
class RectControl;
class Window;
}   // namespace fw

namespace layoutcheck {

using Faults = std::vector<std::string>;

// "Name", or "Name(index)" for a member of a control array.
std::string NameOf(const fw::RectControl& c);

// The control named so (as NameOf writes it), nil when the window has none.
fw::RectControl* Find(const fw::Window& w, const std::string& name);

// What a layout does on purpose that the rules below would take for a fault. A test that
// fills it says why, from what the window is meant to look like.
struct Expect {
    // Shown, yet wholly outside the window's content so that the user never sees them; the
    // check holds each to lying wholly outside instead.
    std::vector<std::string> offWindow = {};
    // Running past an edge of the window, partly seen (a rule drawn across the whole width).
    std::vector<std::string> pastEdge = {};
    // Pairs that cover each other without one holding the other.
    std::vector<std::pair<std::string, std::string>> overlapping = {};
};

// The part of its rectangle a control paints: a label only its text, placed as the label
// places it, a check box only its box and caption, every other control all of it (window
// coordinates, within its rectangle).
QRect Painted(const fw::RectControl& c);

// Every visible control (itself and all that hold it visible) lies inside the window's
// content and inside the control holding it; no two of them that can show together (both on
// no page, or on the same page of every page panel they share) paint over each other, unless
// one holds the other.
Faults Placement(const fw::Window& w, const Expect& expect = {});

// The visible labels, check boxes and push buttons: every control that shows a text of its own.
std::vector<std::string> Captioned(const fw::Window& w);

// Each named label's text fits it in its own font: a one-line label's widest line fits its
// width, a wrapping label's lines fit its height; a named check box or push button fits its
// caption as the control measures itself.
Faults TextFits(const fw::Window& w, const std::vector<std::string>& names);

enum class Order {
    // Where a control paints (an empty label: its rectangle):
    LeftToRight,   // on one row, each right of the one before
    TopToBottom,   // each below the one before
    Tab,           // in the keyboard's order: the same container, TabIndex rising
};

// The named controls stand in this order.
Faults InOrder(const fw::Window& w, Order order, const std::vector<std::string>& names);

}   // namespace layoutcheck
