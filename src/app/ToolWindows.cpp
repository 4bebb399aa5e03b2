#include "app/ToolWindows.h"

#include "extras/puzzle/WNDGame.h"
#include "info/batch/BatchInfoWND.h"

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    openers.batchInfoChanger = [] { BatchInfoWND::Instance()->Show(); };
    openers.puzzle = [] { WNDGame::Instance()->Show(); };
}
