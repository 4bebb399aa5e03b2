#include "bars/ShelfLink.h"

#include <string>
#include <utility>

#include "bars/LabelFit.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Graphics.h"

using namespace fw;

void NavLink::Setup()
{
    const Ref<FolderItem> item = FileCommands::ResolveAlias(TheFile);
    if (FileCommands::FileIsOK(item)) Setup(item->DisplayName(), FileCommands::GetSafePath(item));
    else Visible = true;
}

void NavLink::Setup(const std::string& name, const std::string& path)
{
    Caption = name;
    HelpTag = path;
    Visible = true;
}

void NavLink::Render()
{
    // The base draws the icon; the caption is drawn here, ending in "..." when it is too
    // long, and also while the target is gone (the base then draws nothing).
    const std::string caption = std::exchange(Caption, std::string());
    CIconButton::Render();
    Caption = caption;
    if (resID != 0 || Caption.empty()) return;
    const int32_t side = Height();
    Ref<fw::Graphics> g = Graphics();
    g->TextSize = 10;
    const std::string text = LabelFit::EndEllipsis(*g, Caption, Width() - side - 4);
    if (text.empty()) return;
    g->ForeColor = Color();
    g->DrawString(text, side + 4, (side - g->TextHeight()) / 2 + g->TextAscent());
}
