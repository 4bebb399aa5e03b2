/*
 * Copies the plain look and style values into the framework's properties, so the defaults live in
 * the structs and not here. Label and Slider first have Made create the control at its place and
 * page, then write the properties on top.
 */
#include "controls/Kit.h"

namespace kit {

// The order is the one the framework wrote a window's properties in: size limits after the
// size, the visibility last.
void Apply(fw::Window& w, const WindowLook& look)
{
    w.Title = look.title;
    w.Frame = look.frame;
    w.Placement = look.placement;
    w.Width = look.width;
    w.Height = look.height;
    w.MinWidth = look.minWidth;
    w.MinHeight = look.minHeight;
    w.MaxWidth = look.maxWidth;
    w.MaxHeight = look.maxHeight;
    w.Resizeable = look.resizeable;
    w.LiveResize = look.liveResize;
    w.CloseButton = look.closeButton;
    w.MinimizeButton = look.minimizeButton;
    w.MaximizeButton = look.maximizeButton;
    w.FullScreen = look.fullScreen;
    w.MenuBarVisible = look.menuBarVisible;
    w.HasBackColor = look.hasBackColor;
    w.MacProcID = look.macProcID;
    w.Visible = look.visible;
}

// All four locks are written on each call, so earlier ones do not survive: "LTR" locks three edges
// and frees the bottom. Only capital letters count, and other characters are ignored.
void Lock(fw::RectControl& c, std::string_view edges)
{
    c.LockLeft = edges.find('L') != std::string_view::npos;
    c.LockTop = edges.find('T') != std::string_view::npos;
    c.LockRight = edges.find('R') != std::string_view::npos;
    c.LockBottom = edges.find('B') != std::string_view::npos;
}

fw::Ref<fw::StaticText> Label(const std::string& name, Place f, const std::string& text, const Style& s,
                              const TextLayout& t)
{
    auto l = Made<fw::StaticText>(name, f, s.page);
    l->TextFont = s.font;
    l->TextSize = s.size;
    if (t.bold) l->Bold = true;
    l->Text = text;
    l->TextAlign = t.align;
    l->Multiline = t.multiline;
    l->TextColor = fw::Color::FromValue(0x000000);
    return l;
}

fw::Ref<fw::Slider> Slider(const std::string& name, Place f, const SliderStyle& s)
{
    // Inside kit the bare name Slider means this function, so the control type needs its fw::
    // prefix.
    auto c = Made<fw::Slider>(name, f, s.page);
    c->Minimum = s.minimum;
    c->Maximum = s.maximum;
    c->Value = s.value;
    c->LineStep = s.lineStep;
    c->PageStep = s.pageStep;
    c->LiveScroll = true;
    c->TickStyle = 0;
    return c;
}

}   // namespace kit
