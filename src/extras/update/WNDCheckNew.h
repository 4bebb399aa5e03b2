#pragma once

// The update window: checks on demand whether a newer version has been published, through its
// own update-check client (the control VersionSocket), and shows the latest and the running
// version, a failure with its reason, or the release notes with a "Download" button. One shared
// instance; closing it ends a check still under way, whose answer then reaches nothing.

#include <cstdint>

#include "extras/update/MacPADVersionCheckSocket.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/controls/TextArea.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class WNDCheckNew : public fw::Window {
public:
    WNDCheckNew();
    ~WNDCheckNew() override;

    // The open window, or a new one (not yet shown) whose check has started.
    static fw::Ref<WNDCheckNew> Instance();

    fw::Ref<MacPADVersionCheckSocket> VersionSocket();   // fetches the version document
    fw::Ref<fw::ProgressWheel> ProgressIndicator();      // turns while the check runs
    fw::Ref<fw::StaticText> TxtINfo();                   // the check's state and outcome
    fw::Ref<fw::TextArea> EditField1();                  // the newer version's notes
    fw::Ref<fw::StaticText> s1(int32_t index);           // 0, 1 the captions; 2 latest, 3 running version
    fw::Ref<fw::PushButton> PushButton2();               // OK: closes
    fw::Ref<fw::PushButton> PushButton1();               // Download: the product page, when newer

    void s1_Open(int32_t index);
    void VersionSocket_Connected();
    void VersionSocket_Finished(int32_t code);
    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;

private:
    bool finished_ = false;
};
