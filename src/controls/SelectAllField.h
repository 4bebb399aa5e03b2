#pragma once

#include <string>

#include "platform/fw/controls/TextField.h"

// The program's editable one-line field: it serves the Edit menu's Select All for itself and
// keeps that item enabled while it has the focus, whatever it holds. The base of the
// notifying field, the inline rename field and the path field.
class SelectAllField : public fw::TextField {
public:
    explicit SelectAllField(fw::TextField::Wrapping wrapping = fw::TextField::Wrapping::None);

    // Takes the place of the framework field's SelectAll: every Select All runs it.
    virtual void selectAll();
    void SelectAll() { selectAll(); }

    // The handler of the "EditSelectAll" menu item: selects all and answers False, so the
    // command goes on along the menu chain (nobody there serves it).
    virtual bool _EditSelectAll_Action();

protected:
    virtual void Event_EnableMenuItems();
    bool DefaultMenuCommand(const std::string& itemName) override;
};
