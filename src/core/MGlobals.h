#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}
namespace pluginkit {
class MacAliasMBS;
}
class QuickLookPreview;

// Application-wide settings and state, and the small conversions many parts repeat.
namespace MGlobals {

inline bool ShowInvisibles = false;         // invisible files and folders are listed
inline bool HidePackageContents = false;    // opening a package lists it as a folder while True
inline bool pUseTabs = false;               // browser windows show tabs
inline bool pShowFileConnections = false;   // the folder tree draws connection lines
// The program's own file clipboard: the items last copied or cut in a browser window.
inline fw::Array<fw::Ref<pluginkit::MacAliasMBS>> ToPaste;
inline bool FilesCut = false;   // ToPaste was cut, so a paste moves it
// The items of the cut waiting for its paste, whose rows the cut took out of the views: a merge
// of their folder leaves them out until they are pasted or the clipboard takes others.
inline fw::Array<fw::Ref<pluginkit::MacAliasMBS>> CutOutOfView;
inline bool DontChange = false;         // True while the program itself changes a list's selection
inline int32_t HowLongTillSpring = 0;   // drag-over notifications before an item springs open
inline int32_t DblTime = 0;             // double-click interval in ticks
// How long making a browser window waits for the look of its start folder (milliseconds) before
// it shows the folder as being looked for and opens on it when the look comes; the settings wait
// as long for a saved folder as they are read. A local disk answers in far less, and a window on
// a disk that does not answer still comes at once. Negative waits until the look comes (the
// tests' main, so that a test window opens on its folder whatever the load).
inline int32_t StartPatienceMs = 50;
inline int32_t TimeZoneOffset = 0;   // seconds from GMT
inline std::string ListTextFont;     // font of the file view's items
inline int32_t ListTextSize = 0;
inline fw::Ref<QuickLookPreview> QL;        // nil when Quick Look is not available
inline fw::Ref<fw::Picture> pEjectVolume;   // eject badge of volume rows

// A Carbon rectangle (top, left, bottom, right as signed 16-bit values, native byte
// order) for the given left, top, width and height; a new block on every call.
fw::Ref<fw::MemoryBlock> MakeRect(int32_t left, int32_t top, int32_t width, int32_t height);
// True when the point lies strictly inside the Carbon rectangle; False on an edge and
// for a nil rectangle.
bool PointInRect(int32_t x, int32_t y, const fw::Ref<fw::MemoryBlock>& rect);

// The text itself when it fits maxWidth pixels in the given font, else a copy shortened
// in the middle with "..." (equally many characters kept at both ends), or "" when not
// even "..." fits.
std::string TruncString(const std::string& text, int32_t maxWidth, bool bold, const std::string& fontName,
                        int32_t fontSize);

// The value's decimal text cut, not rounded, after `places` digits behind the point.
// Written in plain notation whatever its size, so large byte counts keep all digits.
std::string Trunc(double value, int32_t places);

// A four-character code as a number, first character in the most significant byte.
// A shorter code is read as if padded with zero bytes; bytes past the fourth are ignored.
uint32_t OSTypeToUInt(const std::string& code);

int32_t BoolToInt(bool value);
bool IntToBool(int32_t value);          // True only for values above 0
std::string BoolToString(bool value);   // "TRUE" or "FALSE"

// Callers pass the send result of each request they sent to the file manager; a failed
// send is reported to the user.
void CheckAESent(bool sent);

// Removes the window's minimise button.
void DisableMinimizeButton(fw::Window& window);

}   // namespace MGlobals
