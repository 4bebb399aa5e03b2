#pragma once

// The small dialog that saves the file list of a browser window's pane as delimited text:
// the name, then the ticked columns, joined by a tab, a comma or a typed separator (see
// FileListWriter for the file). It asks for the target with the save dialog, shows progress
// while it writes (Ctrl+. or Esc stops, leaving any old file as it was) and closes once the
// file is written; a file that cannot be written keeps it open with its settings.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/SelectAllField.h"
#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/ProgressBar.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class SaveListWND : public fw::Window {
public:
    SaveListWND();
    ~SaveListWND() override;

    // The open window, or a new one in its starting state (visible when made).
    static fw::Ref<SaveListWND> Instance();
    // The opener: the window for the browser window `browser`, whose pane it saves.
    static void OpenFor(fw::Window& browser);
    void SetBrowserWindow(fw::Window* browser);

    // The columns written besides the name: one check box each.
    fw::Ref<fw::CheckBox> ChkModeDate();
    fw::Ref<fw::PushButton> SaveBut();
    fw::Ref<fw::StaticText> FormatLbl();
    fw::Ref<fw::PopupMenu> SepPop();   // the format: what separates the columns
    fw::Ref<fw::PushButton> CancelBut();
    fw::Ref<fw::CheckBox> ChkCreatDate();
    fw::Ref<SelectAllField> CharField();   // the separator of the format that takes one typed in
    fw::Ref<fw::StaticText> CharLbl();
    fw::Ref<fw::CheckBox> ChkSize();
    fw::Ref<fw::CheckBox> ChkKind();
    fw::Ref<fw::CheckBox> ChkComment();
    fw::Ref<fw::CheckBox> ChkLocation();
    fw::Ref<fw::CheckBox> ChkVisible();
    fw::Ref<fw::CheckBox> ChkLocked();
    fw::Ref<fw::CheckBox> ChkType();
    fw::Ref<fw::CheckBox> ChkCreator();
    // Shown only while a list is written.
    fw::Ref<fw::ProgressBar> Progress();
    fw::Ref<fw::StaticText> StopLbl();

    void SaveBut_Action();
    void SepPop_Change();
    void CancelBut_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;

private:
    fw::Ref<fw::Window> BrowserWindow() const;
    std::weak_ptr<fw::Window> browser_;
    bool saving_ = false;
};
