/*
 * Holds the current drawing port and the small helpers that go with it: code conversion,
 * rectangles and pattern fills. A pattern is made by GetPixPat, painted through the port by
 * FillCRect and released by DisposePixPat. The port is one shared variable, so it must be set
 * before a fill.
 */
#include "platform/carbon/QuickDraw.h"

#include <set>

#include <QApplication>
#include <QPalette>

#include "platform/fw/files/Bundle.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/runtime/SystemLog.h"

namespace carbon {

namespace {
fw::Ref<fw::Graphics> g_port;
}

OSType FourCharCode(const std::string& code)
{
    OSType v = 0;
    for (size_t i = 0; i < 4; ++i) {
        v <<= 8;
        if (i < code.size()) v |= static_cast<uint8_t>(code[i]);
    }
    return v;
}

std::string FourCharText(OSType code)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

void SetPort(const fw::Ref<fw::Graphics>& port) { g_port = port; }

fw::Ref<fw::Graphics> GetPort() { return g_port; }

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    if (r) *r = Rect{top, left, bottom, right};
}

// The caller owns the result and must hand it to DisposePixPat once.
PixPatHandle GetPixPat(int16_t patID)
{
    auto* pattern = new PixPat{
        patID, fw::OpenResourcePicture(fw::BundleContentsPath() + "/Resources/" + std::to_string(patID) + ".png")};
    if (!pattern->tile || pattern->tile->Width() <= 0 || pattern->tile->Height() <= 0) {
        static std::set<int16_t> reported;
        // The insert succeeds only the first time an id is seen, which limits the warning to one.
        if (reported.insert(patID).second)
            fw::SystemLog(fw::LogLevel::Warning, "pattern " + std::to_string(patID) + " is missing; drawn plain");
        pattern->tile = fw::NewPicture(8, 8);
        const QColor window = QApplication::palette().color(QPalette::Window);
        pattern->tile->Image().fill(window);
    }
    return pattern;
}

void DisposePixPat(PixPatHandle pattern) { delete pattern; }

OSStatus FillCRect(const Rect* rect, PixPatHandle pattern)
{
    if (!g_port || !rect || !pattern || !pattern->tile) return kParamErr;
    const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0) return kParamErr;
    const int32_t tw = pattern->tile->Width(), th = pattern->tile->Height();
    fw::Ref<fw::Graphics> area = g_port->Clip(rect->left, rect->top, w, h);
    // Tiles line up with the port's origin, so neighbouring fills join without a seam.
    const int32_t x0 = -(((rect->left % tw) + tw) % tw), y0 = -(((rect->top % th) + th) % th);
    // Starts at or before the left and top edges. With 8-pixel tiles, left 20 gives x0 = -4, port
    // position 16; left -3 gives x0 = -5, position -8. The second modulo is what keeps negative
    // edges on the grid. The clipped area cuts off the overhang.
    for (int32_t y = y0; y < h; y += th)
        for (int32_t x = x0; x < w; x += tw) area->DrawPicture(pattern->tile, x, y);
    return kNoErr;
}

}   // namespace carbon
