#pragma once

// The one completion window of the application: a small frameless floating window holding
// the completion list, which the path field places right under itself. Closing it destroys
// it; the next use makes a fresh one with an empty list.

#include "bars/AutoCompleteList.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class WNDAutoComplete : public fw::Window {
public:
    WNDAutoComplete();

    // The open instance, made (visible) when none is open.
    static fw::Ref<WNDAutoComplete> Instance();
    // The open instance, nil when none is open; makes none.
    static fw::Ref<WNDAutoComplete> OpenInstance();

    fw::Ref<cAutoCompleteList> LstDirChildren() const { return list_; }

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;

private:
    fw::Ref<cAutoCompleteList> list_;
};
