#pragma once

// The few QuickDraw notions the toolbox stand-ins share: statuses, four-character codes,
// the Carbon rectangle and the current drawing port.

#include <cstdint>
#include <string>

#include "platform/fw/values/Ref.h"

namespace fw {
class Graphics;
class Picture;
}

namespace carbon {

using OSErr = int16_t;
using OSStatus = int32_t;
using OSType = uint32_t;

enum : OSStatus {
    kNoErr = 0,
    kParamErr = -50,
    kMemFullErr = -108,
    kUserCanceledErr = -128,
};

// 'menu' -> 0x6D656E75: first character in the most significant byte; a shorter text is
// padded with zero bytes, characters past the fourth are ignored.
OSType FourCharCode(const std::string& code);
std::string FourCharText(OSType code);

#pragma pack(push, 2)
// top, left, bottom, right as signed 16-bit values (native byte order).
struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
#pragma pack(pop)
static_assert(sizeof(Rect) == 8);

// The current port: where the drawing calls (PlotIconRef, DrawThemeButton) draw. A
// paint handler sets it for the calls it makes with a PortScope; without a port the
// drawing calls draw nothing and answer kParamErr.
void SetPort(const fw::Ref<fw::Graphics>& port);
fw::Ref<fw::Graphics> GetPort();

class PortScope {
public:
    explicit PortScope(const fw::Ref<fw::Graphics>& port) : previous_(GetPort()) { SetPort(port); }
    ~PortScope() { SetPort(previous_); }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    fw::Ref<fw::Graphics> previous_;
};

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);

// Pixel patterns: "<id>.png" of the bundle's Resources, tiled from the port's origin. A
// pattern whose picture is missing or broken is a plain tile of the desktop's window
// colour (logged once per id), so the caller always gets one.
struct PixPat {
    int16_t id = 0;
    fw::Ref<fw::Picture> tile;
};
using PixPatHandle = PixPat*;

PixPatHandle GetPixPat(int16_t patID);
void DisposePixPat(PixPatHandle pattern);
// Fills the rectangle of the current port with the pattern; kParamErr without a port, a
// pattern or an empty rectangle.
OSStatus FillCRect(const Rect* rect, PixPatHandle pattern);

}   // namespace carbon
