/*
 * Puts one tab bar in a window and turns the bar's callbacks into lists and counters that a test
 * can read afterwards. Construct runs in the constructor, so the bar and its handlers exist as
 * soon as the window does. Tab width and pictures are set in the bar's Open handler. The lists
 * only grow here, so a test that wants a fresh start clears them itself.
 */
#pragma once

// A window that plays the tab bar's owner as the browser window does: 150-pixel tabs with
// the bundle's tab pictures, and a record of everything the bar reported.

#include <cstdint>
#include <string>
#include <vector>

#include "bars/Tabs.h"
#include "cf/Resources.h"
#include "core/CarbonModule.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class TabBarWindow : public fw::Window {
public:
    explicit TabBarWindow(int32_t barWidth = 695) : barWidth_(barWidth)
    {
        CarbonModule::SetAquaVar();
        // Called in this class's own constructor, where virtual calls reach the overrides below;
        // barWidth_ must already hold its value, since Layout and CreateControls read it.
        Construct();
    }

    fw::Ref<Tabs> TabBar;
    std::vector<fw::Ref<TabData>> actions;                                 // TabAction
    std::vector<std::pair<int32_t, fw::Ref<TabPicture>>> pictureActions;   // PictureAction
    std::vector<int32_t> badgePresses;                                     // MouseDownOnTabPicture
    int32_t newTabs = 0, hides = 0;

    // Appends tabs labelled "T0", "T1", ... ; from the second on each gets a close badge.
    void AddTabs(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            // The number is the tab count before the append, so a later call goes on counting:
            // after AddTabs(5), AddTabs(1) adds "T5".
            auto tab = fw::New<TabData>("T" + std::to_string(TabBar->TabCount()));
            if (TabBar->TabCount() > 0) {
                tab->AddCustomPicture(Resources::GetPNGPicture("TabClose.png"));
                // AddCustomPicture leaves Data empty, which means a badge that can't be clicked;
                // the name makes this one clickable.
                tab->CustomPictures[0]->Data = "Remove";
            }
            TabBar->AppendTab(tab);
        }
    }

protected:
    void Layout() override
    {
        Title = "Tabs";
        Width = barWidth_;
        Height = 120;
        Left = 40;
        Top = 60;
    }
    void CreateControls() override
    {
        TabBar = fw::New<Tabs>();
        TabBar->Name = "TabBar";
        TabBar->Left = 0;
        TabBar->Top = 0;
        TabBar->Width = barWidth_;
        TabBar->Height = 24;
        AddControl(TabBar);
    }
    void BindEvents() override
    {
        TabBar->Open = [this] {
            TabBar->TabWidth = 150;
            TabBar->TabBack = Resources::GetPNGPicture("Tabback.png");
            auto pic = [](const char* n) { return Resources::GetPNGPicture(n); };
            TabBar->MakeTabPictures(0, pic("TabActiveLeft.png"), pic("TabActiveMid.png"), pic("TabActiveRight.png"));
            // Kinds 1 and 2 share one set of pictures, and kind 3 repeats kind 0, so pixels can't
            // tell those pairs apart.
            for (int32_t kind : {1, 2})
                TabBar->MakeTabPictures(kind, pic("TabInactiveLeft.png"), pic("TabInactiveMid.png"),
                                        pic("TabInactiveRight.png"));
            TabBar->MakeTabPictures(3, pic("TabActiveLeft.png"), pic("TabActiveMid.png"), pic("TabActiveRight.png"));
        };
        TabBar->TabAction = [this](fw::Ref<TabData> t) { actions.push_back(t); };
        TabBar->PictureAction = [this](int32_t i, fw::Ref<TabPicture> p) { pictureActions.push_back({i, p}); };
        TabBar->MouseDownOnTabPicture = [this](fw::Ref<TabPicture>, int32_t i) { badgePresses.push_back(i); };
        TabBar->CreateNewTab = [this] { ++newTabs; };
        TabBar->HideTabs = [this] { ++hides; };
    }

private:
    int32_t barWidth_;
};
