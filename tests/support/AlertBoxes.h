#pragma once

// Answering real alert boxes in tests, as a user would, without ever hanging a test.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace testsupport {

// Runs `act` on the alert box as soon as it shows. A box that is still up 5 seconds later
// is ended without a button, so a failing test cannot hang.
inline void OnNextAlert(std::function<void(QMessageBox&)> act)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The poll knows itself only weakly; the pending timer keeps it, and nothing once it ends.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [clock, act, self = std::weak_ptr<std::function<void()>>(poll)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            QPointer<QMessageBox> guard(box);
            act(*box);
            QTimer::singleShot(5000, [guard] {
                if (guard && guard->isVisible()) guard->done(0);
            });
            return;
        }
        if (clock->elapsed() < 5000)
            if (auto again = self.lock()) QTimer::singleShot(10, [again] { (*again)(); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

// A key pressed and released on the widget.
inline void PressKey(QWidget& w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

}   // namespace testsupport
