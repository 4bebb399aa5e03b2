#include "platform/fw/gui/DragItem.h"

#include <algorithm>

#include <QBuffer>
#include <QDataStream>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QBitmap>
#include <QPixmap>
#include <QCursor>
#include <QDropEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstring>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/gui/Window.h"

namespace fw {

namespace {
const char* kPrivatePrefix = "application/x-trovex-";
DragItem::DragRunner g_runner;
QPointer<QDrag> g_systemDrag;   // the drag this program runs now, if any
Ref<Cursor> g_sourceCursor;     // the cursor its source set
Ref<Cursor> g_shownCursor;

void SetDragCursors(QDrag& drag, const Ref<Cursor>& c)
{
    // Qt draws drag cursors from pictures only; a system shape gives back Qt's own cursor
    // for the action, which is the same kind of cursor.
    QPixmap pm = c ? c->ToQCursor().pixmap() : QPixmap();
    for (Qt::DropAction act : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) drag.setDragCursor(pm, act);
}

void ShowCursor(const Ref<Cursor>& c)
{
    g_shownCursor = c ? c : g_sourceCursor;
    if (!g_systemDrag) return;
    SetDragCursors(*g_systemDrag, g_shownCursor);
    // Qt applies drag cursors at the next motion; a repeat while the pointer rests must
    // show a new one now. The drag's own override cursor is the top one during the drag.
    if (g_shownCursor && !g_shownCursor->ToQCursor().pixmap().isNull() && QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(g_shownCursor->ToQCursor());
}

// One stream of every element's private data for a type, so each element keeps its own.
QByteArray PackPerElement(const std::vector<std::string>& values, const std::vector<bool>& present)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << static_cast<quint32>(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        s << static_cast<quint8>(present[i] ? 1 : 0);
        s << QByteArray(values[i].data(), static_cast<qsizetype>(values[i].size()));
    }
    return out;
}

bool UnpackPerElement(const QByteArray& in, std::vector<std::string>& values, std::vector<bool>& present)
{
    QDataStream s(in);
    quint32 n = 0;
    s >> n;
    if (s.status() != QDataStream::Ok || n > 100000) return false;
    for (quint32 i = 0; i < n; ++i) {
        quint8 p = 0;
        QByteArray b;
        s >> p >> b;
        if (s.status() != QDataStream::Ok) return false;
        present.push_back(p != 0);
        values.emplace_back(b.constData(), static_cast<size_t>(b.size()));
    }
    return true;
}

// file:// URLs of a uri-list to raw path bytes: percent-decoded byte for byte, so a name
// that is not valid UTF-8 arrives intact. Other schemes and remote hosts are skipped.
std::vector<std::string> LocalPathsFromUriList(const QByteArray& list)
{
    std::vector<std::string> out;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (!line.toLower().startsWith("file:")) continue;
        QByteArray rest = line.mid(5);
        if (rest.startsWith("//")) {
            rest = rest.mid(2);
            int slash = rest.indexOf('/');
            if (slash < 0) continue;
            QByteArray host = rest.left(slash);
            if (!host.isEmpty() && host != "localhost") continue;
            rest = rest.mid(slash);
        }
        if (!rest.startsWith('/')) continue;
        QByteArray path = QByteArray::fromPercentEncoding(rest);
        if (path.contains('\0')) continue;
        out.emplace_back(path.constData(), static_cast<size_t>(path.size()));
    }
    return out;
}

QByteArray UriFromPath(const std::string& path)
{
    QByteArray raw(path.data(), static_cast<qsizetype>(path.size()));
    return "file://" + raw.toPercentEncoding("/");
}

// The drag that this process started, so a drop inside the program sees exactly what was
// put in (every element with its own data), not only what the MIME forms can carry.
class InProcessMime : public QMimeData {
public:
    std::weak_ptr<DragItem> source;
};
}   // namespace

DragItem::DragItem()
{
    items_.push_back(Element{});
    BindProperties();
}

DragItem::DragItem(int32_t left, int32_t top, int32_t width, int32_t height)
{
    Element e;
    e.rect = QRect(left, top, width, height);
    items_.push_back(e);
    BindProperties();
}

DragItem::~DragItem() = default;

void DragItem::BindProperties()
{
    FolderItem.Bind(
        [this]() -> Ref<fw::FolderItem> {
            const Element& e = Cur();
            if (e.path.empty()) return nullptr;
            return fw::New<fw::FolderItem>(e.path);
        },
        [this](const Ref<fw::FolderItem>& f) { Cur().path = f ? f->NativePath() : std::string(); });
    Text.Bind([this] { return Cur().text; },
              [this](const std::string& t) {
                  Cur().text = t;
                  Cur().hasText = true;
              });
    Picture.Bind([this] { return Cur().picture; }, [this](const Ref<fw::Picture>& p) { Cur().picture = p; });
    Action.Store(kDragActionDefault);
}

DragItem::Element& DragItem::Cur() { return items_[std::min(current_, items_.size() - 1)]; }
const DragItem::Element& DragItem::Cur() const { return items_[std::min(current_, items_.size() - 1)]; }

bool DragItem::FolderItemAvailable() const { return !Cur().path.empty(); }
bool DragItem::TextAvailable() const { return Cur().hasText; }
bool DragItem::PictureAvailable() const { return static_cast<bool>(Cur().picture); }

void DragItem::PrivateMacData(const std::string& type, const std::string& data) { Cur().privateData[type] = data; }
void DragItem::MacData(const std::string& type, const std::string& data) { Cur().macData[type] = data; }

std::string DragItem::MacData(const std::string& type) const
{
    auto it = Cur().macData.find(type);
    return it == Cur().macData.end() ? PrivateMacData(type) : it->second;
}

std::string DragItem::PrivateMacData(const std::string& type) const
{
    auto it = Cur().privateData.find(type);
    return it == Cur().privateData.end() ? std::string() : it->second;
}

bool DragItem::MacDataAvailable(const std::string& type) const
{
    return Cur().macData.count(type) > 0 || Cur().privateData.count(type) > 0;
}

void DragItem::AddItem(int32_t left, int32_t top, int32_t width, int32_t height)
{
    Element e;
    e.rect = QRect(left, top, width, height);
    items_.push_back(e);
    current_ = items_.size() - 1;
}

bool DragItem::NextItem()
{
    if (current_ + 1 >= items_.size()) return false;
    ++current_;
    return true;
}

void DragItem::Reset() { current_ = 0; }

bool DragItem::SameDrag(const DragItem& other) const
{
    const auto mine = origin_.lock(), theirs = other.origin_.lock();
    return (mine ? mine.get() : this) == (theirs ? theirs.get() : &other);
}

QRect DragItem::ItemRect() const { return Cur().rect; }

QMimeData* DragItem::ToMimeData() const
{
    auto* m = new InProcessMime;
    m->source = std::const_pointer_cast<DragItem>(shared_from_this());
    QByteArray uris;
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<bool>>> priv;
    QString text;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Element& e = items_[i];
        if (!e.path.empty()) uris += UriFromPath(e.path) + "\r\n";
        if (e.hasText) text += gui::ToQ(e.text);
        // Private data stays out of the MIME forms: only this process's own drags carry it.
        for (const auto& [type, data] : e.macData) {
            auto& slot = priv[type];
            slot.first.resize(items_.size());
            slot.second.resize(items_.size(), false);
            slot.first[i] = data;
            slot.second[i] = true;
        }
        if (e.picture && i == 0) m->setImageData(e.picture->Composited());
    }
    if (!uris.isEmpty()) m->setData(QStringLiteral("text/uri-list"), uris);
    if (!text.isEmpty()) m->setText(text);
    for (auto& [type, slot] : priv) {
        slot.first.resize(items_.size());
        slot.second.resize(items_.size(), false);
        m->setData(QString::fromLatin1(kPrivatePrefix) + gui::ToQ(type).toLatin1().toHex(),
                   PackPerElement(slot.first, slot.second));
    }
    return m;
}

Ref<DragItem> DragItem::FromMimeData(const QMimeData& data)
{
    auto d = fw::New<DragItem>();
    if (auto* mine = dynamic_cast<const InProcessMime*>(&data)) {
        if (auto src = mine->source.lock()) {
            d->items_ = src->items_;
            d->sourceControl_ = src->sourceControl_;
            d->sourceWindow_ = src->sourceWindow_;
            d->origin_ = src->origin_;
            if (d->origin_.expired()) d->origin_ = src;
            d->current_ = 0;
            return d;
        }
    }
    std::vector<Element> items;
    std::vector<std::string> paths = LocalPathsFromUriList(data.data(QStringLiteral("text/uri-list")));
    for (const auto& p : paths) {
        Element e;
        e.path = p;
        items.push_back(e);
    }
    for (const QString& fmt : data.formats()) {
        if (!fmt.startsWith(QLatin1String(kPrivatePrefix))) continue;
        QByteArray type = QByteArray::fromHex(fmt.mid(static_cast<qsizetype>(strlen(kPrivatePrefix))).toLatin1());
        std::vector<std::string> values;
        std::vector<bool> present;
        if (!UnpackPerElement(data.data(fmt), values, present)) continue;
        if (items.size() < values.size()) items.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            if (present[i])
                items[i].macData[std::string(type.constData(), static_cast<size_t>(type.size()))] = values[i];
    }
    if (items.empty()) items.push_back(Element{});
    if (data.hasText()) {
        items[0].text = gui::FromQ(data.text());
        items[0].hasText = true;
    }
    if (data.hasImage()) {
        QImage img = qvariant_cast<QImage>(data.imageData());
        if (!img.isNull()) items[0].picture = fw::Picture::FromImage(img);
    }
    d->items_ = std::move(items);
    return d;
}

int32_t DragItem::Drag()
{
    Reset();
    if (g_runner) return g_runner(*this);
    // The window system's drag ends when the button that began it goes up; with no button down
    // (its release went elsewhere) that never comes, and the drag would keep every click, wheel
    // and key of the program until Esc.
    if (!System::MouseDown()) return kDragActionDefault;
    QWidget* src = sourceControl_ ? sourceControl_->widget() : (sourceWindow_ ? sourceWindow_->content() : nullptr);
    if (!src) return kDragActionDefault;
    auto* qd = new QDrag(src);
    qd->setMimeData(ToMimeData());
    // A picture of the outlines, relative to the first element.
    QRect all;
    for (const auto& e : items_) all = all.united(e.rect);
    if (!all.isEmpty() && all.width() < 4000 && all.height() < 4000) {
        QPixmap pm(all.size());
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            p.setPen(QColor(0, 0, 0, 160));
            for (const auto& e : items_) p.drawRect(e.rect.translated(-all.topLeft()).adjusted(0, 0, -1, -1));
        }
        qd->setPixmap(pm);
        // Qt shows the picture in a window of its own. On an X server without a compositing
        // manager that window cannot be see-through: Qt fills it white and the shape it gives it
        // does not hold, so the outlines would show as an empty white box over whatever the
        // drag rests on. Once the drag's loop runs, the window is cut to the outlines' pixels.
        QTimer::singleShot(0, qd, [mask = QRegion(pm.mask())] {
            for (QWindow* shown : QGuiApplication::topLevelWindows())
                if (shown->isVisible() && shown->inherits("QShapedPixmapWindow")) shown->setMask(mask);
        });
        QPoint origin = src->mapTo(src->window(), QPoint(0, 0));
        if (sourceControl_ && sourceControl_->Window()) origin = QPoint(sourceControl_->Left(), sourceControl_->Top());
        qd->setHotSpot(QCursor::pos() - src->mapToGlobal(QPoint(0, 0)) + origin - all.topLeft());
    }
    g_sourceCursor = MouseCursor.Stored();
    g_shownCursor = g_sourceCursor;
    SetDragCursors(*qd, g_sourceCursor);
    g_systemDrag = qd;
    struct Over {
        DragItem& drag;
        ~Over()
        {
            g_systemDrag = nullptr;
            g_sourceCursor = nullptr;
            g_shownCursor = nullptr;
            drag.Reset();
        }
    } over{*this};
    Qt::DropAction a = qd->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    switch (a) {
    case Qt::CopyAction:
        return kDragActionCopy;
    case Qt::MoveAction:
        return kDragActionMove;
    case Qt::LinkAction:
        return kDragActionLink;
    default:
        return kDragActionDefault;
    }
}

DragItem::DragRunner DragItem::SetDragRunnerForTesting(DragRunner runner)
{
    DragRunner old = std::move(g_runner);
    g_runner = std::move(runner);
    return old;
}

// ---- drag over a target ----

int32_t DragActionFromQt(int qtDropAction)
{
    switch (static_cast<Qt::DropAction>(qtDropAction)) {
    case Qt::MoveAction:
        return kDragActionMove;
    case Qt::LinkAction:
        return kDragActionLink;
    case Qt::CopyAction:
        return kDragActionCopy;
    default:
        return kDragActionDefault;
    }
}

int32_t DropActionForKeys(bool ctrl, bool shift)
{
    if (ctrl) return shift ? kDragActionLink : kDragActionCopy;
    return kDragActionMove;
}

int32_t DropActionOfKeys()
{
    const bool ctrl = Keyboard::CommandKey() || Keyboard::AsyncCommandKey();
    const bool shift = Keyboard::ShiftKey() || Keyboard::AsyncShiftKey();
    return DropActionForKeys(ctrl, shift);
}

int32_t AcceptDropActionOfKeys(QDropEvent& event)
{
    const Qt::KeyboardModifiers keys = event.modifiers();
    const int32_t wanted = DropActionForKeys((keys & Qt::ControlModifier) || Keyboard::AsyncCommandKey(),
                                             (keys & Qt::ShiftModifier) || Keyboard::AsyncShiftKey());
    const Qt::DropAction qt = wanted == kDragActionCopy   ? Qt::CopyAction
                              : wanted == kDragActionLink ? Qt::LinkAction
                                                          : Qt::MoveAction;
    if (event.possibleActions() & qt) {
        event.setDropAction(qt);
        event.accept();
        return wanted;
    }
    event.acceptProposedAction();
    return DragActionFromQt(event.proposedAction());
}

DragOverTracker::DragOverTracker(RaiseOver raise) : raise_(std::move(raise)), timer_(std::make_unique<QTimer>())
{
    timer_->setInterval(kDragOverRepeatMs);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { Raise(); });
}

DragOverTracker::~DragOverTracker() = default;

bool DragOverTracker::Moved(int32_t x, int32_t y, const Ref<DragItem>& drag)
{
    drag_ = drag;
    x_ = x;
    y_ = y;
    timer_->start();
    if (raising_) return false;   // the running handler yielded; the next repeat brings the point
    return Raise();
}

bool DragOverTracker::Raise()
{
    if (!drag_) {
        timer_->stop();
        return false;
    }
    // A handler that yields to the event loop (a spring-loaded folder being listed) must not
    // be entered again by the repeat.
    if (raising_) return false;
    raising_ = true;
    Ref<DragItem> keep = drag_;
    bool refused = raise_(x_, y_, keep);
    raising_ = false;
    if (drag_) ShowCursor(drag_->MouseCursor.Stored());
    return refused;
}

void DragOverTracker::Ended()
{
    timer_->stop();
    if (drag_) ShowCursor(nullptr);
    drag_.reset();
}

Ref<Cursor> DragCursorShown() { return g_shownCursor; }

}   // namespace fw
