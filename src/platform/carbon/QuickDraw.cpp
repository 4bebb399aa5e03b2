#include "platform/carbon/QuickDraw.h"

#include "platform/fw/gui/Graphics.h"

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

}  // namespace carbon
