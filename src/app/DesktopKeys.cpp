#include "app/DesktopKeys.h"

std::vector<fw::CommandKey> DesktopKeys()
{
    constexpr auto ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
    return {
        {QKeyCombination(Qt::Key_Delete), {"FileMoveToTrash"}},
        // The file view's own command: it starts renaming the selected item where it stands.
        {QKeyCombination(Qt::Key_F2), {"RenameInPlace"}},
        {QKeyCombination(alt, Qt::Key_Left), {"MGoBack"}},
        {QKeyCombination(alt, Qt::Key_Right), {"MGoForward"}},
        // The keyboard's own Back and Forward keys. The mouse's back and forward buttons are no
        // keys: the application's input filter takes a press of them in a window as these two
        // (fw::FindCommandButton).
        {QKeyCombination(Qt::Key_Back), {"MGoBack"}},
        {QKeyCombination(Qt::Key_Forward), {"MGoForward"}},
        {QKeyCombination(alt, Qt::Key_Up), {"GoParentDirectory"}},
        {QKeyCombination(alt, Qt::Key_Home), {"GoHome"}},
        {QKeyCombination(Qt::Key_F5), {"GoRefreshList"}},
        {QKeyCombination(ctrl, Qt::Key_Tab), {"WindowNextTab"}},
        {QKeyCombination(ctrl, Qt::Key_PageDown), {"WindowNextTab"}},
        {QKeyCombination(ctrl | shift, Qt::Key_Tab), {"WindowPreviousTab"}},
        {QKeyCombination(ctrl, Qt::Key_PageUp), {"WindowPreviousTab"}},
        // Close Tab is enabled only while the window shows two or more tabs.
        {QKeyCombination(ctrl, Qt::Key_W), {"FileCloseTab", "FileCloseWindow"}},
        {QKeyCombination(ctrl | shift, Qt::Key_W), {"FileCloseWindow"}},
    };
}
