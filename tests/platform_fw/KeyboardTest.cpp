/*
 * Checks how Qt key presses become the framework's key strings, how the modifier state is reported
 * and which keys count as a stop request. The key and stop tables run through both forms of
 * KeyString and IsStopKey, one taking loose values and one taking a QKeyEvent, so the two have to
 * agree. The modifier test forces shared state through SetModifiersForTesting and releases it
 * before it ends.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/InputWatch.h"

using namespace fw;

TEST(KeyboardKeys, TranslatesToTheFrameworksCodes)
{
    // Control codes are written as std::string(1, n), one byte of value n. Enter and Return both
    // bring "\r" as text yet give 3 and 13, so the text alone cannot decide. With Control down the
    // text for A is the byte 1, but the letter is wanted, its case following Shift.
    struct Case {
        int key;
        const char* text;
        Qt::KeyboardModifiers mods;
        std::string want;
    } cases[] = {
        {Qt::Key_Home, "", Qt::NoModifier, std::string(1, 1)},
        {Qt::Key_Enter, "\r", Qt::KeypadModifier, std::string(1, 3)},
        {Qt::Key_End, "", Qt::NoModifier, std::string(1, 4)},
        {Qt::Key_Backspace, "\b", Qt::NoModifier, std::string(1, 8)},
        {Qt::Key_Tab, "\t", Qt::NoModifier, std::string(1, 9)},
        {Qt::Key_Backtab, "", Qt::ShiftModifier, std::string(1, 9)},
        {Qt::Key_PageUp, "", Qt::NoModifier, std::string(1, 11)},
        {Qt::Key_PageDown, "", Qt::NoModifier, std::string(1, 12)},
        {Qt::Key_Return, "\r", Qt::NoModifier, std::string(1, 13)},
        {Qt::Key_Escape, "\x1b", Qt::NoModifier, std::string(1, 27)},
        {Qt::Key_Left, "", Qt::NoModifier, std::string(1, 28)},
        {Qt::Key_Right, "", Qt::NoModifier, std::string(1, 29)},
        {Qt::Key_Up, "", Qt::NoModifier, std::string(1, 30)},
        {Qt::Key_Down, "", Qt::NoModifier, std::string(1, 31)},
        {Qt::Key_Space, " ", Qt::NoModifier, " "},
        {Qt::Key_Delete, "\x7f", Qt::NoModifier, std::string(1, 127)},
        {Qt::Key_A, "a", Qt::NoModifier, "a"},
        {Qt::Key_A, "\x01", Qt::ControlModifier, "a"},   // Command-A gives the letter
        {Qt::Key_A, "\x01", Qt::ControlModifier | Qt::ShiftModifier, "A"},
        {Qt::Key_Eacute, "\xC3\xA9", Qt::NoModifier, "\xC3\xA9"},   // typed text as UTF-8
        {Qt::Key_Shift, "", Qt::ShiftModifier, ""},                 // a modifier alone
        {Qt::Key_Control, "", Qt::ControlModifier, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyString(c.key, QString::fromUtf8(c.text), c.mods), c.want) << "Qt key " << std::hex << c.key;
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
        EXPECT_EQ(KeyString(e), c.want);
    }
}

TEST(KeyboardKeys, HarnessKeysRoundTrip)
{
    for (int code : {1, 3, 4, 8, 9, 11, 12, 13, 27, 28, 29, 30, 31, 32, 127}) {
        std::string k(1, static_cast<char>(code));
        int qtKey = QtKeyFor(k);
        // Keys for these codes are passed without text, so the code has to come from the key
        // alone; the others pass their own character, as code 13 passes "\r".
        QString text = (code == 1 || code == 4 || code == 11 || code == 12 || (code >= 28 && code <= 31))
                           ? QString()
                           : QString(QChar(code));
        EXPECT_EQ(KeyString(qtKey, text, Qt::NoModifier), k) << code;
    }
}

TEST(KeyboardState, ModifiersMapCommandToCtrlOptionToAltControlToMeta)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        bool shift, command, option, control;
    } cases[] = {
        {Qt::NoModifier, false, false, false, false},
        {Qt::ShiftModifier, true, false, false, false},
        {Qt::ControlModifier, false, true, false, false},
        {Qt::AltModifier, false, false, true, false},
        {Qt::MetaModifier, false, false, false, true},
        {Qt::ControlModifier | Qt::AltModifier, false, true, true, false},
    };
    for (const auto& c : cases) {
        SetModifiersForTesting(c.mods);
        EXPECT_EQ(Keyboard::ShiftKey(), c.shift);
        EXPECT_EQ(Keyboard::CommandKey(), c.command);
        EXPECT_EQ(Keyboard::OptionKey(), c.option);
        EXPECT_EQ(Keyboard::ControlKey(), c.control);
        // The Async calls have to see the same forced modifiers.
        EXPECT_EQ(Keyboard::AsyncCommandKey(), c.command);
        EXPECT_EQ(Keyboard::AsyncOptionKey(), c.option);
    }
    // Ends the override; the last case would otherwise leave Control and Alt down for later tests
    // in this process.
    SetModifiersForTesting(std::nullopt);
}

TEST(KeyboardKeys, StopKeysAreEscAndCommandPeriod)
{
    // Escape stops with or without Shift, while the period needs Control or Meta. The period with
    // Alt and the comma with Control show that neither half is enough.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool stop;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Escape, Qt::ShiftModifier, true},
        {Qt::Key_Period, Qt::ControlModifier, true},
        {Qt::Key_Period, Qt::MetaModifier, true},
        {Qt::Key_Period, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_Period, Qt::NoModifier, false},
        {Qt::Key_Period, Qt::AltModifier, false},
        {Qt::Key_Comma, Qt::ControlModifier, false},
        {Qt::Key_C, Qt::ControlModifier, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsStopKey(c.key, c.mods), c.stop) << std::hex << c.key << " " << c.mods;
        // The event carries no text, so the answer rests on key and modifiers.
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(IsStopKey(e), c.stop);
    }
}
