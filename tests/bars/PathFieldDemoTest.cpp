/*
 * Builds a window with a path field and three shelf links, opens the completion list by typing,
 * and saves a picture of both windows for a person to look at. The folders are made first, then
 * the links, and one linked folder is removed before the listing starts, so it counts for the
 * links but not for the rows. Checks on row counts, a caption and drawn pixels go with the
 * picture.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <string>
#include <vector>

#include "bars/AutoCompleteWindow.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

using fw::Ref;
using testfs::TempDir;

namespace {

// The path field with its completion list open, above a shelf of links, for a person to
// look at.
class DemoWindow : public fw::Window {
public:
    // PathField stays null until CreateControls has run, so the tests may use it only once
    // construction is over.
    DemoWindow()
    {
        CarbonModule::SetAquaVar();
        Construct();
    }
    Ref<cPathField> PathField;
    std::vector<Ref<NavLink>> FileLink;

    // Links stand 130 apart and are 126 wide, leaving a gap of 4: the third starts at 10 + 2 * 130
    // = 270, where the pixel check looks for it.
    void AddLink(const Ref<fw::FolderItem>& target)
    {
        auto link = fw::New<NavLink>();
        link->Left = 10 + static_cast<int32_t>(FileLink.size()) * 130;
        link->Top = 270;
        link->Width = 126;
        link->Height = 20;
        AddControl(link);
        link->TheFile = FileCommands::CreateAliasRecord(target);
        link->Setup();
        FileLink.push_back(link);
    }

protected:
    void Layout() override
    {
        Width = 540;
        Height = 300;
        Left = 30;
        Top = 40;
    }
    void CreateControls() override
    {
        PathField = fw::New<cPathField>();
        PathField->Left = 10;
        PathField->Top = 8;
        PathField->Width = 360;
        PathField->Height = 22;
        AddControl(PathField);
    }
};

}  // namespace

TEST(PathFieldDemo, CompletionListUnderTheFieldAndShelfLinks)
{
    MGlobals::ShowInvisibles = false;
    TempDir t;
    for (const char* d : {"Applications", "Archive & Old", "Documents", "Downloads", ".config", "Music",
                          "Pictures", "\xff" "raw name", "Projects"})
        t.Dir(d);
    t.File("notes.txt");
    t.Dir("A folder with a name far too long for a link");
    t.Dir("Gone soon");

    auto win = fw::New<DemoWindow>();
    win->AddLink(t.Item("Documents"));
    win->AddLink(t.Item("A folder with a name far too long for a link"));
    win->AddLink(t.Item("Gone soon"));
    // The folder goes after its link was made, so the second Setup meets a record whose target no
    // longer exists.
    ASSERT_EQ(::rmdir((t / "Gone soon").c_str()), 0);
    win->FileLink[2]->Setup();
    for (auto& l : win->FileLink) l->Render();

    win->PathField->SetFocus();
    win->PathField->Text = t.path();
    fw::test::KeyPress(*win, "/");
    fw::test::KeyPress(*win, "D");
    // Unlike a wait that accepts a closed list, this one needs the window open, as the lines below
    // use it at once.
    ASSERT_TRUE(testsupport::WaitUntil([] {
        auto w = WNDAutoComplete::OpenInstance();
        return w && !w->LstDirChildren()->Reading();
    }));
    auto list = WNDAutoComplete::OpenInstance();
    ASSERT_EQ(list->LstDirChildren()->ListCount(), 2) << "Documents and Downloads";
    fw::test::KeyPress(*win, std::string(1, fw::Keys::Backspace));   // all of them again
    // Nine names were made in the loop; without ".config" and with the long one that is again
    // nine. "Gone soon" is already removed and "notes.txt" is no folder.
    ASSERT_EQ(list->LstDirChildren()->ListCount(), 9);
    list->LstDirChildren()->ListIndex = 2;

    // The completion window is a window of its own: drawn onto the shot where it stands.
    QImage shot = fw::test::Render(*win);
    const QImage popup = fw::test::Render(*list);
    {
        // The block ends the painter before the picture is saved and its pixels are read.
        QPainter p(&shot);
        // The shot may be taller than the window's Height; the difference is added so that the
        // list lands at its place below that extra strip.
        p.drawImage(list->Left() - win->Left(), list->Top() - win->Top() + (shot.height() - win->Height()), popup);
    }
    const std::string path = QCoreApplication::applicationDirPath().toStdString() + "/../pathfield_demo.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(path)));
    EXPECT_EQ(win->FileLink[2]->Caption, "Gone soon");
    // The link whose folder went keeps its caption on screen.
    const int32_t top = shot.height() - win->Height();
    // One pixel darker than gray 110 is enough. The scan leaves out the link's first 24 columns,
    // so that only what is drawn to their right counts.
    bool ink = false;
    for (int x = 270 + 24; x < 270 + 126; ++x)
        for (int y = top + 270; y < top + 290; ++y) ink |= qGray(shot.pixel(x, y)) < 110;
    EXPECT_TRUE(ink);
    win->Close();
}
