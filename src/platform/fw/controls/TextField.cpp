#include "platform/fw/controls/TextField.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QtMath>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

namespace {
// The room one line of text takes in a field that wraps: the font's ascent and descent, widened
// to where the ink of its letters reaches, since a descender, an underscore or an accent over a
// capital often lies outside them. Measured for the font, not the text, so that the field keeps
// its size and place while the user types.
struct LineRoom {
    int above = 0;    // from the line's top down to the baseline
    int below = 0;    // from the baseline down to the next line
    int ascent = 0;   // the font's own, as the framework draws a line of it
};

LineRoom RoomOf(const QFont& font)
{
    static const QString kReaching = QStringLiteral("\u00C5\u00C9\u00C7_gjpqy|()");
    const QFontMetrics whole(font);
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(kReaching);
    return {std::max(whole.ascent(), qCeil(-ink.top())), std::max(whole.descent(), qCeil(ink.bottom())),
            whole.ascent()};
}

// The paragraph format of a field that wraps: lines one line room of the font apart, the first
// `indent` pixels in.
QTextBlockFormat SpacedFormat(const LineRoom& room, int indent)
{
    QTextBlockFormat spaced;
    spaced.setLineHeight(room.above + room.below, QTextBlockFormat::FixedHeight);
    spaced.setTextIndent(indent);
    return spaced;
}

// `text` laid out alone in `apart` as a field that wraps lays it out `width` wide, in `font` and
// `format`: a hidden widget's own document is laid out only once shown. The paragraph's layout.
const QTextLayout* LayOutApart(QTextDocument& apart, const QFont& font, const QTextBlockFormat& format,
                               const QString& text, int width)
{
    apart.setDocumentMargin(0);
    apart.setDefaultFont(font);
    QTextOption wrap = apart.defaultTextOption();
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    apart.setDefaultTextOption(wrap);
    apart.setTextWidth(width);
    QTextCursor at(&apart);
    at.setBlockFormat(format);
    at.insertText(text);
    apart.size();
    return apart.firstBlock().layout();
}

// The widget of a field that wraps: one paragraph of text, wrapped at the widget's width, its
// lines one line room of its font apart, each baseline as far below its line's top as the ink
// above it needs, so that a field as high as its text's lines shows every glyph whole and has
// nothing to scroll.
class WrappedLine : public QTextEdit {
public:
    WrappedLine()
    {
        setAcceptRichText(false);
        // No margin around the text: the field's box is the text's.
        document()->setDocumentMargin(0);
    }

    // After the text is set anew: its lines spaced as the font measures them, shown from the
    // first, whatever an earlier showing scrolled to.
    void Settle()
    {
        SpaceLines();
        ToTop();
    }
    // The first line begins `pixels` in from now on, whatever text the field is given.
    void Indent(int pixels)
    {
        indent_ = pixels;
        SpaceLines();
    }

protected:
    // Shown again or resized to hold its text, the field starts at its first line; it scrolls
    // only as far as the cursor needs when the text is higher than the field.
    void showEvent(QShowEvent* e) override
    {
        QTextEdit::showEvent(e);
        ToTop();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QTextEdit::resizeEvent(e);
        ToTop();
    }
    void changeEvent(QEvent* e) override
    {
        QTextEdit::changeEvent(e);
        if (e->type() == QEvent::FontChange) SpaceLines();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Ignored keys travel on to the owner, as a one-line field lets them.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return e->ignore();
        QTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        QString t = source->text();
        t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        textCursor().insertText(t);
    }

private:
    void ToTop()
    {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        ensureCursorVisible();
    }
    // The text layout's own line height rounds the font's fractional height up, and a line of a
    // fixed height has its baseline four fifths down: the lines get the room's height, and the
    // document's top margin moves the first baseline to where the room puts it.
    void SpaceLines()
    {
        const LineRoom room = RoomOf(font());
        const QTextBlockFormat spaced = SpacedFormat(room, indent_);
        const int margin = room.above - BaselineOf(spaced);
        // A change of format, not of text: the owner hears nothing and Undo does not undo it.
        const QSignalBlocker quiet(this);
        const bool undo = document()->isUndoRedoEnabled();
        document()->setUndoRedoEnabled(false);
        const QTextBlockFormat now = document()->firstBlock().blockFormat();
        if (now.lineHeightType() != spaced.lineHeightType() || now.lineHeight() != spaced.lineHeight() ||
            now.textIndent() != spaced.textIndent()) {
            QTextCursor all(document());
            all.select(QTextCursor::Document);
            all.mergeBlockFormat(spaced);
        }
        QTextFrameFormat frame = document()->rootFrame()->frameFormat();
        if (frame.topMargin() != margin) {
            frame.setTopMargin(margin);
            document()->rootFrame()->setFrameFormat(frame);
        }
        document()->setUndoRedoEnabled(undo);
    }
    // Where a line of that format in the widget's font has its baseline, to the whole pixel the
    // text is drawn at.
    int BaselineOf(const QTextBlockFormat& format) const
    {
        QTextDocument apart;
        const QTextLayout* layout = LayOutApart(apart, font(), format, QStringLiteral("x"), 1000);
        if (!layout || layout->lineCount() == 0) return 0;
        const QTextLine first = layout->lineAt(0);
        return qRound(layout->position().y() + first.y() + first.ascent());
    }

    int indent_ = 0;
};
}   // namespace

TextField::TextField(Wrapping wrapping)
{
    if (wrapping == Wrapping::AtWidth) {
        wrapped_ = new WrappedLine;
        wrapped_->setLineWrapMode(QTextEdit::WidgetWidth);
        wrapped_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        wrapped_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        wrapped_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        wrapped_->setTabChangesFocus(true);
        SetWidget(wrapped_);
        AddInputWidget(wrapped_->viewport());
        QObject::connect(wrapped_, &QTextEdit::textChanged, wrapped_, [this] { UserTextChanged(); });
        QObject::connect(wrapped_, &QTextEdit::selectionChanged, wrapped_, [this] { UserSelectionChanged(); });
        gui::BindFontProperties(wrapped_, TextFont, TextSize, Bold, Italic, Underline);
    } else {
        edit_ = new QLineEdit;
        SetWidget(edit_);
        QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString&) { UserTextChanged(); });
        QObject::connect(edit_, &QLineEdit::selectionChanged, edit_, [this] { UserSelectionChanged(); });
        gui::BindFontProperties(edit_, TextFont, TextSize, Bold, Italic, Underline);
    }
    Height = 22;
    Password.Bind(nullptr, [this](const bool& v) {
        Password.Store(v);
        if (edit_) edit_->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal);
    });
    FirstLineIndent.Bind(nullptr, [this](const int32_t& v) {
        FirstLineIndent.Store(std::max(v, 0));
        if (wrapped_) static_cast<WrappedLine*>(wrapped_)->Indent(FirstLineIndent.Stored());
    });
    ApplyLook();
}

int32_t TextField::LinePitch() const
{
    const LineRoom room = RoomOf(widget()->font());
    return room.above + room.below;
}

int32_t TextField::TextInset() const
{
    const LineRoom room = RoomOf(widget()->font());
    return room.above - room.ascent;
}

int32_t TextField::LinesAt(int32_t width, int32_t indent) const
{
    QTextDocument apart;
    const QTextLayout* layout =
        LayOutApart(apart, widget()->font(), SpacedFormat(RoomOf(widget()->font()), indent), QtText(), width);
    return layout ? std::max(layout->lineCount(), 1) : 1;
}

QString TextField::QtText() const { return wrapped_ ? wrapped_->toPlainText() : edit_->text(); }
void TextField::SetQtText(const QString& t)
{
    if (wrapped_) {
        wrapped_->setPlainText(t);
        static_cast<WrappedLine*>(wrapped_)->Settle();
    } else {
        edit_->setText(t);
    }
}

int TextField::QtSelStart() const
{
    if (wrapped_) return wrapped_->textCursor().selectionStart();
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}
int TextField::QtSelLength() const
{
    if (wrapped_) return wrapped_->textCursor().selectionEnd() - wrapped_->textCursor().selectionStart();
    return edit_->hasSelectedText() ? edit_->selectionLength() : 0;
}

void TextField::SetQtSelection(int start, int length)
{
    if (wrapped_) {
        QTextCursor c = wrapped_->textCursor();
        c.setPosition(start);
        if (length > 0) c.setPosition(start + length, QTextCursor::KeepAnchor);
        wrapped_->setTextCursor(c);
    } else if (length <= 0) {
        edit_->deselect();
        edit_->setCursorPosition(start);
    } else {
        edit_->setSelection(start, length);
    }
}

void TextField::ReplaceQtSelection(const QString& t)
{
    if (wrapped_) wrapped_->textCursor().insertText(t);
    else edit_->insert(t);
}

void TextField::DoEditAction(int which)
{
    if (wrapped_) {
        switch (which) {
        case 0:
            wrapped_->cut();
            break;
        case 1:
            wrapped_->copy();
            break;
        case 2:
            wrapped_->paste();
            break;
        case 3:
            wrapped_->undo();
            break;
        case 4:
            wrapped_->textCursor().removeSelectedText();
            break;
        case 5:
            wrapped_->selectAll();
            break;
        default:
            break;
        }
        return;
    }
    switch (which) {
    case 0:
        edit_->cut();
        break;
    case 1:
        edit_->copy();
        break;
    case 2:
        edit_->paste();
        break;
    case 3:
        edit_->undo();
        break;
    case 4:
        edit_->del();
        break;
    case 5:
        edit_->selectAll();
        break;
    default:
        break;
    }
}

bool TextField::CanUndo() const
{
    return wrapped_ ? wrapped_->document()->isUndoAvailable() : edit_->isUndoAvailable();
}

void TextField::ApplyLook()
{
    if (wrapped_) {
        wrapped_->setPlaceholderText(gui::ToQ(CueText.Stored()));
        wrapped_->setReadOnly(ReadOnly.Stored());
        wrapped_->setFrameShape(Border.Stored() ? QFrame::StyledPanel : QFrame::NoFrame);
        int32_t a = Alignment.Stored();
        wrapped_->document()->setDefaultTextOption([&] {
            QTextOption o = wrapped_->document()->defaultTextOption();
            o.setAlignment(a == kAlignCenter ? Qt::AlignHCenter : a == kAlignRight ? Qt::AlignRight : Qt::AlignLeft);
            return o;
        }());
        QPalette p = wrapped_->palette();
        p.setColor(QPalette::Text, TextColor.Stored().ToQColor());
        p.setColor(QPalette::Base, BackColor.Stored().ToQColor());
        wrapped_->setPalette(p);
        return;
    }
    edit_->setPlaceholderText(gui::ToQ(CueText.Stored()));
    edit_->setReadOnly(ReadOnly.Stored());
    edit_->setFrame(Border.Stored());
    int32_t a = Alignment.Stored();
    edit_->setAlignment(a == kAlignCenter ? Qt::AlignHCenter : a == kAlignRight ? Qt::AlignRight : Qt::AlignLeft);
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, TextColor.Stored().ToQColor());
    p.setColor(QPalette::Base, BackColor.Stored().ToQColor());
    edit_->setPalette(p);
}

}   // namespace fw
