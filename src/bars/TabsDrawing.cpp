// The tab bar's drawing: the background strip, the tabs that fit, the overflow arrow, and
// the four tab-state pictures composed from slices.
#include "bars/Tabs.h"

#include <array>
#include <vector>

#include <QImage>

#include "core/CarbonModule.h"

using namespace fw;

namespace {
// A slice's mask; a slice that brings only its own transparency (a PNG) gets one made from
// it: over white and over black it differs by exactly how transparent each pixel is.
Ref<Picture> SliceMask(const Ref<Picture>& slice)
{
    if (slice->HasMask()) return slice->Mask(false);
    const int32_t w = slice->Width(), h = slice->Height();
    Ref<Picture> overWhite = NewPicture(w, h, 32), overBlack = NewPicture(w, h, 32);
    if (!overWhite || !overBlack) return slice->Mask(true);
    overBlack->Graphics()->FillRect(0, 0, w, h);
    overWhite->Graphics()->DrawPicture(slice, 0, 0);
    overBlack->Graphics()->DrawPicture(slice, 0, 0);
    RGBSurface white = overWhite->RGBSurface(), black = overBlack->RGBSurface();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int grey = white.Pixel(x, y).Green - black.Pixel(x, y).Green;
            white.SetPixel(x, y,
                           Color(static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), static_cast<uint8_t>(grey)));
        }
    return overWhite;
}

// A tab picture composed from its slices, and what it was composed from: the size and each
// slice as it draws, with its mask (a null image for a missing slice or mask).
struct ComposedTab {
    int32_t width = 0;
    int32_t height = 0;
    std::array<QImage, 6> slices;
    Ref<Picture> picture;   // never handed out, only copies of it
};

std::array<QImage, 6> SlicesOf(const Ref<Picture>& left, const Ref<Picture>& middle, const Ref<Picture>& right)
{
    std::array<QImage, 6> slices;
    size_t i = 0;
    for (const Ref<Picture>* slice : {&left, &middle, &right}) {
        if (*slice) {
            slices[i] = (*slice)->Composited();
            if ((*slice)->HasMask()) slices[i + 1] = (*slice)->Mask(false)->Composited();
        }
        i += 2;
    }
    return slices;
}

// Every window's tab bar composes the same pictures from the same slices: each is composed
// once per process. Kept to the end (never destroyed at exit), at most a few sizes.
std::vector<ComposedTab>& ComposedTabs()
{
    static auto* composed = new std::vector<ComposedTab>();
    return *composed;
}

constexpr size_t kComposedTabsKept = 16;

Ref<Picture> ComposeTab(int32_t width, int32_t height, const Ref<Picture>& left, const Ref<Picture>& middle,
                        const Ref<Picture>& right)
{
    Ref<Picture> pic = NewPicture(width, height, 32);
    if (!pic) return nullptr;
    Ref<fw::Graphics> g = pic->Graphics();
    Ref<fw::Graphics> mg = pic->Mask(true)->Graphics();
    mg->ClearRect(0, 0, pic->Width(), pic->Height());
    // A missing slice leaves its part of the tab transparent; a middle slice without width
    // would never end the row.
    auto put = [&](const Ref<Picture>& slice, int32_t x) {
        if (!slice) return;
        g->DrawPicture(slice, x, 0);
        mg->DrawPicture(SliceMask(slice), x, 0);
    };
    put(left, 0);
    int32_t x = left ? left->Width() : 0;
    const int32_t rightWidth = right ? right->Width() : 0;
    if (middle && middle->Width() > 0)
        for (; x < width - rightWidth; x += middle->Width()) put(middle, x);
    put(right, x);
    return pic;
}
}   // namespace

void Tabs::Redraw()
{
    // Off screen (a window being built) the bar is drawn once, at its first paint.
    if (!OnScreen()) return Refresh(true);
    if (Ref<fw::Graphics> g = Canvas::Graphics()) DrawTabs(*g);
}

void Tabs::Event_Paint(Ref<fw::Graphics> g)
{
    if (g) DrawTabs(*g);
}

void Tabs::DrawTabs(fw::Graphics& g) { DrawTabs(g, 0, 0, Width(), Height()); }

void Tabs::DrawTabs(fw::Graphics& g, int32_t, int32_t, int32_t w, int32_t h)
{
    if (NoUpdate) return;
    const int32_t n = VisibleTabCount();
    // Without Aqua the bar is composed off-screen and copied in one step, so it does not flicker.
    const bool direct = CarbonModule::IsAquaPresent();
    Ref<Picture> offscreen;
    Ref<fw::Graphics> target;
    if (!direct) {
        offscreen = NewPicture(w, h, 32);
        if (!offscreen) return;
        target = offscreen->Graphics();
    }
    fw::Graphics& t = direct ? g : *target;
    t.ClearRect(0, 0, w, h);
    if (Ref<Picture> strip = DrawTabButton(Width(), false)) t.DrawPicture(strip, 0, 0);
    for (int32_t i = 0; i < n; ++i)
        if (Ref<Picture> img = TData[i]->Image()) t.DrawPicture(img, i * TabWidth < 1 ? 1 : i * TabWidth, 0);
    if (!DontShowArrow && ArrowPic)
        t.DrawPicture(ArrowPic, Width() - MenuArrowWidth_ + 5, (h - ArrowPic->Height()) / 2);
    if (!direct) g.DrawPicture(offscreen, 0, 0);
}

void Tabs::ResizeTabs() { Redraw(); }

void Tabs::RedrawTab(const Ref<TabData>& tab)
{
    if (NoUpdate || !tab) return;
    // Only a drawn tab is redrawn: one that does not fit would land on the arrow.
    if (!Contains(tab) || tab->TabIndex >= VisibleTabCount()) return;
    if (!OnScreen()) {
        // Composed at the first paint, from the tab as it is then.
        tab->P = nullptr;
        return Refresh(true);
    }
    Ref<fw::Graphics> g = Canvas::Graphics();
    if (!g) return;
    tab->NeedsUpdate = true;
    if (Ref<Picture> img = tab->Image()) g->DrawPicture(img, tab->left(), 0);
    tab->NeedsUpdate = false;
}

Ref<Picture> Tabs::DrawTabButton(int32_t width, bool)
{
    if (!TabBack || TabBack->Width() <= 0) return nullptr;
    Ref<Picture> strip = NewPicture(width, Height(), 32);
    if (!strip) return nullptr;
    Ref<fw::Graphics> g = strip->Graphics();
    for (int32_t x = 0; x < width; x += TabBack->Width()) g->DrawPicture(TabBack, x, 0);
    return strip;
}

void Tabs::MakeTabPictures(int32_t kind, const Ref<Picture>& left, const Ref<Picture>& middle,
                           const Ref<Picture>& right)
{
    Ref<Picture>* slot = kind == 0   ? &TabPicOn
                         : kind == 1 ? &TabPicDefault
                         : kind == 2 ? &TabPicOver
                         : kind == 3 ? &TabPicOnOver
                                     : nullptr;
    if (!slot) return;
    *slot = nullptr;
    std::array<QImage, 6> slices = SlicesOf(left, middle, right);
    std::vector<ComposedTab>& composed = ComposedTabs();
    for (const ComposedTab& c : composed)
        if (c.width == TabWidth && c.height == Height() && c.slices == slices) {
            *slot = c.picture->Copy();
            return;
        }
    Ref<Picture> pic = ComposeTab(TabWidth, Height(), left, middle, right);
    if (!pic) return;
    if (composed.size() >= kComposedTabsKept) composed.erase(composed.begin());
    composed.push_back(ComposedTab{TabWidth, Height(), std::move(slices), pic});
    *slot = pic->Copy();
}
