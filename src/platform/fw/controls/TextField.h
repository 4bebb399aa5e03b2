#pragma once

#include "platform/fw/values/Property.h"
#include "platform/fw/controls/TextEdit.h"

class QLineEdit;

namespace fw {

// A one-line text field.
class TextField : public TextEdit {
public:
    TextField();
    Property<bool> Password;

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
    QLineEdit* edit_ = nullptr;
};

}  // namespace fw
