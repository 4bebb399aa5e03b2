#pragma once

// Answering a real modal box or window with a key, delivered as the window system delivers
// one: to the modal window, which hands it to its focus widget. Never hangs a test.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

#include "platform/fw/gui/Window.h"

namespace testsupport {

// A key pressed and released in `window`.
inline void KeyToWindow(QWindow& window, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &release);
}

// Calls `act` with Qt's modal widget once one is up and active (Qt's own modal state: a
// window that only looks modal does not count), and `wanted` when given says it is the one
// to answer (a modal window may be up before the box the test waits for). Whatever dialog is
// still up 30 seconds after the watch began is ended without an answer (GaveUp), so a test
// that fails cannot hang.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget&)> act, std::function<bool(const QWidget&)> wanted = {})
        : act_(std::move(act)), wanted_(std::move(wanted))
    {
        clock_.start();
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(1);
    }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    bool Acted() const { return acted_; }
    bool GaveUp() const { return gaveUp_; }

private:
    void Look()
    {
        if (clock_.elapsed() > 30000) {
            GiveUp();
            return;
        }
        if (acted_) return;
        // The user types into the modal window once the window system has made it active.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->windowHandle() || QApplication::activeWindow() != modal) return;
        if (wanted_ && !wanted_(*modal)) return;
        acted_ = true;
        act_(*modal);
    }
    // Only a dialog left up counts: a watch that acted may outlive its box by far under load.
    void GiveUp()
    {
        poll_.stop();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || (top->windowFlags() & Qt::WindowType_Mask) != Qt::Dialog) continue;
            gaveUp_ = true;
            if (auto* dialog = qobject_cast<QDialog*>(top)) dialog->done(0);
            else if (fw::Window* w = fw::Window::FromWidget(top)) w->Close();
        }
    }

    std::function<void(QWidget&)> act_;
    std::function<bool(const QWidget&)> wanted_;
    QElapsedTimer clock_;
    QTimer poll_;
    bool acted_ = false;
    bool gaveUp_ = false;
};

}   // namespace testsupport
