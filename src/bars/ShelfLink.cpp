#include "bars/ShelfLink.h"

#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Graphics.h"

using namespace fw;

void NavLink::Setup()
{
    const Ref<FolderItem> item = FileCommands::ResolveAlias(TheFile);
    if (FileCommands::FileIsOK(item)) {
        Caption = item->DisplayName();
        HelpTag = FileCommands::GetSafePath(item);
    }
    Visible = true;
}

void NavLink::Render()
{
    if (resID != 0 || Caption.empty() || FileCommands::FileIsOK(FileCommands::ResolveAlias(TheFile))) {
        CIconButton::Render();
        return;
    }
    // The target is gone: no icon to show, the caption stays where it stood.
    const int32_t side = Height();
    Ref<fw::Graphics> g = Graphics();
    g->TextSize = 10;
    const std::string text = MGlobals::TruncString(Caption, Width() - side - 4, true, "system", 10);
    g->ForeColor = Color();
    g->DrawString(text, side + 4, (side - g->TextHeight()) / 2 + g->TextAscent());
}
