/*
 * Answers what the keyboard and pointer are doing, and translates between Qt's keys and the
 * framework's key strings. The state sits in file-level variables filled through the setters at
 * the end. The modifier and pointer readers take a test's value first, then one set for the event
 * or drag, and otherwise ask Qt. KeyString and QtKeyFor use none of that state and work from their
 * arguments alone.
 */
#include "platform/fw/gui/Keyboard.h"

#include <QCursor>
#include <QGuiApplication>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/fw/runtime/InputWatch.h"

namespace fw {

namespace {
// An empty optional means that no value was set, so the readers look further; a set value with no
// modifiers in it is an answer, that the keys are up.
std::optional<Qt::KeyboardModifiers> g_eventMods;
bool g_contextual = false;
bool g_rightButton = false;
bool g_releaseUnseen = false;
std::optional<Qt::KeyboardModifiers> g_testMods;
std::optional<std::pair<int32_t, int32_t>> g_testMouse;
std::optional<std::pair<int32_t, int32_t>> g_dragMouse;

Qt::KeyboardModifiers EventMods()
{
    if (g_testMods) return *g_testMods;
    if (g_eventMods) return *g_eventMods;
    // Outside an input event the application's last known state stands in.
    return QGuiApplication::keyboardModifiers();
}
// Passes over the event's modifiers: if Shift was down at the event and is let go while it is
// handled, ShiftKey still says true but AsyncShiftKey says false.
Qt::KeyboardModifiers AsyncMods()
{
    if (g_testMods) return *g_testMods;
    return QGuiApplication::queryKeyboardModifiers();
}
}   // namespace

namespace Keyboard {
bool ShiftKey() { return EventMods() & Qt::ShiftModifier; }
bool CommandKey() { return EventMods() & Qt::ControlModifier; }
bool OptionKey() { return EventMods() & Qt::AltModifier; }
bool ControlKey() { return EventMods() & Qt::MetaModifier; }
bool AsyncShiftKey() { return AsyncMods() & Qt::ShiftModifier; }
bool AsyncCommandKey() { return AsyncMods() & Qt::ControlModifier; }
bool AsyncOptionKey() { return AsyncMods() & Qt::AltModifier; }
bool AsyncControlKey() { return AsyncMods() & Qt::MetaModifier; }
}   // namespace Keyboard

// Special keys go by their key code, whatever text came with them. Shift+Tab arrives as Backtab
// and gives the same string as Tab, so a caller that needs the difference must look at Shift.
std::string KeyString(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers)
{
    switch (qtKey) {
    case Qt::Key_Home:
        return std::string(1, Keys::Home);
    case Qt::Key_Enter:
        return std::string(1, Keys::Enter);
    case Qt::Key_End:
        return std::string(1, Keys::End);
    case Qt::Key_Help:
        return std::string(1, Keys::Help);
    case Qt::Key_Backspace:
        return std::string(1, Keys::Backspace);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::string(1, Keys::Tab);
    case Qt::Key_PageUp:
        return std::string(1, Keys::PageUp);
    case Qt::Key_PageDown:
        return std::string(1, Keys::PageDown);
    case Qt::Key_Return:
        return std::string(1, Keys::Return);
    case Qt::Key_Escape:
        return std::string(1, Keys::Escape);
    case Qt::Key_Left:
        return std::string(1, Keys::Left);
    case Qt::Key_Right:
        return std::string(1, Keys::Right);
    case Qt::Key_Up:
        return std::string(1, Keys::Up);
    case Qt::Key_Down:
        return std::string(1, Keys::Down);
    case Qt::Key_Space:
        return std::string(1, Keys::Space);
    case Qt::Key_Delete:
        return std::string(1, Keys::Delete);
    default:
        break;
    }
    if (IsModifierKey(qtKey)) return {};
    // With Command (Ctrl) the system gives control characters; the framework gave the key.
    bool control = !text.isEmpty() && text.at(0).unicode() < 32;
    // Ctrl+C can arrive with character 3 as its text, which as a key string would mean Enter. The
    // letter is rebuilt from the key code instead: 'a' + 2 is 'c', or 'C' with Shift.
    if ((text.isEmpty() || control) && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        char c = static_cast<char>('a' + (qtKey - Qt::Key_A));
        if (modifiers & Qt::ShiftModifier) c = static_cast<char>(c - 'a' + 'A');
        return std::string(1, c);
    }
    // Qt's codes in this range are the ASCII characters, so a digit or sign without usable text
    // still gives itself: Key_1 is 0x31, '1'. A key beyond the range, such as F5, gives an empty
    // string below.
    if ((text.isEmpty() || control) && qtKey >= 0x20 && qtKey < 0x7F) return std::string(1, static_cast<char>(qtKey));
    if (text.isEmpty() || control) return {};
    QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

std::string KeyString(const QKeyEvent& event) { return KeyString(event.key(), event.text(), event.modifiers()); }

int QtKeyFor(const std::string& key)
{
    if (key.size() == 1) {
        switch (key[0]) {
        case Keys::Home:
            return Qt::Key_Home;
        case Keys::Enter:
            return Qt::Key_Enter;
        case Keys::End:
            return Qt::Key_End;
        case Keys::Help:
            return Qt::Key_Help;
        case Keys::Backspace:
            return Qt::Key_Backspace;
        case Keys::Tab:
            return Qt::Key_Tab;
        case Keys::PageUp:
            return Qt::Key_PageUp;
        case Keys::PageDown:
            return Qt::Key_PageDown;
        case Keys::Return:
            return Qt::Key_Return;
        case Keys::Escape:
            return Qt::Key_Escape;
        case Keys::Left:
            return Qt::Key_Left;
        case Keys::Right:
            return Qt::Key_Right;
        case Keys::Up:
            return Qt::Key_Up;
        case Keys::Down:
            return Qt::Key_Down;
        case Keys::Space:
            return Qt::Key_Space;
        case Keys::Delete:
            return Qt::Key_Delete;
        default:
            break;
        }
        unsigned char c = static_cast<unsigned char>(key[0]);
        // Both cases give the same Qt key, so 'c' and 'C' are both Key_C and Shift has to travel
        // separately.
        if (c >= 'a' && c <= 'z') return Qt::Key_A + (c - 'a');
        if (c >= 'A' && c <= 'Z') return Qt::Key_A + (c - 'A');
        if (c >= 0x20 && c < 0x7F) return c;
    }
    // Reached by an empty string, a longer one, or a single byte not matched above. Only the first
    // UTF-16 unit counts, in upper case: "é" gives 0xC9. MenuItem::Shortcut takes the 0 of an
    // empty string as no shortcut.
    QString s = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    return s.isEmpty() ? 0 : static_cast<int>(s.toUpper().at(0).unicode());
}

bool IsContextualClick() { return g_contextual; }
bool IsRightButtonPress() { return g_rightButton; }
bool IsReleaseUnseen() { return g_releaseUnseen; }

int32_t MouseX()
{
    if (g_testMouse) return g_testMouse->first;
    if (g_dragMouse) return g_dragMouse->first;
    return QCursor::pos().x();
}
int32_t MouseY()
{
    if (g_testMouse) return g_testMouse->second;
    if (g_dragMouse) return g_dragMouse->second;
    return QCursor::pos().y();
}

namespace System {
bool MouseDown()
{
    // A button counts as down when either source reports it, Qt's own state or the input watch.
    WatchInput();
    return QGuiApplication::mouseButtons() != Qt::NoButton || SeenMouseButtons() != Qt::NoButton;
}
}   // namespace System

// The setters overwrite a single slot and keep no stack, so an event handled inside another
// replaces the outer one's value.
void SetEventModifiers(std::optional<Qt::KeyboardModifiers> modifiers) { g_eventMods = modifiers; }
void SetContextualClick(bool contextual) { g_contextual = contextual; }
void SetRightButtonPress(bool right) { g_rightButton = right; }
void SetReleaseUnseen(bool unseen) { g_releaseUnseen = unseen; }
void SetModifiersForTesting(std::optional<Qt::KeyboardModifiers> modifiers) { g_testMods = modifiers; }
void SetMousePositionForTesting(std::optional<std::pair<int32_t, int32_t>> screenPoint) { g_testMouse = screenPoint; }
void SetDragPosition(std::optional<std::pair<int32_t, int32_t>> screenPoint) { g_dragMouse = screenPoint; }

}   // namespace fw
