#include "controls/ProjectPictures.h"

#include <cstdlib>
#include <map>

#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Application.h"

using namespace fw;

namespace ProjectPictures {

namespace {
Source g_source;
SoundSource g_soundSource;

const Color kFrame = RGB(142, 142, 142);
const Color kFace = RGB(255, 255, 255);

Ref<Picture> Blank(int32_t w, int32_t h)
{
    Ref<Picture> p = NewPicture(w, h, 32);
    p->Graphics()->ForeColor = kFace;
    p->Graphics()->FillRect(0, 0, w, h);
    return p;
}

// The rounded ends of the search box: an end of a 22-pixel circle, framed.
Ref<Picture> SearchEnd(bool left, bool mask)
{
    const int32_t w = left ? 24 : 12;
    Ref<Picture> p = Blank(w, 22);
    Ref<Graphics> g = p->Graphics();
    // The right end shows only the last 12 columns of the circle, which therefore starts 10 pixels
    // left of the picture.
    const int32_t ox = left ? 0 : -10;
    g->ForeColor = mask ? Color() : kFrame;
    g->FillOval(ox, 0, 22, 22);
    // Squares off the circle's right half, columns 11 to 23, so that the end meets the middle
    // piece at full height.
    if (left) g->FillRect(11, 0, 13, 22);
    if (mask) return p;
    g->ForeColor = kFace;
    // One pixel smaller on each side, which leaves the frame colour showing as a thin outline.
    g->FillOval(ox + 1, 1, 20, 20);
    if (left) {
        g->FillRect(11, 1, 13, 20);
        // The magnifier with the scope menu's arrow.
        g->ForeColor = RGB(90, 90, 90);
        g->PenWidth = g->PenHeight = 2;
        g->DrawOval(5, 5, 9, 9);
        g->DrawLine(12, 12, 15, 15);
        Array<int32_t> arrow;
        // FillPolygon reads its points from index 1, so the leading 0 is only a filler; the
        // corners are (17, 10), (22, 10) and (19, 13).
        for (int32_t v : {0, 17, 10, 22, 10, 19, 13}) arrow.Append(v);
        g->FillPolygon(arrow);
    }
    return p;
}

// Only the top and bottom rows carry the frame: lines at the sides would show as seams against the
// ends.
Ref<Picture> MiddlePiece()
{
    Ref<Picture> p = Blank(4, 22);
    p->Graphics()->ForeColor = kFrame;
    p->Graphics()->DrawLine(0, 0, 3, 0);
    p->Graphics()->DrawLine(0, 21, 3, 21);
    return p;
}

// The clear button: a grey disc with a white cross; its mask is the disc.
Ref<Picture> ClearButton(int32_t grey, bool mask)
{
    Ref<Picture> p = Blank(14, 14);
    Ref<Graphics> g = p->Graphics();
    g->ForeColor = mask ? Color() : RGB(grey, grey, grey);
    g->FillOval(0, 0, 14, 14);
    if (mask) return p;
    g->ForeColor = kFace;
    g->PenWidth = g->PenHeight = 2;
    g->DrawLine(4, 4, 9, 9);
    g->DrawLine(9, 4, 4, 9);
    return p;
}

// One half of the add and remove buttons: 0 enabled, 1 disabled, 2 pressed.
Ref<Picture> AddRemoveHalf(bool add, int look)
{
    const int32_t w = add ? 23 : 22;
    Ref<Picture> p = Blank(w, 20);
    Ref<Graphics> g = p->Graphics();
    g->ForeColor = look == 2 ? RGB(180, 180, 180) : RGB(238, 238, 238);
    g->FillRect(0, 0, w, 20);
    g->ForeColor = RGB(150, 150, 150);
    g->DrawRect(0, 0, w, 20);
    g->ForeColor = look == 1 ? RGB(190, 190, 190) : RGB(50, 50, 50);
    g->PenWidth = g->PenHeight = 2;
    // 11 for both widths, 23 and 22, so the minus sits at the same place in either half.
    const int32_t cx = w / 2;
    g->DrawLine(cx - 4, 9, cx + 3, 9);
    if (add) g->DrawLine(cx - 1, 6, cx - 1, 13);
    return p;
}

Ref<Picture> StandIn(const std::string& name)
{
    if (name == "LeftSearchCap.tiff") return SearchEnd(true, false);
    if (name == "LeftSearchCapMask.tiff") return SearchEnd(true, true);
    if (name == "RightSearchCap.tiff") return SearchEnd(false, false);
    if (name == "RightSearchCapMask.tiff") return SearchEnd(false, true);
    if (name == "MiddleSearch.tiff") return MiddlePiece();
    if (name == "254") return ClearButton(160, false);
    if (name == "255") return ClearButton(0, true);
    if (name == "clearPressed.tiff") return ClearButton(100, false);
    const std::string halves[] = {"PicAdd.pct",    "PicAddDisabled.pct",    "PicAddPressed.pct",
                                  "PicRemove.pct", "PicRemoveDisabled.pct", "PicRemovePressed.pct"};
    for (int i = 0; i < 6; ++i)
        if (name == halves[i]) return AddRemoveHalf(i < 3, i % 3);
    return nullptr;
}
}   // namespace

void SetSource(Source source) { g_source = std::move(source); }
void SetSoundSource(SoundSource source) { g_soundSource = std::move(source); }

Ref<Sound> GetSound(const std::string& fileName) { return g_soundSource ? g_soundSource(fileName) : nullptr; }

Ref<Picture> Get(const std::string& fileName)
{
    if (g_source) return g_source(fileName);
    static std::map<std::string, Ref<Picture>> kept;
    auto it = kept.find(fileName);
    if (it != kept.end()) return it->second;
    Ref<Picture> p;
    const bool number = !fileName.empty() && fileName.find_first_not_of("0123456789") == std::string::npos;
    if (number && AppExists())
        if (Ref<ResourceFork> fork = App().ResourceFork()) p = fork->GetPicture(std::atoi(fileName.c_str()));
    if (!p) p = StandIn(fileName);
    if (p) kept[fileName] = p;
    return p;
}

}   // namespace ProjectPictures
