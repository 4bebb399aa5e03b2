/*
 * Holds one tab's label, folder and options, and composes its picture in layers: the state
 * picture, a mask for the outline, the badges, then the label. Image keeps the result in P and
 * hands it out again while the selection and hover flags still match those it was drawn with. The
 * setters leave that cache alone, so after a change of label, size, badges or state pictures
 * NeedsUpdate must be set before Image is called.
 */
#include "bars/TabData.h"

#include <algorithm>

#include "bars/LabelFit.h"
#include "platform/fw/runtime/SystemLog.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

TabData::TabData(const std::string& label) : Label(label), TabOptions(New<Dictionary>()) {}

TabData::TabData() : TabOptions(New<Dictionary>()) {}

void TabData::SetFile(const Ref<FolderItem>& folder)
{
    if (!folder) throw NilObjectException();
    pFile = folder;
    // The folder is already stored here, so an empty name keeps the old label but not the old
    // folder.
    std::string name = folder->DisplayName();
    if (!name.empty()) Label = std::move(name);
}

void TabData::AddTabOption(const std::string& name, const Variant& value) { TabOptions->SetValue(name, value); }

Variant TabData::GetTabOption(const std::string& name) const
{
    // A stored -1 reads the same as a name never stored.
    if (TabOptions->HasKey(name)) return TabOptions->Value(name);
    return Variant(int32_t{-1});
}

void TabData::SetPictures(const Ref<Picture>& onPic, const Ref<Picture>& defaultPic, const Ref<Picture>& onOverPic,
                          const Ref<Picture>& overPic)
{
    TabPicOn = onPic;
    TabPicDefault = defaultPic;
    TabPicOnOver = onOverPic;
    TabPicOver = overPic;
}

void TabData::AddCustomPicture(const Ref<Picture>& pic)
{
    auto badge = New<TabPicture>();
    badge->Image = pic;
    badge->ImageOver = pic;
    badge->ImageDown = pic;
    CustomPictures.Append(badge);
}

void TabData::DrawTabButton(Graphics& g, bool over, bool on)
{
    if (!TabPicOn) {
        static bool logged = false;
        // The flag is static, so one warning serves all tabs, however often they are redrawn.
        if (!logged) {
            logged = true;
            SystemLog(LogLevel::Warning,
                      "Tabs: no tab pictures were made (MakeTabPictures); tabs are drawn without them");
        }
    }
    // The selected state is tested first; a nil picture for the chosen state draws nothing, with
    // no fallback to another.
    Ref<Picture> pic = on && over ? TabPicOnOver : on ? TabPicOn : over ? TabPicOver : TabPicDefault;
    if (pic) g.DrawPicture(pic, 0, 0);
}

Ref<Picture> TabData::Image()
{
    // A tab whose selection changed while the bar held its drawing back (a tab closing) is
    // not shown in its old state.
    if (!NeedsUpdate && P && drawnSelected_ == Selected && drawnRollover_ == Rollover) return P;
    P = NewPicture(TabWidth, Height, 32);
    if (!P) return nullptr;
    drawnSelected_ = Selected;
    drawnRollover_ = Rollover;
    Ref<Graphics> g = P->Graphics();
    if (!g) return nullptr;
    g->TextSize = 10;
    g->Bold = true;
    DrawTabButton(*g, Rollover, Selected);

    // Every state takes the outline of the selected-and-hovered picture; without it the
    // tab stays unshaped.
    if (TabPicOnOver) {
        Ref<Graphics> mg = P->Mask(true)->Graphics();
        mg->ClearRect(0, 0, g->Width(), g->Height());
        mg->DrawPicture(TabPicOnOver->Mask(true), 0, 0);
    }

    int32_t reserved = 0;
    int32_t x = BadgeZoneStart(0);
    for (const Ref<TabPicture>& badge : CustomPictures) {
        if (!badge || !badge->Image) continue;
        g->DrawPicture(badge->Image, x, (Height - badge->Image->Height()) / 2);
        reserved = x + badge->Image->Width();
        // The step is fixed whatever the badge's width, matching BadgeZoneStart: 4, 20, 36.
        x += 16;
    }

    // A label keeps clear of the badges (a tab's close box): a centred one too long for the
    // middle moves right of them.
    const int32_t clear = reserved > 0 ? reserved + 2 : 0;
    // With one badge 14 wide, reserved is 18 and clear 20, so a tab 120 wide leaves 98 for the
    // label.
    const int32_t room = reserved > 0 ? TabWidth - clear - 2 : TabWidth;
    const std::string label = LabelFit::EndEllipsis(*g, Label, room);
    int32_t lx = 0;
    // In that tab a 98 wide label would centre at 11, over the badge, so it starts at 20 instead.
    if (LabelAlign == 0) lx = std::max((TabWidth - g->StringWidth(label)) / 2, clear);
    else if (LabelAlign == 1) lx = reserved + 4;
    const int32_t baseline = (Height - g->TextHeight()) / 2 + g->TextAscent();
    // The light copy goes first, one pixel lower, so the dark text lies on top and looks engraved.
    g->ForeColor = Color(192, 192, 192);
    g->DrawString(label, lx, baseline + 1);
    g->ForeColor = Color(56, 56, 56);
    g->DrawString(label, lx, baseline);
    return P;
}
