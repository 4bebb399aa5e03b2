/*
 * Keeps a toolbar item's properties and its Qt action in step, and builds the window's bar when
 * the first item arrives. A property setter stores its value and passes it to the action if there
 * is one; AttachTo replays the stored values, so properties may be set before or after the item
 * joins a window. The bar is found again by object name among the host's children, and its items
 * hang from it in a holder object.
 */
#include "platform/fw/gui/ToolbarItem.h"

#include <algorithm>

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>
#include <QSizePolicy>
#include <QToolBar>
#include <QWidget>

#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/SystemIcons.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/KeptLooks.h"

namespace fw {

namespace {

const char* const kBarName = "fw.windowToolbar";

// Keeps the items of a window's bar alive with the bar.
class ItemHolder : public QObject {
public:
    // HolderOf finds the holder by this name alone and then casts without a check, so no other
    // child of the bar may carry it.
    explicit ItemHolder(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("fw.toolbarItems")); }
    std::vector<Ref<ToolbarMember>> items;
};

ItemHolder* HolderOf(QToolBar* bar)
{
    if (!bar) return nullptr;
    for (QObject* child : bar->children())
        if (child->objectName() == QStringLiteral("fw.toolbarItems")) return static_cast<ItemHolder*>(child);
    return nullptr;
}

// A caption of more than one word goes on two lines, broken at the space that leaves the
// wider line narrowest, so that a window's items share a small window's width side by side.
QString TwoLineCaption(const QString& caption, const QFontMetrics& metrics)
{
    QString best = caption;
    int bestWidth = metrics.horizontalAdvance(caption);
    // With letters one unit wide, "New Mail Folder" is 15 whole, 11 broken after "New" and 8 after
    // "Mail", so the last wins. A leading space (index 0) ends the loop at once and leaves the
    // caption on one line.
    for (qsizetype i = caption.indexOf(u' '); i > 0; i = caption.indexOf(u' ', i + 1)) {
        const int wider =
            std::max(metrics.horizontalAdvance(caption.left(i)), metrics.horizontalAdvance(caption.mid(i + 1)));
        if (wider < bestWidth) {
            bestWidth = wider;
            best = caption.left(i) + u'\n' + caption.mid(i + 1);
        }
    }
    return best;
}

void ShowCaption(QAction* action, const std::string& caption)
{
    const QString text = gui::ToMnemonicFree(caption);
    action->setText(text);
    auto* bar = qobject_cast<QWidget*>(action->parent());
    // The button shows the icon text, so only that gets the line break. It is measured in the
    // bar's font, which must therefore be set before items are attached.
    action->setIconText(TwoLineCaption(text, QFontMetrics(bar ? bar->font() : QFont())));
}

}   // namespace

ToolbarItem::ToolbarItem()
{
    Caption.Bind(nullptr, [this](const std::string& t) {
        Caption.Store(t);
        if (action_) ShowCaption(action_, t);
    });
    HelpTag.Bind(nullptr, [this](const std::string& t) {
        HelpTag.Store(t);
        if (action_) action_->setToolTip(gui::PlainToolTip(t));
    });
    HelpTagLong.Bind(nullptr, [this](const std::string& t) {
        HelpTagLong.Store(t);
        if (action_) action_->setStatusTip(gui::ToQ(t));
    });
    Image.Bind(nullptr, [this](const Ref<Picture>& p) {
        Image.Store(p);
        // A picture assigned here, nil included, replaces a system icon chosen earlier.
        iconFromSystem_ = false;
        ApplyImage();
    });
    Enabled.Store(true);
    Enabled.Bind(nullptr, [this](const bool& on) {
        Enabled.Store(on);
        if (action_) action_->setEnabled(on);
    });
}

ToolbarItem::~ToolbarItem() = default;

void ToolbarItem::SetImageFromIcon(const std::string& creator, const std::string& type)
{
    // Store bypasses the Image setter, which would clear iconFromSystem_ again.
    Image.Store(nullptr);
    iconFromSystem_ = true;
    iconCreator_ = creator;
    iconType_ = type;
    ApplyImage();
}

void ToolbarItem::ApplyImage()
{
    if (!action_) return;
    if (iconFromSystem_) {
        action_->setIcon(SystemIcon(iconCreator_, iconType_));
    } else if (Ref<Picture> p = Image.Stored()) {
        action_->setIcon(QIcon(QPixmap::fromImage(p->Composited())));
    } else {
        action_->setIcon(QIcon());
    }
}

void ToolbarItem::AttachTo(QToolBar* bar)
{
    action_ = bar->addAction(QString());
    ShowCaption(action_, Caption.Stored());
    action_->setToolTip(gui::PlainToolTip(HelpTag.Stored()));
    action_->setStatusTip(gui::ToQ(HelpTagLong.Stored()));
    action_->setEnabled(Enabled.Stored());
    ApplyImage();
    // With the action as context, the connection ends when the action goes.
    QObject::connect(action_, &QAction::triggered, action_, [this] { Guarded([this] { Action(); }); });
}

void ToolbarItem::Push()
{
    // Runs the same connection as a real click; an unattached or disabled item does nothing.
    if (action_ && action_->isEnabled()) action_->trigger();
}

void StandardToolbarItem::AttachTo(QToolBar* bar)
{
    if (Type.Get() == kTypeFlexibleSpace) {
        auto* space = new QWidget(bar);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(space);
    } else {
        bar->addSeparator();
    }
}

QToolBar* WindowToolbar(const Window& window)
{
    QMainWindow* host = window.host();
    // The search stays with direct children because another window's host may be parented to this
    // one, and its bar has the same name.
    return host ? host->findChild<QToolBar*>(QString::fromLatin1(kBarName), Qt::FindDirectChildrenOnly) : nullptr;
}

void AddToolbarItem(Window& window, const Ref<ToolbarMember>& item)
{
    if (!item || !window.host()) return;
    QToolBar* bar = WindowToolbar(window);
    // ChangeBars keeps the layout caused by the new bar from counting as a resize of the content,
    // then applies the window's geometry again.
    window.ChangeBars([&] {
        if (!bar) {
            bar = gui::NewToolBar(window.host());
            bar->setObjectName(QString::fromLatin1(kBarName));
            bar->setMovable(false);
            bar->setFloatable(false);
            bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            bar->setIconSize(QSize(32, 32));
            // Captions a little smaller than the window's text and the items closer together
            // than the style's default, as a toolbar's labels are.
            QFont captions = bar->font();
            // A font sized in pixels reports a point size of -1. Its pixel size is scaled instead,
            // 13 to 11, and held at 1 or more.
            if (captions.pointSizeF() > 0) captions.setPointSizeF(captions.pointSizeF() * 0.85);
            else captions.setPixelSize(std::max(1, captions.pixelSize() * 85 / 100));
            bar->setFont(captions);
            if (QLayout* items = bar->layout()) {
                items->setSpacing(0);
                items->setContentsMargins(0, 0, 0, 0);
            }
            new ItemHolder(bar);
            window.host()->addToolBar(Qt::TopToolBarArea, bar);
        }
        // The holder's reference keeps the item alive for the click handler, which captures a bare
        // pointer.
        HolderOf(bar)->items.push_back(item);
        item->AttachTo(bar);
    });
    // Raised after ChangeBars returns, so an Open handler finds the bar complete and resizes
    // reported as usual.
    item->RaiseOpen();
}

std::vector<Ref<ToolbarMember>> ToolbarItems(const Window& window)
{
    ItemHolder* holder = HolderOf(WindowToolbar(window));
    // The caller gets a copy of the list, so items added later do not disturb a loop over it.
    return holder ? holder->items : std::vector<Ref<ToolbarMember>>{};
}

}   // namespace fw
