/*
 * Shows one item at a time in a single panel, as a picture, the head of a text or a large icon
 * with details. The static functions and the panel's key handler share one State: Show stores the
 * paths and makes the panel when there is none, and ShowCurrent fills it for the current index.
 * ShowCurrent also records the kind and text that ShownKind and ShownText hand out while the panel
 * is visible. The arrow keys come back through ShowIndex, which keeps the index within the list.
 */
#include "platform/finder/PreviewWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/finder/FileOps.h"

namespace finder {

namespace {

constexpr int kSide = 512;
constexpr size_t kTextHead = 4096;

class Panel : public QWidget {
public:
    Panel()
    {
        setWindowTitle(QStringLiteral("Quick Look"));
        auto* layout = new QVBoxLayout(this);
        view = new QLabel(this);
        // File text and names are shown as they are; by default QLabel guesses the format and
        // would render markup found in them.
        view->setTextFormat(Qt::PlainText);
        view->setAlignment(Qt::AlignCenter);
        view->setMinimumSize(kSide / 2, kSide / 2);
        view->setWordWrap(true);
        caption = new QLabel(this);
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(view, 1);
        layout->addWidget(caption);
        resize(kSide + 40, kSide + 80);
    }
    QLabel* view = nullptr;
    QLabel* caption = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// index must name an entry of paths whenever paths is not empty, since ShowCurrent uses it
// unchecked. panel turns null by itself when Qt deletes the widget, so a window closed by its
// frame leaves no dangling pointer.
struct State {
    QPointer<Panel> panel;
    std::vector<std::string> paths;
    int index = 0;
    std::string kind;
    std::string text;
};
State& S()
{
    static State s;
    return s;
}

QString Display(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Opens a regular file without following a link and without blocking on a FIFO.
int OpenRegular(const std::string& path, struct stat& st)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    // The check is made on the open descriptor, so it holds for the very file that is read later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool LooksLikeText(const std::string& head)
{
    if (head.find('\0') != std::string::npos) return false;
    QString decoded = QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size()));
    // A cut multi-byte character at the end is fine; replacement characters elsewhere are not.
    qsizetype bad = decoded.count(QChar::ReplacementCharacter);
    // A two-byte character cut after its first byte decodes to one replacement character and still
    // passes; two of them make the file not text.
    return bad <= 1;
}

void ShowCurrent()
{
    State& s = S();
    Panel* p = s.panel;
    if (!p || s.paths.empty()) return;
    const std::string& path = s.paths[static_cast<size_t>(s.index)];
    const std::string name = fw::fsys::BaseName(path);
    p->setWindowTitle(Display(name));
    p->view->clear();
    p->caption->setText(Display(name));

    struct stat st {};
    int fd = OpenRegular(path, st);
    if (fd >= 0) {
        QFile file;
        // From here the QFile closes the descriptor, whichever way this block is left.
        file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        QImageReader reader(&file);
        if (reader.canRead()) {
            QSize size = reader.size();
            // The scaled size must be set before read: 2000 x 1000 comes out as 512 x 256. When
            // the size is not known beforehand, the check after reading scales instead.
            if (size.isValid() && (size.width() > kSide || size.height() > kSide)) {
                reader.setScaledSize(size.scaled(kSide, kSide, Qt::KeepAspectRatio));
            }
            QImage image = reader.read();
            if (!image.isNull()) {
                if (image.width() > kSide || image.height() > kSide)
                    image = image.scaled(kSide, kSide, Qt::KeepAspectRatio);
                p->view->setPixmap(QPixmap::fromImage(image));
                s.kind = "image";
                s.text.clear();
                return;
            }
        }
        // The image probe may have moved the read position. An image that failed to decode also
        // gets here and is tried as text.
        file.seek(0);
        QByteArray head = file.read(static_cast<qint64>(kTextHead));
        std::string bytes(head.constData(), static_cast<size_t>(head.size()));
        if (!bytes.empty() && LooksLikeText(bytes)) {
            p->view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            p->view->setText(Display(bytes));
            s.kind = "text";
            s.text = bytes;
            return;
        }
    }
    // Everything else: a large icon with the name, size and kind.
    TreeEntry e;
    StatNoFollow(path, e);
    QMimeDatabase db;
    // Only the name's extension is asked, so nothing is read from an item that could not be
    // opened.
    QMimeType mime = e.type == EntryType::Folder ? db.mimeTypeForName(QStringLiteral("inode/directory"))
                                                 : db.mimeTypeForFile(Display(name), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull()) {
        icon =
            QApplication::style()->standardIcon(e.type == EntryType::Folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    p->view->setAlignment(Qt::AlignCenter);
    p->view->setPixmap(icon.pixmap(128, 128));
    std::string kind = e.type == EntryType::Folder ? "Folder" : mime.comment().toStdString();
    std::string size = e.type == EntryType::Folder ? "" : QLocale().formattedDataSize(e.size).toStdString();
    s.kind = "icon";
    // A folder's size is left empty, which gives a blank middle line between its name and
    // "Folder".
    s.text = name + "\n" + size + "\n" + kind;
    p->caption->setText(Display(s.text));
}

void Panel::keyPressEvent(QKeyEvent* e)
{
    State& s = S();
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Space) {
        PreviewWindow::Close();
        return;
    }
    if (e->key() == Qt::Key_Right && s.index + 1 < static_cast<int>(s.paths.size()))
        PreviewWindow::ShowIndex(s.index + 1);
    else if (e->key() == Qt::Key_Left && s.index > 0) PreviewWindow::ShowIndex(s.index - 1);
    else QWidget::keyPressEvent(e);
}

}   // namespace

void PreviewWindow::Show(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        Close();
        return;
    }
    State& s = S();
    s.paths = paths;
    s.index = 0;
    if (!s.panel) {
        s.panel = new Panel;
        s.panel->setAttribute(Qt::WA_DeleteOnClose);
    }
    ShowCurrent();
    s.panel->show();
    s.panel->raise();
}

void PreviewWindow::ShowIndex(int index)
{
    State& s = S();
    if (!s.panel || index < 0 || index >= static_cast<int>(s.paths.size())) return;
    s.index = index;
    ShowCurrent();
}

void PreviewWindow::Close()
{
    State& s = S();
    if (s.panel) s.panel->close();
    // Deletion on close waits for the event loop, so the panel outlives the key handler that may
    // have called this. Clearing the pointer now makes the next Show build a new panel instead of
    // reusing the closed one.
    s.panel = nullptr;
    s.paths.clear();
    s.kind.clear();
    s.text.clear();
}

bool PreviewWindow::IsOpen() { return S().panel && S().panel->isVisible(); }
std::string PreviewWindow::ShownKind() { return IsOpen() ? S().kind : std::string(); }
std::string PreviewWindow::ShownText() { return IsOpen() ? S().text : std::string(); }
std::vector<std::string> PreviewWindow::ShownPaths() { return IsOpen() ? S().paths : std::vector<std::string>{}; }
QWidget* PreviewWindow::Widget() { return S().panel; }

}   // namespace finder
