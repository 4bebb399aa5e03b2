/*
 * Checks that toolbar items added to a window with AddToolbarItem appear as QActions on its
 * QToolBar. Items are set up first and then added, which creates the bar when needed and runs
 * their Open handlers; the tests then read the result back from the QAction. Properties changed
 * after that must reach the same action, so several checks change an item that is already on the
 * bar. A last test asks for system icons directly, without a window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

#include <string>
#include <vector>

#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/SystemIcons.h"
#include "platform/fw/gui/ToolbarItem.h"
#include "support/GuiFixture.h"

namespace {

class ToolbarItemTest : public GuiTest {};

TEST_F(ToolbarItemTest, ItemsJoinTheWindowsBarInOrderAndOpenOnce)
{
    auto w = fw::New<EmptyWindow>(300, 200);
    // A window has no bar until it gets its first item.
    EXPECT_EQ(fw::WindowToolbar(*w), nullptr);
    std::vector<std::string> log;
    auto first = fw::New<fw::ToolbarItem>();
    first->Name = "first";
    first->Caption = "First";
    first->HelpTag = "<b>tip</b>";
    first->Open = [&] { log.push_back("open first"); };
    first->Action = [&] { log.push_back("first"); };
    auto space = fw::New<fw::StandardToolbarItem>();
    space->Name = "space";
    space->Type = fw::StandardToolbarItem::kTypeFlexibleSpace;
    auto second = fw::New<fw::ToolbarItem>();
    second->Name = "second";
    // The image is set during Open, and the icon check below shows that it still reaches the
    // action.
    second->Open = [&] {
        log.push_back("open second");
        second->SetImageFromIcon("macs", "ftrh");
    };
    fw::AddToolbarItem(*w, first);
    fw::AddToolbarItem(*w, space);
    fw::AddToolbarItem(*w, second);
    // The space has no Open handler, so three items give two entries.
    EXPECT_EQ(log, (std::vector<std::string>{"open first", "open second"}));

    std::vector<std::string> names;
    for (const auto& m : fw::ToolbarItems(*w)) names.push_back(m->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "space", "second"}));
    QToolBar* bar = fw::WindowToolbar(*w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(first->action()->text(), QStringLiteral("First"));
    // Qt shows a tip that looks like markup as rich text, so the angle brackets have to be escaped
    // to stay visible.
    EXPECT_TRUE(first->action()->toolTip().contains(QStringLiteral("&lt;b&gt;tip"))) << "a tip shows as typed";
    EXPECT_FALSE(second->action()->icon().isNull());
    EXPECT_EQ(w->Height(), 200) << "the bar does not take the content's room";

    first->Push();
    EXPECT_EQ(log.back(), "first");
    first->Enabled = false;
    // A disabled item ignores the push: the log stays at two opens and one push.
    first->Push();
    EXPECT_EQ(log.size(), 3u);

    // A picture set later shows at once.
    auto picture = fw::New<fw::Picture>(QImage(16, 16, QImage::Format_ARGB32));
    first->Image = picture;
    EXPECT_FALSE(first->action()->icon().isNull());
}

TEST_F(ToolbarItemTest, ACaptionOfSeveralWordsBreaksOntoTwoBalancedLines)
{
    auto w = fw::New<EmptyWindow>(300, 200);
    struct Case {
        std::string caption;
        QString onButton;
    };
    // The break goes where the longer line is shortest: "Alias On" and "Desktop" are 8 and 7
    // letters, against 5 and 10 after "Alias". With a single space there is no choice, however
    // uneven the lines. An ampersand is doubled because Qt takes a single one as the mark of a
    // shortcut letter.
    const Case cases[] = {
        {"Trash", QStringLiteral("Trash")},
        {"Enclosing Folder", QStringLiteral("Enclosing\nFolder")},
        {"Alias On Desktop", QStringLiteral("Alias On\nDesktop")},
        {"A Verylongword", QStringLiteral("A\nVerylongword")},
        {"Save & Go", QStringLiteral("Save\n&& Go")},
    };
    for (const Case& c : cases) {
        auto item = fw::New<fw::ToolbarItem>();
        item->Caption = c.caption;
        fw::AddToolbarItem(*w, item);
        EXPECT_EQ(item->action()->iconText(), c.onButton) << c.caption;
        EXPECT_EQ(item->action()->text(), QString::fromStdString(c.caption).replace(u'&', QStringLiteral("&&")))
            << "menus and tips keep the caption on one line";
    }
    // A caption changed later breaks the same way.
    auto item = fw::New<fw::ToolbarItem>();
    // Added without a caption, so the text below can only come from the later change.
    fw::AddToolbarItem(*w, item);
    item->Caption = std::string("Empty Trash");
    EXPECT_EQ(item->action()->iconText(), QStringLiteral("Empty\nTrash"));
}

TEST_F(ToolbarItemTest, TheSystemIconsIncludeTheFinderCodes)
{
    // None of these types may give a null picture, "zzzz" included.
    for (const char* type : {"FNDR", "ofld", "desk", "ftrh", "fold", "trsh", "zzzz"})
        EXPECT_FALSE(fw::SystemIcon("macs", type).isNull()) << type;
}

}   // namespace
