#pragma once

#include <cstdint>

#include "platform/fw/values/Property.h"
#include "platform/fw/controls/TextEdit.h"

class QLineEdit;
class QTextEdit;

namespace fw {

// A one-line text field. Made with Wrapping::AtWidth, it shows a text too long for its width
// wrapped over as many lines as its height holds; it still holds one line: Return and Enter go
// to its owner, never into the text, and pasted line breaks become spaces.
class TextField : public TextEdit {
public:
    enum class Wrapping { None, AtWidth };
    explicit TextField(Wrapping wrapping = Wrapping::None);
    Property<bool> Password;
    // A field that wraps begins its first line this many pixels right of its left edge; the
    // lines after it take the field's whole width.
    Property<int32_t> FirstLineIndent;

    // A field that wraps lays its lines out this far apart in its font, each as high as the ink
    // of the font's letters reaches (descenders, underscores, accents over capitals), which may
    // be more than the font's line as Graphics measures it; a field that many lines high shows
    // them whole.
    int32_t LinePitch() const;
    // How far below the field's top the first line begins as Graphics draws a line of the font
    // (its ascent above the baseline): a field that wraps placed this much higher than such a
    // line has its text's baseline on that line's.
    int32_t TextInset() const;
    // How many lines the field's text takes when the field lays it out `width` wide, its first
    // line `indent` in; laid out apart, so a hidden field answers too.
    int32_t LinesAt(int32_t width, int32_t indent) const;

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
    QLineEdit* edit_ = nullptr;      // the widget of a field that does not wrap
    QTextEdit* wrapped_ = nullptr;   // the widget of one that does
};

}   // namespace fw
