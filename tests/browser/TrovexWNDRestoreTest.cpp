#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QRect>
#include <QWidget>

#include "Access.h"
#include "BrowserWorld.h"
#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "bars/PathField.h"
#include "bars/Tabs.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/values/Base64.h"
#include "platform/fw/values/Xml.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableTrovexWindows.h"
#include "support/FakeScreen.h"
#include "support/StatWatch.h"
#include "tools/stacks/StacksDRW.h"

namespace {

// A window saved as quit saves it and made again from that text, as start-up makes it.
class Restore : public BrowserWorld {
protected:
    fw::Ref<TrovexWND> SavedAndBack(const fw::Ref<TrovexWND>& w)
    {
        auto windows = std::make_shared<TransportableTrovexWindows::WindowArray>();
        windows->Append(w);
        const std::string text = TransportManager::Save(fw::New<TransportableTrovexWindows>(windows));
        w->Close();
        doc_ = fw::XmlDocument::Create();
        doc_->LoadXml(text);
        auto set = doc_->DocumentElement()->FirstChild();
        EXPECT_EQ(set->Name(), "TrovexSet");
        return fw::New<TrovexWND>(set->FirstChild());
    }

private:
    fw::Ref<fw::XmlDocument> doc_;
};

}   // namespace

// The longest name a folder can have comes back as the window's folder and tab, whatever
// its bytes.
TEST_F(Restore, AFolderWithA255ByteNameComesBack)
{
    std::string accented;
    for (int i = 0; i < 127; ++i) accented += "\xC3\xA9";
    const std::string names[] = {std::string(255, 'n'), accented + "x", std::string(254, 'b') + "\xFF"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 8));
        ASSERT_EQ(name.size(), 255u);
        testfs::MakeDir(temp / name);
        auto w = fw::New<TrovexWND>(true);
        w->TabBar()->RemoveAllTabs();
        w->CreateNewTab(Item(HomePath()), false);
        w->CreateNewTab(Item(temp / name), true);
        ASSERT_EQ(Shown(*w), temp / name);
        auto back = SavedAndBack(w);
        EXPECT_EQ(Shown(*back), temp / name);
        EXPECT_EQ(back->PathField()->Text(), temp / name);
        ASSERT_EQ(back->TabBar()->TabCount(), 2);
        EXPECT_EQ(back->TabBar()->ActiveTab()->GetFile()->NativePath(), temp / name);
        back->Close();
    }
}

// A window shown as high as its bars allow comes back where it was, shown or not yet shown,
// and so do windows a little lower.
TEST_F(Restore, BoundsOfAWindowAtTheTopOfTheScreenSurvive)
{
    auto screen = fw::Screen(0);
    ASSERT_TRUE(screen);
    for (int32_t below : {0, 1, 7, 40}) {
        SCOPED_TRACE(below);
        auto w = fw::New<TrovexWND>(true);
        w->Left = screen->AvailableLeft() + 30;
        w->Top = screen->AvailableTop() + below;
        w->Width = 640;
        w->Height = 420;
        w->Show();
        QCoreApplication::processEvents();
        const int32_t left = w->Left(), top = w->Top(), width = w->Width(), height = w->Height();
        ASSERT_GE(top, screen->AvailableTop() + below);
        auto back = SavedAndBack(w);
        EXPECT_EQ(back->Top(), top) << "before it is shown";
        back->Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(back->Left(), left);
        EXPECT_EQ(back->Top(), top);
        EXPECT_EQ(back->Width(), width);
        EXPECT_EQ(back->Height(), height);
        back->Close();
    }
}

namespace {

// The size each top-level widget had when it was first shown.
class FirstShowSizes : public QObject {
public:
    FirstShowSizes() { qApp->installEventFilter(this); }
    ~FirstShowSizes() override { qApp->removeEventFilter(this); }
    std::map<QObject*, QSize> sizes;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            sizes.emplace(o, static_cast<QWidget*>(o)->size());
        return false;
    }
};

}   // namespace

// A restored window comes on screen once it is whole: the first time it shows, it already
// has its saved size (and so is painted once, at that size).
TEST_F(Restore, ARestoredWindowFirstShowsAtItsSavedSize)
{
    auto w = fw::New<TrovexWND>(true);
    w->Width = 612;
    w->Height = 377;
    w->Show();
    QCoreApplication::processEvents();
    FirstShowSizes shows;
    auto back = SavedAndBack(w);
    back->Show();
    QCoreApplication::processEvents();
    QObject* const host = back->host();
    ASSERT_TRUE(shows.sizes.count(host)) << "the restored window was shown";
    EXPECT_EQ(shows.sizes[host], back->host()->size());
    EXPECT_EQ(back->Width(), 612);
    EXPECT_EQ(back->Height(), 377);
    back->Close();
}

// Quitting with the banks drawer open on a screen of 1280 by 800 and starting again, five times
// over, brings the window back each time with the bounds it had without the drawer, whether the
// drawer found room below the window or took it from the window.
TEST_F(Restore, QuitsWithTheBanksOpenKeepTheWindowsBounds)
{
    const QRect area(0, 28, 1280, 772);
    test::FakeScreen screen(QRect(0, 0, 1280, 800), area);
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    host.openers().stacksDrawer = [](fw::Window& window, bool show) { StacksDRW::ShowFor(window, show); };
    auto bounds = [](const fw::Window& w) { return QRect(w.Left(), w.Top(), w.Width(), w.Height()); };
    for (const QRect& shown : {QRect(40, 130, 900, 640), QRect(60, 150, 700, 400)}) {
        SCOPED_TRACE(shown.height());
        auto w = fw::New<TrovexWND>(false);
        w->Left = shown.x();
        w->Top = shown.y();
        w->Width = shown.width();
        w->Height = shown.height();
        w->Show();
        QCoreApplication::processEvents();
        const QRect before = bounds(*w);
        ASSERT_TRUE(area.contains(w->host()->frameGeometry()));
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE(run);
            w->RunMenuHandler("ViewShowFolderBanks", -1);
            QCoreApplication::processEvents();
            ASSERT_TRUE(StacksDRW::Open());
            ASSERT_EQ(StacksDRW::Open()->DrawerParent(), w.get());
            EXPECT_TRUE(area.contains(w->host()->frameGeometry()));
            w = SavedAndBack(w);
            w->Show();
            QCoreApplication::processEvents();
            EXPECT_EQ(bounds(*w), before);
        }
        w->Close();
    }
}

// A window saved while the shelf links it was restored with are still being looked for keeps
// every link: one that comes in while the save waits for a button's disk, which does not answer,
// is saved too, after the buttons it found.
TEST_F(Restore, ALinkThatComesInWhileTheSaveWaitsIsKept)
{
    const std::string held = temp / "held", later = temp / "later";
    testfs::MakeDir(held);
    testfs::MakeDir(later);
    auto w = fw::New<TrovexWND>(true);
    // `held` is read here, before its disk stops answering; `later` is looked for on a worker and
    // comes in at the next turn of the event loop, the save's wait.
    w->ShelveItem(Item(held), -1);
    TrovexWNDShelfTestAccess::ShelveSavedLinks(*w, {FileCommands::CreateAliasRecord(Item(later))});
    fw::Ref<fw::XmlElement> saved;
    {
        testsupport::StatWatch watch(held);
        saved = w->AsXMLElement();
    }
    std::string links;
    for (int32_t i = 0; i < saved->ChildCount(); ++i) {
        const auto list = saved->Child(i);
        if (list->Name() != "Links") continue;
        for (int32_t k = 0; k < list->ChildCount(); ++k) {
            pluginkit::MacAliasMBS record;
            const auto text = list->Child(k)->FirstChild();
            links += std::string(links.empty() ? "" : " ") +
                     (text && record.SetRecord(fw::DecodeBase64(text->Value())) ? record.RecordedPath() : "?");
        }
    }
    EXPECT_EQ(links, held + " " + later);
    w->Close();
}
