/*
 * Asks the system through Gestalt what it offers and adapts two menu items to it; SetAquaVar has
 * to run before SetMenus, which otherwise acts on the initial false.
 */
#include "core/CarbonModule.h"

#include <string>

#include "core/MenuAccessors.h"
#include "platform/carbon/Gestalt.h"
#include "platform/fw/values/Text.h"

namespace CarbonModule {

bool IsAquaPresent() { return IsOSX; }

void SetAquaVar()
{
    int32_t response = 0;
    if (carbon::SystemGestalt("menu", response)) IsOSX = (response & carbon::gestaltMenuMgrAquaLayoutMask) != 0;
}

void SetMenus()
{
    fw::Ref<fw::PrefsMenuItem> prefs = EditPreferences();
    prefs->Enabled = true;
    prefs->Visible = !IsAquaPresent();
    WindowBringAlltoFront()->Visible = IsAquaPresent();
}

bool IsTenTwo()
{
    int32_t response = 0;
    if (!carbon::SystemGestalt("sysv", response)) return false;
    // The hex digits spell the version: 0x1049 gives "1049", major 10 and then 4; "922" is padded
    // to "0922" so that the major part reads 09.
    std::string version = fw::Hex(response);
    if (fw::Len(version) < 4) version = "0" + version;
    if (fw::Val(fw::Left(version, 2)) < 10) return false;
    return fw::Val(fw::Mid(version, 3, 1)) >= 2;
}

}   // namespace CarbonModule
