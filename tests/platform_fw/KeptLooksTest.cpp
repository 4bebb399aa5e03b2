#include "support/GuiFixture.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/gui/KeptLooks.h"

using namespace fw;

namespace {

class KeptLooksTest : public GuiTest {};

// The widget as it shows, its background included.
QImage Shown(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Where two images of a size differ by more than rounding, as "x,y", or "" when they agree.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1)
                return std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

}   // namespace

// One bar goes through the states in turn: a look kept for one state must never show for
// another. Each is compared with what the style draws on a bar of Qt's own.
TEST_F(KeptLooksTest, AScrollBarShowsWhatTheStyleDrawsForEachState)
{
    EmptyWindow w(400, 400);
    auto bar = Put<ScrollBar>(w, 380, 0, 16, 300);
    auto* plain = new QScrollBar(Qt::Vertical, w.content());
    struct Step {
        const char* name;
        int width, height, maximum, value, page;
        bool enabled;
    } steps[] = {
        {"at the top", 16, 300, 100, 0, 10, true},
        {"further down", 16, 300, 100, 40, 10, true},
        {"at the end", 16, 300, 100, 100, 10, true},
        {"a larger page", 16, 300, 10, 4, 5, true},
        {"disabled", 16, 300, 10, 4, 5, false},
        {"lying across", 300, 16, 100, 30, 10, true},
        {"across and taller", 300, 20, 100, 30, 10, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        bar->Width = s.width;
        bar->Height = s.height;
        bar->Maximum = s.maximum;
        bar->PageStep = s.page;
        bar->Value = s.value;
        bar->Enabled = s.enabled;
        plain->setOrientation(s.height > s.width ? Qt::Vertical : Qt::Horizontal);
        plain->resize(s.width, s.height);
        plain->setRange(0, s.maximum);
        plain->setPageStep(s.page);
        plain->setValue(s.value);
        plain->setEnabled(s.enabled);
        ASSERT_EQ(bar->widget()->size(), plain->size());
        EXPECT_EQ(FirstDifference(Shown(*bar->widget()), Shown(*plain)), "");
    }
}

// A main window's tool bar draws its background as a tool bar of Qt's own does, before and
// after the window grows.
TEST_F(KeptLooksTest, AToolBarShowsWhatTheStyleDraws)
{
    for (const int width : {400, 600, 400}) {
        SCOPED_TRACE(width);
        QMainWindow kept, plain;
        QToolBar* ours = gui::NewToolBar(&kept);
        auto* theirs = new QToolBar(&plain);
        for (QToolBar* bar : {ours, theirs}) {
            bar->setMovable(false);
            bar->setFloatable(false);
            bar->addAction("Back");
            bar->addAction("Forward");
        }
        kept.addToolBar(ours);
        plain.addToolBar(theirs);
        for (QMainWindow* m : {&kept, &plain}) {
            m->resize(width, 200);
            m->show();
        }
        ASSERT_EQ(ours->size(), theirs->size());
        EXPECT_EQ(FirstDifference(Shown(*ours), Shown(*theirs)), "");
    }
}

// Every bar's overflow button shows the icon the style makes for its direction and orientation,
// made once and shared by the bars after the first.
TEST_F(KeptLooksTest, TheBarsOverflowButtonsShareOneIconTheStyleMade)
{
    gui::InstallWindowsStyle();
    const auto* installed = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(installed->baseStyle()->name()));
    ASSERT_TRUE(plain);
    struct Case {
        const char* name;
        bool menuBar;
        Qt::Orientation orientation;
        Qt::LayoutDirection direction;
        QStyle::StandardPixmap which;
    } cases[] = {
        {"menu bar", true, Qt::Horizontal, Qt::LeftToRight, QStyle::SP_ToolBarHorizontalExtensionButton},
        {"tool bar", false, Qt::Horizontal, Qt::LeftToRight, QStyle::SP_ToolBarHorizontalExtensionButton},
        {"tool bar right to left", false, Qt::Horizontal, Qt::RightToLeft, QStyle::SP_ToolBarHorizontalExtensionButton},
        {"standing tool bar", false, Qt::Vertical, Qt::LeftToRight, QStyle::SP_ToolBarVerticalExtensionButton},
    };
    std::vector<qint64> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMainWindow windows[2];
        QIcon icons[2];
        for (int i = 0; i < 2; ++i) {
            windows[i].setLayoutDirection(c.direction);
            QWidget* bar = nullptr;
            if (c.menuBar) bar = windows[i].menuBar();
            else {
                QToolBar* tools = gui::NewToolBar(&windows[i]);
                tools->setOrientation(c.orientation);
                bar = tools;
            }
            const auto* button =
                bar->findChild<QToolButton*>(c.menuBar ? "qt_menubar_ext_button" : "qt_toolbar_ext_button");
            ASSERT_NE(button, nullptr);
            icons[i] = button->icon();
        }
        EXPECT_EQ(icons[0].cacheKey(), icons[1].cacheKey());
        QStyleOption option;
        option.direction = c.direction;
        const QIcon own = plain->standardIcon(c.which, &option);
        EXPECT_EQ(icons[0].pixmap(16).toImage(), own.pixmap(16).toImage());
        keys.push_back(icons[0].cacheKey());
    }
    // The kinds keep icons of their own.
    EXPECT_NE(keys[1], keys[2]);
    EXPECT_NE(keys[1], keys[3]);
    gui::InstallWindowsStyle();
}

// A main window's bars and content take their places at once, with no animation made for the
// placing; other widgets keep the style's animations.
TEST_F(KeptLooksTest, AMainWindowPlacesItsBarsAndContentWithoutAnimations)
{
    {
        QMainWindow window;
        QToolBar* bar = gui::NewToolBar(&window);
        bar->setMovable(false);
        bar->addAction("Back");
        window.addToolBar(bar);
        auto* content = new QWidget;
        window.setCentralWidget(content);
        window.show();
        for (const QSize size : {QSize(400, 300), QSize(600, 200), QSize(500, 250)}) {
            SCOPED_TRACE(size.width());
            window.resize(size);
            window.layout()->setGeometry(QRect(QPoint(0, 0), size));
            EXPECT_EQ(bar->width(), size.width());
            EXPECT_EQ(content->width(), size.width());
            EXPECT_EQ(content->y(), bar->height());
            EXPECT_TRUE(bar->findChildren<QPropertyAnimation*>().isEmpty());
            EXPECT_TRUE(content->findChildren<QPropertyAnimation*>().isEmpty());
        }
        QWidget alone;
        EXPECT_GT(alone.style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, &alone), 0);
    }
}
