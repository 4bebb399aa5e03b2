#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "platform/fw/values/Color.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

namespace fw {

// The common part of TextField (one line) and TextArea (several). Positions and lengths
// count characters. Text that is not valid UTF-8 (a file name's raw bytes) shows each stray
// byte as a replacement mark and reads back byte for byte while the user leaves it alone;
// after an edit the parts before and after the change still keep their own bytes. TextChange follows every change of Text, by the user or the code.
// With the focus, a field serves the Edit menu's EditCut, EditCopy, EditPaste, EditClear,
// EditSelectAll and EditUndo items when no handler takes them.
class TextEdit : public RectControl {
public:
    static constexpr int32_t kAlignDefault = 0;
    static constexpr int32_t kAlignLeft = 1;
    static constexpr int32_t kAlignCenter = 2;
    static constexpr int32_t kAlignRight = 3;

    Property<std::string> Text;
    Property<int32_t> SelStart;
    Property<int32_t> SelLength;
    Property<std::string> SelText;
    Property<std::string> CueText;   // shown greyed while the field is empty
    Property<int32_t> LimitText;     // the most characters typed in; 0 = no limit (the code's Text is kept whole)
    Property<bool> ReadOnly;
    Property<bool> Border;
    Property<int32_t> Alignment;
    Property<Color> TextColor;
    Property<Color> BackColor;
    Property<std::string> TextFont;
    Property<double> TextSize;
    Property<bool> Bold;
    Property<bool> Italic;
    Property<bool> Underline;

    Event<void()> TextChange;
    Event<void()> SelChange;

    void SelectAll();
    void Copy();
    void Cut();
    void Paste();
    void Undo();
    void Clear();   // deletes the selection
    void AppendText(const std::string& text);

protected:
    TextEdit();
    bool NativeInput() const override { return true; }
    bool DefaultMenuCommand(const std::string& itemName) override;
    void DefaultEnableMenuItems() override;

    // The widget's side, in UTF-16 units.
    virtual QString QtText() const = 0;
    virtual void SetQtText(const QString& t) = 0;
    virtual int QtSelStart() const = 0;
    virtual int QtSelLength() const = 0;
    virtual void SetQtSelection(int start, int length) = 0;
    virtual void ReplaceQtSelection(const QString& t) = 0;
    virtual void DoEditAction(int which) = 0;   // 0 cut, 1 copy, 2 paste, 3 undo, 4 delete, 5 select all
    virtual void ApplyLook() = 0;
    virtual bool CanUndo() const = 0;

    // Called by subclasses from the widget's signals.
    void UserTextChanged();
    void UserSelectionChanged();
    // Cuts what a change inserted so that the text grows no longer than LimitText (or than it
    // was); notes the text as the one the next change starts from.
    void LimitGrowth();
    bool settingText_ = false;

private:
    QString KeepBytes(const std::string& t);   // remembers stray bytes; answers the text shown
    std::string TextBytes() const;
    std::string raw_;   // empty while the text is valid UTF-8
    QString rawShown_;
    std::vector<size_t> rawOffsets_;
    QString shown_;   // the widget's text after the last change
};

}   // namespace fw
