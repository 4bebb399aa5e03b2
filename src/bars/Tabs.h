#pragma once

// The tab bar of a browser window: one TabData per open folder, all of one width, laid out
// from the left with a strip for the overflow arrow at the right end. It keeps one tab
// selected, draws the tabs that fit (the rest are reached through the arrow's menu), and
// tells its window through the events below. Drags resting on a tab switch to it through
// its TabDragger. Model and queries here and in Tabs.cpp; drawing in TabsDrawing.cpp;
// mouse, menus and opening in TabsMouse.cpp.

#include <cstdint>
#include <memory>

#include "bars/TabData.h"
#include "bars/TabPicture.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class TabDragger;

class Tabs : public fw::Canvas {
public:
    Tabs();
    ~Tabs() override;

    fw::Array<fw::Ref<TabData>> TData;
    int32_t TabWidth = 0;
    int32_t LastLeft = 0;
    fw::Ref<TabData> LastSelectedTab;
    fw::Ref<TabData> LastMouseOverTab;
    bool NoUpdate = false;
    fw::Ref<fw::Picture> TabBack;
    fw::Ref<fw::Picture> TabPicOnOver;
    bool DontShowArrow = false;
    bool HideCMM = false;

    // --- events ---
    fw::Event<void(fw::Ref<TabData> tab)> TabAction;
    fw::Event<void(fw::Ref<TabData> tab, int32_t x, int32_t y)> MouseOverTab;
    fw::Event<void(fw::Ref<TabPicture> badge, int32_t index)> MouseOverTabPicture;
    fw::Event<void(fw::Ref<TabPicture> badge, int32_t index)> MouseDownOnTabPicture;
    fw::Event<void(int32_t tabIndex, fw::Ref<TabPicture> badge)> PictureAction;
    fw::Event<void()> CreateNewTab;
    fw::Event<void()> HideTabs;
    fw::Event<void()> Open;

    // --- tabs ---
    virtual void AppendTab();
    virtual void AppendTab(const fw::Ref<TabData>& tab);   // nil is ignored
    virtual void RemoveTab(int32_t index);                 // outside the tabs: ignored
    virtual void RemoveAllTabs();
    virtual void InsertTab(int32_t index) {}
    virtual void RemoveTabSelection() {}
    // Assignment forms: SelectTab(tab, raiseEvent) = selected; SelectTab(index) = selected.
    virtual void SelectTab(const fw::Ref<TabData>& tab, bool raiseEvent, bool selected);
    virtual void SelectTab(int32_t index, bool selected);

    // --- queries ---
    virtual int32_t TabCount() const { return static_cast<int32_t>(TData.Count()); }
    virtual fw::Ref<TabData> ActiveTab() const;
    virtual int32_t ActiveTabIndex() const;                           // 0 when none is selected
    virtual fw::Ref<TabData> GetTab(int32_t index) const;             // out of range raises
    virtual int32_t GetTabIndex(const fw::Ref<TabData>& tab) const;   // 0 when not in the bar
    // The drawn tab under a bar position (x only), nil when none.
    virtual fw::Ref<TabData> IsOverTab(int32_t x) const;
    // How many tabs are drawn: the first ones that fit wholly left of the arrow strip.
    int32_t VisibleTabCount() const;
    bool Contains(const fw::Ref<TabData>& tab) const;

    // --- drawing ---
    virtual void DrawTabs(fw::Graphics& g);
    virtual void DrawTabs(fw::Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void ResizeTabs();
    virtual void RedrawTab(const fw::Ref<TabData>& tab);
    // kind 0 selected, 1 not selected, 2 hovered, 3 selected and hovered.
    virtual void MakeTabPictures(int32_t kind, const fw::Ref<fw::Picture>& left, const fw::Ref<fw::Picture>& middle,
                                 const fw::Ref<fw::Picture>& right);
    // Assignment form: SetTop = top.
    virtual void SetTop(int32_t top);
    virtual void mCreateNewTab() { CreateNewTab(); }

    TabDragger* Dragger() const { return Dragger_.get(); }
    int32_t MenuArrowWidth() const { return MenuArrowWidth_; }
    int32_t ViewWidth() const;

protected:
    virtual fw::Ref<fw::Picture> DrawTabButton(int32_t width, bool flag);
    // Framework events.
    virtual void Event_Open();
    virtual void Event_Paint(fw::Ref<fw::Graphics> g);
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    virtual void Event_MouseUp(int32_t x, int32_t y);
    virtual void Event_MouseMove(int32_t x, int32_t y);
    virtual void Event_MouseExit();

private:
    void Redraw();   // the whole bar through the canvas's own Graphics
    bool InBadgeZone(const TabData& tab, int32_t i, int32_t x) const;
    void ExtendedMenuPressed();
    void ShowSelectedTabMenu(const fw::Ref<TabData>& tab);

    int32_t MenuArrowWidth_ = 20;
    bool MenuButtonSelected = false;
    int32_t MouseOnPicture = -1;
    fw::Ref<TabData> TabHolder;
    std::unique_ptr<TabDragger> Dragger_;
    fw::Ref<fw::Picture> ArrowPic;
    fw::Ref<fw::Picture> TabPicOn;
    fw::Ref<fw::Picture> TabPicDefault;
    fw::Ref<fw::Picture> TabPicOver;
};
