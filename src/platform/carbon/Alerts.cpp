/*
 * Turns a Carbon alert parameter record into a Qt message box and maps the button that ends it
 * back to an item number from 1 to 3. StandardAlert moves the work to the main context, where
 * StandardAlertOnMain decodes the button fields, builds the box, and settles which items answer
 * Return and Escape. The answer then comes from the alert answerer if one is set, else from the
 * framework's dialog answerer, else from the box run modally. The box is complete before an
 * answerer is asked, so tests see the labels it would carry. On failure the item-hit field is left
 * unwritten.
 */
#include "platform/carbon/Alerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtGlobal>

#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/runtime/EventLoop.h"

namespace carbon {

namespace {
AlertAnswerer g_answerer;

// The first byte is the length: the bytes 3, 'a', 'b', 'c' give "abc". The caller must supply p[0]
// readable bytes after it.
std::string PStringAt(const uint8_t* p)
{
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Carbon texts separate lines with CR.
QString Displayed(const std::string& text)
{
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // CR LF has to go first: "a\r\nb" becomes one line break, while replacing the lone CR first
    // would make two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// A button label as typed: '&' is not a mnemonic marker here.
QString ButtonLabel(const std::string& text) { return Displayed(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Undoes the mnemonic marking to give the label as a user reads it: "&OK" gives "OK" and "Save &&
// Quit" gives "Save & Quit". An '&' at the very end has nothing to mark and is kept.
std::string LabelText(const QAbstractButton* b)
{
    QString t = b->text();
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
        out += t[i];
    }
    return out.toStdString();
}

enum class ButtonKind { None, Standard, Custom };

// The label is filled for Custom alone; a Standard button takes its text from Qt.
struct ButtonSpec {
    ButtonKind kind = ButtonKind::None;
    std::string label;
};

// Reads one button text field; False when the field holds a token of nothing readable.
bool ReadButton(Ptr32 field, ButtonSpec& out)
{
    // The two marker values are tested before the field is resolved, since they are not tokens. No
    // button is a success that leaves the kind at None.
    if (field == kAlertNoButton) return true;
    if (field == kAlertDefaultText) {
        out.kind = ButtonKind::Standard;
        return true;
    }
    fw::Ref<fw::MemoryBlock> block = ResolvePtr32(field);
    // The block must hold the length byte and as many bytes as it announces: a block of 6 bytes
    // allows a length up to 5. Testing for an empty block first ensures that Byte(0) exists.
    if (!block || block->Size() < 1 || block->Byte(0) > block->Size() - 1) return false;
    out.kind = ButtonKind::Custom;
    out.label = block->PString(0);
    return true;
}

OSStatus Failed(OSStatus status, const char* why)
{
    qWarning("StandardAlert failed (%d): %s", static_cast<int>(status), why);
    return status;
}
}   // namespace

// Hands the previous answerer back so that a test can restore it when done.
AlertAnswerer SetAlertAnswererForTesting(AlertAnswerer answerer)
{
    AlertAnswerer old = std::move(g_answerer);
    g_answerer = std::move(answerer);
    return old;
}

namespace {
OSStatus StandardAlertOnMain(int16_t alertType, const uint8_t* error, const uint8_t* explanation,
                             const AlertStdAlertParamRec* param, int16_t* outItemHit)
{
    if (!param || !outItemHit) return Failed(kParamErr, "no parameter record or item-hit field");
    // A message box is a widget and needs a QApplication; a plain QCoreApplication fails this cast
    // just as no application does.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Failed(kParamErr, "no application to show the alert in");

    ButtonSpec specs[3];
    if (!ReadButton(param->defaultText, specs[0]) || !ReadButton(param->cancelText, specs[1]) ||
        !ReadButton(param->otherText, specs[2]))
        return Failed(kParamErr, "a button text cannot be read");

    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setText(Displayed(PStringAt(error)));
    // Kept as passed in, CRs included, because the answerers get the raw text; only the box gets
    // the Displayed form.
    const std::string detail = PStringAt(explanation);
    if (!detail.empty()) {
        box.setInformativeText(Displayed(detail));
        // The informative label has no plain-text setting of its own on the box.
        for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    }
    switch (alertType) {
    case kAlertStopAlert:
        box.setIcon(QMessageBox::Critical);
        break;
    case kAlertNoteAlert:
        box.setIcon(QMessageBox::Information);
        break;
    case kAlertCautionAlert:
        box.setIcon(QMessageBox::Warning);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }

    // Index 0 to 2 stands for item 1 to 3 in both tables, as in specs and buttons, so their order
    // must stay in step.
    static const QMessageBox::StandardButton kStandard[3] = {QMessageBox::Ok, QMessageBox::Cancel,
                                                             QMessageBox::Discard};
    static const QMessageBox::ButtonRole kRole[3] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                                     QMessageBox::DestructiveRole};
    QPushButton* buttons[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        if (specs[i].kind == ButtonKind::Standard) buttons[i] = box.addButton(kStandard[i]);
        else if (specs[i].kind == ButtonKind::Custom) buttons[i] = box.addButton(ButtonLabel(specs[i].label), kRole[i]);
    }
    // From here on at least one button exists, which the search for a default item below relies
    // on.
    if (!buttons[0] && !buttons[1] && !buttons[2]) buttons[0] = box.addButton(QMessageBox::Ok);

    // Checks the range before indexing, so item numbers from the record or an answerer can be
    // passed unchecked: 0, -1 and 4 are simply not present.
    auto present = [&](int item) { return item >= 1 && item <= 3 && buttons[item - 1]; };
    // A default that names a missing button falls back to the lowest present item: with items 1
    // and 3 and a defaultButton of 2, Return answers item 1.
    int defaultItem = present(param->defaultButton) ? param->defaultButton : 0;
    for (int i = 1; defaultItem == 0 && i <= 3; ++i)
        if (present(i)) defaultItem = i;
    box.setDefaultButton(buttons[defaultItem - 1]);
    int escapeItem = 0;
    if (present(param->cancelButton)) {
        escapeItem = param->cancelButton;
        box.setEscapeButton(buttons[escapeItem - 1]);
    } else {
        // The box's own rule: a cancel button, else a lone button, answers Escape.
        int count = 0;
        for (int i = 1; i <= 3; ++i)
            if (present(i)) {
                ++count;
                escapeItem = i;
            }
        // Items 1 and 3 together leave a count of 2, so Escape answers nothing; a lone item 3
        // keeps escapeItem at 3.
        if (present(2)) escapeItem = 2;
        else if (count != 1) escapeItem = 0;
    }

    if (g_answerer) {
        AlertRequest request;
        request.alertType = alertType;
        request.message = PStringAt(error);
        request.explanation = detail;
        for (int i = 0; i < 3; ++i) {
            request.present[i] = buttons[i] != nullptr;
            // Read back from the finished button, so standard labels appear with the text Qt gave
            // them.
            if (buttons[i]) request.buttons[i] = LabelText(buttons[i]);
        }
        request.defaultItem = static_cast<int16_t>(defaultItem);
        request.escapeItem = static_cast<int16_t>(escapeItem);
        AlertAnswer answer = g_answerer(request);
        if (answer.status != kNoErr) return Failed(answer.status, "the alert could not be shown");
        if (!present(answer.itemHit)) return Failed(kParamErr, "answered with a button the alert does not have");
        *outItemHit = answer.itemHit;
        return kNoErr;
    }

    // Tests that answer the framework's dialogs answer this alert too, so none of them
    // waits for a user.
    fw::DialogAnswerer frameworkAnswerer = fw::SetDialogAnswererForTesting(nullptr);
    // Reading the current answerer means taking it out through the setter, so it is put back at
    // once, before it is called, for later dialogs to find.
    fw::SetDialogAnswererForTesting(frameworkAnswerer);
    if (frameworkAnswerer) {
        fw::DialogRequest request;
        request.kind = fw::DialogRequest::Kind::Alert;
        request.text = PStringAt(error);
        request.explanation = detail;
        for (int i = 0; i < 3; ++i) request.buttons.push_back(buttons[i] ? LabelText(buttons[i]) : std::string());
        const int32_t item = frameworkAnswerer(request).button;
        // Checked at full width, before the narrowing to 16 bits could turn a large number into a
        // valid item.
        if (!present(item)) return Failed(kParamErr, "answered with a button the alert does not have");
        *outItemHit = static_cast<int16_t>(item);
        return kNoErr;
    }

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Matching by pointer gives the item number whatever the label or role; a null clicked button
    // matches none and ends in the cancelled status.
    for (int i = 0; i < 3; ++i)
        if (clicked && clicked == buttons[i]) {
            *outItemHit = static_cast<int16_t>(i + 1);
            return kNoErr;
        }
    return Failed(kUserCanceledErr, "the alert ended without a button");
}

}   // namespace

// A cooperative thread that asks waits while the alert runs on the main context.
OSStatus StandardAlert(int16_t alertType, const uint8_t* error, const uint8_t* explanation,
                       const AlertStdAlertParamRec* param, int16_t* outItemHit)
{
    OSStatus status = kNoErr;
    // The lambda writes this local and uses the arguments by reference, so it must have finished
    // when RunOnMainContext returns.
    fw::RunOnMainContext([&] { status = StandardAlertOnMain(alertType, error, explanation, param, outItemHit); });
    return status;
}

}   // namespace carbon
