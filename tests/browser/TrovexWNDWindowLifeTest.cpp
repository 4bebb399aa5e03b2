#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "support/EventWait.h"
#include "bars/ShelfLink.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/values/Xml.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableTrovexWindows.h"

// What a browser window keeps across a restart and shows the desktop.
namespace {

// The largest size a control anchored on all four sides reaches while the window is made.
class SizeWatch : public fw::Canvas {
public:
    int32_t widest = 0, tallest = 0;

protected:
    void GeometryChanged() override
    {
        widest = std::max(widest, Width());
        tallest = std::max(tallest, Height());
    }
};

class WindowLife : public BrowserWorld {
protected:
    fw::Ref<fw::XmlNode> Element(const std::string& xml)
    {
        doc_ = fw::XmlDocument::Create();
        doc_->LoadXml(xml);
        return doc_->DocumentElement();
    }
    // The window's "TrovexWindow" element as quit writes it, read back as start-up reads it.
    fw::Ref<fw::XmlNode> Saved(const fw::Ref<TrovexWND>& w)
    {
        auto windows = std::make_shared<TransportableTrovexWindows::WindowArray>();
        windows->Append(w);
        const std::string text = TransportManager::Save(fw::New<TransportableTrovexWindows>(windows));
        doc_ = fw::XmlDocument::Create();
        doc_->LoadXml(text);
        return doc_->DocumentElement()->FirstChild()->FirstChild();
    }
    static std::vector<std::string> Links(const TrovexWND& w)
    {
        std::vector<std::string> paths;
        for (int32_t i = 1; auto link = w.FileLink(i); ++i) {
            auto item = FileCommands::ResolveAlias(link->TheFile);
            paths.push_back(item ? item->NativePath() : "<gone>");
        }
        return paths;
    }

private:
    fw::Ref<fw::XmlDocument> doc_;
};

}   // namespace

// A few hundred bytes of settings must not make a window of billions of pixels, even for a moment.
TEST_F(WindowLife, ASavedSizeIsFittedToTheScreenBeforeAnyControlIsSized)
{
    auto screen = fw::Screen(0);
    ASSERT_TRUE(screen);
    for (const char* side : {"20000", "2147483647", "1099511627776"}) {
        SCOPED_TRACE(side);
        fw::Ref<SizeWatch> watch;
        TrovexWND::SetControlsMadeHookForTesting([&watch](TrovexWND& w) {
            watch = fw::New<SizeWatch>();
            watch->Left = 0;
            watch->Top = 0;
            watch->Width = w.Width();
            watch->Height = w.Height();
            watch->LockRight = true;
            watch->LockBottom = true;
            w.AddControl(watch);
        });
        auto w = fw::New<TrovexWND>(Element(std::string("<TrovexWindow><left>0</left><top>0</top><width>") + side +
                                            "</width><height>" + side + "</height></TrovexWindow>"));
        TrovexWND::SetControlsMadeHookForTesting(nullptr);
        ASSERT_TRUE(watch);
        EXPECT_LE(w->Width(), screen->AvailableWidth());
        EXPECT_LE(w->Height(), screen->AvailableHeight());
        EXPECT_LE(watch->widest, std::max(screen->AvailableWidth(), 694));
        EXPECT_LE(watch->tallest, std::max(screen->AvailableHeight(), 543));
        w->Close();
    }
}

// The shelf's links are the user's: they come back with the window; a document without them
// (written before they were kept) gives an empty shelf, as it always did.
TEST_F(WindowLife, ShelfLinksComeBackWithTheWindow)
{
    testfs::MakeDir(temp / "A");
    testfs::MakeDir(temp / "B");
    testfs::WriteFile(temp / "notes.txt", "x");
    auto w = fw::New<TrovexWND>(true);
    for (const char* name : {"A", "notes.txt", "B"}) w->AddLink(Item(temp / name), false, -1);
    ASSERT_EQ(Links(*w), (std::vector<std::string>{temp / "A", temp / "notes.txt", temp / "B"}));
    auto node = Saved(w);
    w->Close();

    auto back = fw::New<TrovexWND>(node);
    // The saved links are looked at on a worker and come in after the window is made.
    testsupport::WaitUntil([&] { return Links(*back).size() == 3; });
    EXPECT_EQ(Links(*back), (std::vector<std::string>{temp / "A", temp / "notes.txt", temp / "B"}));
    back->Close();

    auto old = fw::New<TrovexWND>(Element("<TrovexWindow><left>10</left><Links_Size>20</Links_Size></TrovexWindow>"));
    EXPECT_TRUE(Links(*old).empty());
    EXPECT_EQ(old->LinksSize, 20);
    old->Close();
}

// The Window menu keeps the blank title; the desktop shows the folder.
TEST_F(WindowLife, TheDesktopTitleIsTheCurrentFolder)
{
    testfs::MakeDir(temp / "Projects");
    auto w = fw::New<TrovexWND>(true);
    w->Show();
    auto* host = reinterpret_cast<QWidget*>(w->Handle());
    TrovexWNDTestAccess::SetCurrFolder(*w, Item(temp / "Projects"), true, true);
    EXPECT_EQ(w->Title(), " ");
    EXPECT_EQ(host->windowTitle().toStdString(), "Projects");
    TrovexWNDTestAccess::SetCurrFolder(*w, Item(HomePath()), true, true);
    EXPECT_EQ(host->windowTitle().toStdString(), "home");
    w->Close();
}
