// The tab bar's tabs: appending, removing, selecting and the queries.
#include "bars/Tabs.h"

#include "bars/BarArtwork.h"
#include "bars/TabDragger.h"

using namespace fw;

Tabs::Tabs()
{
    LastLeft = 0;
    if (Ref<Picture> a = BarArtwork::arrow()) {
        ArrowPic = a->Copy();
        // The mask is drawn into the copy, so the picture that BarArtwork handed out stays as it
        // was.
        if (Ref<Picture> m = BarArtwork::arrowmask()) ArrowPic->Mask(true)->Graphics()->DrawPicture(m, 0, 0);
    }
    RectControl::Open = [this] { Event_Open(); };
    Canvas::Paint = [this](Ref<fw::Graphics> g) { Event_Paint(g); };
    Canvas::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    Canvas::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
    Canvas::MouseMove = [this](int32_t x, int32_t y) { Event_MouseMove(x, y); };
    Canvas::MouseExit = [this] { Event_MouseExit(); };
    // Drags and drops on the bar do nothing of their own: tabs are not reordered.
    Canvas::MouseDrag = [](int32_t, int32_t) {};
}

Tabs::~Tabs() = default;

int32_t Tabs::ViewWidth() const { return Width() - MenuArrowWidth_; }

// A bar 520 wide has a view of 500: four tabs of 120 need 480 and all count, while five need 600
// and 500 / 120 leaves 4. A TabWidth of zero gets past the first test only when the bar is
// narrower than the arrow strip, and must not reach the division.
int32_t Tabs::VisibleTabCount() const
{
    if (ViewWidth() >= TabCount() * TabWidth) return TabCount();
    return TabWidth == 0 ? 0 : ViewWidth() / TabWidth;
}

bool Tabs::Contains(const Ref<TabData>& tab) const
{
    for (const Ref<TabData>& t : TData)
        if (t == tab) return true;
    return false;
}

void Tabs::AppendTab() { AppendTab(New<TabData>()); }

void Tabs::AppendTab(const Ref<TabData>& tab)
{
    if (!tab) return;
    // Taken before the append, so it equals the position the tab is about to get in TData.
    tab->TabIndex = TabCount();
    tab->left(LastLeft);
    tab->Top = Top();
    tab->Height = Height();
    tab->TabWidth = TabWidth;
    tab->SetPictures(TabPicOn, TabPicDefault, TabPicOnOver, TabPicOver);
    TData.Append(tab);
    // The first tab becomes the selected one without a TabAction; a caller that wants the event
    // must call SelectTab itself.
    if (TabCount() == 1) {
        tab->Selected = true;
        LastSelectedTab = tab;
    }
    LastLeft += TabWidth;
    Redraw();
}

void Tabs::RemoveTab(int32_t index)
{
    if (index < 0 || index >= TabCount()) return;
    // Holds back drawing while indexes, positions and TData disagree with each other; the single
    // Redraw at the end shows the result.
    NoUpdate = true;
    // The removed tab is shifted along with those after it. Removing index 2 gives it TabIndex 1
    // and the old tab 3 TabIndex 2, so a TabAction handler already sees the final numbers of the
    // tabs that stay, although TData still holds the removed one.
    for (int32_t i = index; i < TabCount(); ++i) {
        TabData& t = *TData[i];
        t.TabIndex -= 1;
        t.Rollover = false;
        t.left(t.left() - TabWidth);
    }
    LastMouseOverTab = nullptr;
    Ref<TabData> removed = TData[index];
    if (removed->Selected) {
        SelectTab(removed, true, false);
        // The right neighbour takes over the selection; the left one does so only when the last
        // tab goes.
        if (index < TabCount() - 1) SelectTab(TData[index + 1], true, true);
        else if (TabCount() > 1) SelectTab(TData[index - 1], true, true);
    }
    SelectTab(removed, true, false);
    // The TabAction handler may have changed the tabs; remove this very tab.
    for (int64_t i = 0; i < TData.Count(); ++i)
        if (TData[i] == removed) {
            TData.Remove(i);
            break;
        }
    LastLeft -= TabWidth;
    NoUpdate = false;
    Redraw();
}

void Tabs::RemoveAllTabs()
{
    TData.Clear();
    Redraw();
    // The next appended tab starts at the left edge again.
    LastLeft = 0;
    LastMouseOverTab = nullptr;
}

// Selecting first deselects the others through calls of this same method with selected false,
// which take the else branch and so go no deeper. TabAction is raised only for the tab being
// selected; a deselection ignores raiseEvent.
void Tabs::SelectTab(const Ref<TabData>& tab, bool raiseEvent, bool selected)
{
    if (!tab) return;
    if (selected) {
        if (LastSelectedTab) SelectTab(LastSelectedTab, raiseEvent, false);
        // A tab whose TabAction still waits (for its folder's disk, the user's input going on)
        // is not LastSelectedTab yet: this newer selection deselects it too.
        for (const Ref<TabData>& t : TData)
            if (t->Selected && t != tab) SelectTab(t, raiseEvent, false);
        // Set before the event, so that ActiveTab already answers with this tab inside the
        // TabAction handler.
        tab->Selected = true;
        if (raiseEvent) TabAction(tab);
        // A newer selection made during the TabAction stays.
        if (tab->Selected) LastSelectedTab = tab;
    } else {
        tab->Selected = false;
    }
    // RemoveTab sets NoUpdate and redraws the whole bar itself afterwards.
    if (NoUpdate) return;
    if (tab->TabIndex * TabWidth < ViewWidth()) RedrawTab(tab);
    if (LastSelectedTab && LastSelectedTab->TabIndex * TabWidth < ViewWidth()) RedrawTab(LastSelectedTab);
}

void Tabs::SelectTab(int32_t index, bool selected)
{
    if (index < 0 || index >= TabCount()) return;
    SelectTab(TData[index], true, selected);
    Redraw();
}

Ref<TabData> Tabs::ActiveTab() const
{
    for (const Ref<TabData>& t : TData)
        if (t->Selected) return t;
    return nullptr;
}

int32_t Tabs::ActiveTabIndex() const
{
    for (int32_t i = 0; i < TabCount(); ++i)
        if (TData[i]->Selected) return i;
    return 0;
}

Ref<TabData> Tabs::GetTab(int32_t index) const { return TData[index]; }

int32_t Tabs::GetTabIndex(const Ref<TabData>& tab) const
{
    for (int32_t i = 0; i < TabCount(); ++i)
        if (TData[i] == tab) return i;
    return 0;
}

// With tabs 120 wide, x = 250 fails against 120 and 240 and passes against 360, giving tab 2.
// There is no lower bound, so a negative x would yield the first tab; callers check that the point
// is inside the bar first.
Ref<TabData> Tabs::IsOverTab(int32_t x) const
{
    const int32_t n = VisibleTabCount();
    for (int32_t i = 0; i < n; ++i)
        if (x < (i + 1) * TabWidth) return TData[i];
    return nullptr;
}

void Tabs::SetTop(int32_t top)
{
    Top = top;
    // Each tab holds its own copy of Top from when it was appended, so a move of the bar must be
    // passed on.
    for (const Ref<TabData>& t : TData) t->Top = top;
}
