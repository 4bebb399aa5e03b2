#pragma once

#include "platform/fw/values/Property.h"
#include "platform/fw/controls/TextEdit.h"

class QPlainTextEdit;

namespace fw {

// A text area of several lines (plain text). Its text uses the framework's CR line
// ends; what is shown breaks lines at CR, LF or CRLF.
class TextArea : public TextEdit {
public:
    TextArea();
    Property<bool> ScrollbarVertical;
    Property<bool> ScrollbarHorizontal;
    Property<bool> Multiline;

    void ScrollToSelection();

protected:
    QString QtText() const override;
    void SetQtText(const QString& t) override;
    int QtSelStart() const override;
    int QtSelLength() const override;
    void SetQtSelection(int start, int length) override;
    void ReplaceQtSelection(const QString& t) override;
    void DoEditAction(int which) override;
    void ApplyLook() override;
    bool CanUndo() const override;

private:
    QPlainTextEdit* edit_ = nullptr;
};

}   // namespace fw
