#include "controls/SelectAllField.h"

#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Text.h"

using namespace fw;

SelectAllField::SelectAllField(TextField::Wrapping wrapping) : TextField(wrapping)
{
    // Handled here and not declared again: neither subclasses nor windows see it.
    RectControl::EnableMenuItems = [this] { Event_EnableMenuItems(); };
    AddMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
}

void SelectAllField::selectAll()
{
    SelStart = 0;
    SelLength = static_cast<int32_t>(Len(Text()));
}

bool SelectAllField::_EditSelectAll_Action()
{
    selectAll();
    return false;
}

void SelectAllField::Event_EnableMenuItems()
{
    if (Ref<MenuItem> item = FindMenuItem("EditSelectAll")) item->Enabled = true;
}

bool SelectAllField::DefaultMenuCommand(const std::string& itemName)
{
    // Select All has already run through the handler above and stays unhandled.
    if (EqualsCI(itemName, "EditSelectAll")) return false;
    return TextField::DefaultMenuCommand(itemName);
}
