#include "bars/DragTimer.h"

#include "bars/Tabs.h"

void DragTimer::Event_Action()
{
    if (!CurrentTab || !TabBar) return;
    // The tab may have been closed, or the bar hidden (which removes its tabs), while the
    // drag rested; a tab that left the bar is never selected.
    if (!TabBar->Visible() || !TabBar->Contains(CurrentTab)) {
        CurrentTab = nullptr;
        return;
    }
    TabBar->SelectTab(CurrentTab, true, true);
}
