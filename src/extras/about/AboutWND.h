#pragma once

// The About box: the application's picture, its name as its file is called now, its long
// version and its package information. It shows information only; its close box closes it.

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class AboutWND : public fw::Window {
public:
    AboutWND();
    ~AboutWND() override;

    // The open About window, or a new one when none is open; the caller shows it.
    static fw::Ref<AboutWND> Instance();

    // The controls, in creation order.
    fw::Ref<fw::StaticText> StaticText3();   // the package information
    fw::Ref<fw::Canvas> Canvas1();           // the application's picture
    fw::Ref<fw::StaticText> StaticText4();   // the long version
    fw::Ref<fw::StaticText> StaticText1();   // the program's name

    void StaticText3_Open();
    void Canvas1_Open();
    void StaticText4_Open();
    void StaticText1_Open();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
};
