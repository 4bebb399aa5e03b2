#pragma once

// Plays the user of a real file dialog: types a path into the dialog that comes up and presses
// its accept button (cancelling when the dialog stays up, as it does when it will not take
// the item), and answers any message box on the way.

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FileDialogUser {
public:
    FileDialogUser(std::string typed, QMessageBox::StandardButton boxAnswer) : typed_(std::move(typed))
    {
        QObject::connect(&dialogs_, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dlg = qobject_cast<QFileDialog*>(top);
                if (!dlg || !dlg->isVisible() || typedIn_) continue;
                typedIn_ = true;
                widgetDialog_ = dlg->testOption(QFileDialog::DontUseNativeDialog);
                dlg->selectFile(QFile::decodeName(QByteArray(typed_.data(), qsizetype(typed_.size()))));
                static_cast<QDialog*>(dlg)->accept();   // the accept button
                if (dlg->isVisible()) dlg->reject();
            }
        });
        QObject::connect(&boxes_, &QTimer::timeout, [this, boxAnswer] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                boxTexts.push_back(box->text().toStdString());
                if (QAbstractButton* b = box->button(boxAnswer)) b->click();
                else box->reject();
            }
        });
        dialogs_.start(5);
        boxes_.start(5);
    }
    bool typedIn() const { return typedIn_; }
    // Whether the dialog was the toolkit's own, not the desktop's native one.
    bool widgetDialog() const { return widgetDialog_; }
    std::vector<std::string> boxTexts;

private:
    std::string typed_;
    bool typedIn_ = false;
    bool widgetDialog_ = false;
    QTimer dialogs_, boxes_;
};

}   // namespace testsupport
