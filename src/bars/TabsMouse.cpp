// The tab bar's mouse handling, its overflow and context menus, and its opening.
#include "bars/Tabs.h"

#include "bars/DragTimer.h"
#include "bars/TabDragger.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "strings/Localization.h"

using namespace fw;

void Tabs::Event_Open()
{
    // The owner's Open handler runs before the dragger is made, so Dragger() is still null inside
    // it.
    Open();
    MouseOnPicture = -1;
    Dragger_ = std::make_unique<TabDragger>();
    Dragger_->TabBar = this;
    Dragger_->MyTimer = std::make_unique<DragTimer>();
    Dragger_->MyTimer->Mode = 0;
    Dragger_->MyTimer->Period = 1000;
    // Without a window to watch, the bar stays usable by mouse, but the setup for file drags below
    // is skipped.
    if (!Window() || !Dragger_->AttachWindow(*Window())) {
        Beep();
        return;
    }
    // Drags reach the bar only when it takes them; it takes file drags to watch them
    // pass and refuses the drop itself, so nothing is ever dropped on a tab.
    AcceptFileDrop("any");
    Canvas::DragOver = [](int32_t, int32_t, Ref<DragItem>, int32_t) { return true; };
}

// Both ends are exclusive, and only x is tested. The zone is counted from the tab's own left(), so
// that must be kept in step with its index, as RemoveTab does.
bool Tabs::InBadgeZone(const TabData& tab, int32_t i, int32_t x) const
{
    const int32_t start = tab.left() + TabData::BadgeZoneStart(i);
    return start < x && x < start + TabData::kBadgeZoneWidth;
}

// A contextual click is dealt with first, then a press on a clickable badge, and only then does
// the click select the tab.
bool Tabs::Event_MouseDown(int32_t x, int32_t y)
{
    if (!(0 < x && x < Width() && 0 < y && y < Height())) return true;
    const bool contextual = IsContextualClick();
    if (Ref<TabData> tab = IsOverTab(x)) {
        if (contextual) {
            ShowSelectedTabMenu(tab);
            return true;
        }
        for (int32_t i = 0; i < static_cast<int32_t>(tab->CustomPictures.Count()); ++i) {
            Ref<TabPicture> badge = tab->CustomPictures[i];
            // Returning here keeps a press on a badge from also selecting its tab. The tab and
            // badge index are kept for Event_MouseUp, which completes the click.
            if (badge && !badge->Data.empty() && InBadgeZone(*tab, i, x)) {
                MouseDownOnTabPicture(badge, i);
                TabHolder = tab;
                MouseOnPicture = i;
                return true;
            }
        }
        SelectTab(tab, true, true);
        return true;
    }
    if (contextual) {
        ShowSelectedTabMenu(nullptr);
    } else if (ViewWidth() < x && x < Width()) {
        MenuButtonSelected = true;
        ExtendedMenuPressed();
        Redraw();
    }
    return true;
}

// A badge acts only when the button is released in the same zone it was pressed in; releasing
// elsewhere cancels it. The index is checked against the badge count again because the tab's
// badges may have changed since the press.
void Tabs::Event_MouseUp(int32_t x, int32_t y)
{
    if (MenuButtonSelected) {
        MenuButtonSelected = false;
        Redraw();
    } else if (MouseOnPicture >= 0 && TabHolder && MouseOnPicture < TabHolder->CustomPictures.Count()) {
        // The held tab and index are moved to locals and cleared before the event, so a
        // PictureAction handler that removes the tab finds no press pending.
        Ref<TabData> tab = TabHolder;
        const int32_t i = MouseOnPicture;
        TabHolder = nullptr;
        MouseOnPicture = -1;
        if (InBadgeZone(*tab, i, x)) PictureAction(tab->TabIndex, tab->CustomPictures[i]);
    }
    TabHolder = nullptr;
    MouseOnPicture = -1;
}

void Tabs::Event_MouseMove(int32_t x, int32_t y)
{
    if (!(0 < x && x < Width() && 0 < y && y < Height())) return;
    Ref<TabData> tab = IsOverTab(x);
    if (!tab) return;
    for (int32_t i = 0; i < static_cast<int32_t>(tab->CustomPictures.Count()); ++i)
        if (InBadgeZone(*tab, i, x)) MouseOverTabPicture(tab->CustomPictures[i], i);
    // The old tab loses its hover look before the new one gets it. When both are the same tab it
    // is simply redrawn twice.
    if (LastMouseOverTab) {
        LastMouseOverTab->Rollover = false;
        RedrawTab(LastMouseOverTab);
    }
    tab->Rollover = true;
    MouseOverTab(tab, x, y);
    RedrawTab(tab);
    LastMouseOverTab = tab;
}

void Tabs::Event_MouseExit()
{
    // Goes by the Rollover flags instead of LastMouseOverTab, so a hover look left on some other
    // tab is cleared too.
    for (const Ref<TabData>& t : TData)
        if (t->Rollover) {
            t->Rollover = false;
            RedrawTab(t);
        }
}

void Tabs::ExtendedMenuPressed()
{
    // The same test as in VisibleTabCount: when all tabs fit there is nothing to list.
    if (ViewWidth() >= TabCount() * TabWidth) return;
    if (Ref<fw::Graphics> g = Canvas::Graphics()) DrawTabs(*g, Width() - MenuArrowWidth_, 0, MenuArrowWidth_, Height());
    const int32_t first = VisibleTabCount();
    auto base = New<MenuItem>();
    for (int32_t i = first; i < TabCount(); ++i) {
        auto item = New<MenuItem>(TData[i]->Label);
        // The tag counts from the first hidden tab. With four tabs drawn, tab 6 gets "2", and
        // adding first to the chosen tag gives 6 again.
        item->Tag = std::to_string(i - first);
        item->Checked = TData[i]->Selected;
        base->Append(item);
    }
    Ref<MenuItem> chosen = base->PopUp();
    if (!chosen) return;
    const int32_t index = std::stoi(chosen->Tag()) + first;
    // Tested again after the menu has closed, so an index past the current tabs is ignored.
    if (index < TabCount()) SelectTab(TData[index], true, true);
}

void Tabs::ShowSelectedTabMenu(const Ref<TabData>& tab)
{
    if (HideCMM) return;
    const std::string newTab = Localization::kFileNewTab(), closeTab = Localization::kFileCloseTab(),
                      closeOthers = Localization::kCloseOtherTabs(), hideTabs = Localization::kHideTabs();
    auto base = New<MenuItem>();
    for (const std::string& text : {newTab, closeTab, closeOthers, hideTabs}) base->Append(New<MenuItem>(text));
    // The first tab cannot be closed from this menu, and a click beside the tabs has no tab to
    // close. The test is repeated below because it also guards the uses of tab.
    const bool closable = tab && tab->TabIndex != 0;
    base->Item(1)->Enabled = closable;
    base->Item(2)->Enabled = closable;
    Ref<MenuItem> chosen = base->PopUp();
    if (!chosen) return;
    const std::string text = chosen->Text();
    if (text == newTab) {
        CreateNewTab();
    } else if (text == closeTab && closable) {
        RemoveTab(tab->TabIndex);
    } else if (text == closeOthers && closable) {
        // The kept tab becomes tab 0, which this menu does not close, so its badges go before it
        // is drawn again. Clearing the bar first lets AppendTab renumber it and place it at the
        // left edge; SelectTab then raises the TabAction that AppendTab leaves out.
        tab->CustomPictures.Clear();
        RemoveAllTabs();
        AppendTab(tab);
        SelectTab(tab, true, true);
    } else if (text == hideTabs) {
        HideTabs();
    }
}
