// The toolbar's customisation sheet: the allowed items, the items on the bar, their order,
// and the display mode and size. Every change applies to the bar at once.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>

#include "platform/carbon/HIToolboxInternal.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Application.h"

namespace carbon::toolbox {

namespace {

// Holds the toolbar's reference instead of its address and looks it up again at each action, so a
// handler that finds no toolbar does nothing. Edits go through the shared calls (AddItem,
// RemoveItem, MoveItem, SetMode, SetSize), and after each button press Refresh reads the result
// back from the toolbar.
class Sheet : public QDialog {
public:
    Sheet(Toolbar& t) : QDialog(t.host, Qt::Sheet), ref_(t.ref)
    {
        setObjectName(QStringLiteral("HIToolbarCustomizationSheet"));
        setWindowModality(Qt::WindowModal);
        // Closing deletes the sheet. Toolbar::sheet is a QPointer and turns null with it, which
        // lets the next OpenCustomizationSheet make a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel(QStringLiteral("Available items"), this), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Items on the toolbar"), this), 0, 2);
        available_ = List("available");
        current_ = List("current");
        grid->addWidget(available_, 1, 0, 5, 1);
        grid->addWidget(current_, 1, 2, 5, 1);
        int row = 1;
        // The first string of each pair is the key Press compares, so it must change in both
        // places; the second is only shown. The five buttons fill rows 1 to 5 beside the lists,
        // which is why the mode controls start at row 6.
        for (auto [name, text] : {std::pair{"add", "Add"}, std::pair{"remove", "Remove"}, std::pair{"left", "Move Up"},
                                  std::pair{"right", "Move Down"}, std::pair{"defaults", "Default Set"}}) {
            auto* b = new QPushButton(QString::fromLatin1(text), this);
            b->setObjectName(QString::fromLatin1(name));
            grid->addWidget(b, row++, 1);
            connect(b, &QPushButton::clicked, this, [this, n = std::string(name)] { fw::Guarded([&] { Press(n); }); });
        }
        mode_ = new QComboBox(this);
        mode_->setObjectName(QStringLiteral("mode"));
        // The order follows the display mode numbers less one: index 0 is mode 1 (icon and label),
        // index 2 is mode 3 (label only).
        mode_->addItems({QStringLiteral("Icon & Text"), QStringLiteral("Icon Only"), QStringLiteral("Text Only")});
        small_ = new QCheckBox(QStringLiteral("Use Small Size"), this);
        small_->setObjectName(QStringLiteral("small"));
        auto* done = new QPushButton(QStringLiteral("Done"), this);
        done->setObjectName(QStringLiteral("done"));
        done->setDefault(true);
        grid->addWidget(new QLabel(QStringLiteral("Show"), this), 6, 0);
        grid->addWidget(mode_, 6, 1);
        grid->addWidget(small_, 6, 2);
        grid->addWidget(done, 7, 2);
        connect(done, &QPushButton::clicked, this, &QDialog::accept);
        // activated comes only from the user's choice, so setCurrentIndex in Refresh does not lead
        // back here.
        connect(mode_, &QComboBox::activated, this, [this](int index) {
            fw::Guarded([&] {
                if (Toolbar* t = FindToolbar(ref_)) SetMode(*t, static_cast<uint32_t>(index) + 1);
            });
        });
        connect(small_, &QCheckBox::toggled, this, [this](bool on) {
            fw::Guarded([&] {
                if (Toolbar* t = FindToolbar(ref_))
                    SetSize(*t, on ? kHIToolbarDisplaySizeSmall : kHIToolbarDisplaySizeNormal);
            });
        });
        // Comes after all the widgets are made, since Refresh writes to the mode and size controls
        // too.
        FillAvailable(t);
        Refresh();
    }

private:
    QListWidget* List(const char* name)
    {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    }

    // The allowed items, each made once to learn its label.
    void FillAvailable(Toolbar& t)
    {
        for (const std::string& id : AskIdentifiers(t, kEventToolbarGetAllowedIdentifiers)) {
            Item* i = FindItem(MakeItem(t, id));
            if (!i) continue;
            auto* row = new QListWidgetItem(i->icon, fw::gui::ToQ(DisplayName(*i)), available_);
            // The row keeps the identifier because the shown name cannot be turned back into one;
            // "add" makes a fresh item from it.
            row->setData(Qt::UserRole, fw::gui::ToQ(id));
        }
    }

    // Rebuilds the current list in the order of the toolbar's items; Press uses a row number
    // directly as an index into them.
    void Refresh()
    {
        Toolbar* t = FindToolbar(ref_);
        if (!t) return;
        // clear() drops the selection, so it is read first. Removing the last of four rows leaves
        // min(3, 2) = 2 selected; an empty list gives -1, no selection.
        const int selected = current_->currentRow();
        current_->clear();
        for (HIToolbarItemRef r : t->items)
            if (Item* i = FindItem(r)) new QListWidgetItem(i->icon, fw::gui::ToQ(DisplayName(*i)), current_);
        current_->setCurrentRow(std::min(selected, current_->count() - 1));
        // The default mode is 0 and would give index -1, an empty box, so it is shown as icon and
        // label.
        const uint32_t mode = t->mode == kHIToolbarDisplayModeDefault ? kHIToolbarDisplayModeIconAndLabel : t->mode;
        mode_->setCurrentIndex(static_cast<int>(mode) - 1);
        // toggled also fires when code changes the box; unblocked, showing the size would call
        // SetSize again.
        QSignalBlocker quiet(small_);
        small_->setChecked(t->size == kHIToolbarDisplaySizeSmall);
    }

    void Press(const std::string& button)
    {
        Toolbar* t = FindToolbar(ref_);
        if (!t) return;
        const int row = current_->currentRow();
        if (button == "add" && available_->currentItem()) {
            const std::string id = fw::gui::FromQ(available_->currentItem()->data(Qt::UserRole).toString());
            // The new item goes after the selected one: row 1 gives index 2. With no selection the
            // index is -1, as for the default set below.
            if (HIToolbarItemRef item = MakeItem(*t, id)) AddItem(*t, item, row < 0 ? -1 : row + 1);
            current_->setCurrentRow(row < 0 ? static_cast<int>(t->items.size()) - 1 : row + 1);
        } else if (button == "remove" && row >= 0) {
            Item* i = FindItem(t->items[static_cast<size_t>(row)]);
            if (i && (i->attributes & kHIToolbarItemCantBeRemoved)) fw::Beep();
            else RemoveItem(*t, row);
        } else if ((button == "left" || button == "right") && row >= 0) {
            const int to = button == "left" ? row - 1 : row + 1;
            MoveItem(*t, row, to);
            // Move Up on row 0 gives -1, which is outside the list, so the selection stays where
            // it was.
            if (to >= 0 && to < static_cast<int>(t->items.size())) current_->setCurrentRow(to);
        } else if (button == "defaults") {
            // Held until this branch ends, so emptying and refilling the toolbar rebuilds its bar
            // once. Items are taken from the end, and kHIToolbarItemCantBeRemoved is not checked
            // here as it is for "remove".
            HeldRebuilds once(*t);
            while (!t->items.empty()) RemoveItem(*t, static_cast<int32_t>(t->items.size()) - 1);
            for (const std::string& id : AskIdentifiers(*t, kEventToolbarGetDefaultIdentifiers))
                if (HIToolbarItemRef item = MakeItem(*t, id)) AddItem(*t, item, -1);
        }
        Refresh();
    }

    HIToolbarRef ref_;
    QListWidget* available_ = nullptr;
    QListWidget* current_ = nullptr;
    QComboBox* mode_ = nullptr;
    QCheckBox* small_ = nullptr;
};

}   // namespace

// Keeps to one sheet per toolbar: a second call raises the open one. open() returns at once, so
// the caller goes on while the sheet is up.
void OpenCustomizationSheet(Toolbar& t)
{
    if (t.sheet) {
        t.sheet->raise();
        return;
    }
    auto* sheet = new Sheet(t);
    t.sheet = sheet;
    sheet->open();
}

}   // namespace carbon::toolbox
