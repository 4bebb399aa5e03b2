#pragma once

#include "platform/fw/controls/ProgressBar.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Window.h"

// The copy progress window: items remaining, a bar counting the copied files, the stop hint
// and the line naming what is being copied where. The copy drives it through its controls.
class CopyWND : public fw::Window {
public:
    CopyWND();
    ~CopyWND() override;

    // The one open window, made (and shown) when none is open.
    static fw::Ref<CopyWND> Instance();
    // Whether a copy window is open now (does not make one).
    static bool InstanceOpen();

    fw::Ref<fw::ProgressBar> bar();
    fw::Ref<fw::StaticText> s1();
    fw::Ref<fw::StaticText> s2();
    fw::Ref<fw::StaticText> s4();
    fw::Ref<fw::StaticText> s3();

    void SetWindowText();

protected:
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();
    void Event_Open() override;
    void Event_Activate() override;
    void Event_Close() override;
};
