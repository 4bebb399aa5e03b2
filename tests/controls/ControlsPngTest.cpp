/*
 * Lays out the shared controls in one window, brings its three search boxes into different states
 * and saves the window as a PNG for a person to look at. DemoWindow builds the controls and keeps
 * those the test needs in member arrays. The test then works the fields by focus and typing, waits
 * until the icon buttons have drawn their folders, and only after that renders. The order matters:
 * the folders must exist before the window is built, and the last focus change decides which box
 * is being edited.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <string>

#include "ControlsFixture.h"
#include "controls/AddRemoveButtons.h"
#include "controls/AddRemoveExtension.h"
#include "controls/CIconButton.h"
#include "controls/EnhancedCheckbox.h"
#include "controls/LinkText.h"
#include "controls/NotifyingEditField.h"
#include "controls/PrefBackground.h"
#include "controls/PrefButton.h"
#include "controls/SearchFieldCanvas.h"
#include "controls/SelectColorBevel.h"
#include "fs/FileCommands.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/files/Bundle.h"
#include "support/FileFixture.h"
#include "support/LooksIn.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;

namespace {

// The shared controls side by side: the search box idle, editing and holding a search, the
// preferences header, the add and remove buttons, an image button, colour wells, icon
// buttons with and without caption, a link and a check box. The project pictures are the
// controls' own stand-ins.
class DemoWindow : public Window {
public:
    // folder_ is set in the initializer list because CreateControls reads it, and Construct() is
    // called in the body so that the overrides below are in force by then.
    explicit DemoWindow(std::string folder) : folder_(std::move(folder)) { Construct(); }
    Ref<SearchFieldCanvas> box[3];
    Ref<NotifyingEditField> field[3];
    Ref<CIconButton> icon[3];
    Ref<AddRemoveButtons> addRemove;
    Ref<PrefButton> prefs[3];

protected:
    void Layout() override
    {
        Title = "Shared controls";
        Width = 520;
        Height = 300;
    }
    void CreateControls() override
    {
        const char* states[] = {"idle", "editing", "holding a search"};
        for (int i = 0; i < 3; ++i) {
            auto label = Put<StaticText>(*this, 12, 14 + 32 * i, 110, 18);
            label->Text = states[i];
            box[i] = Put<SearchFieldCanvas>(*this, 130, 12 + 32 * i, 220, 22);
            box[i]->AcceptFocus = false;
            // The handler is stored in the box itself, so it captures a bare pointer; a counted
            // Ref there would make the box hold itself alive.
            box[i]->Open = [b = box[i].get()] {
                b->AddListItem("Search");
                b->ListItemEnabled(0, false);
                for (const char* scope : {"Local Disks", "Home", "Selection", "Everywhere"}) {
                    b->AddListItem(scope);
                    b->ListItemIndent(b->ListCount() - 1, 1);
                }
                // Row 0 is the disabled heading "Search", so row 1, "Local Disks", is the first
                // scope that can be chosen. The idle field shows it at the end of the test.
                b->ListIndex(1);
            };
            // The field lies inside its box: for i = 0 it spans 15 to 31 vertically, within the
            // box's 12 to 34, and is handed the box as its last argument.
            field[i] = Put<NotifyingEditField>(*this, 156, 15 + 32 * i, 176, 16, box[i].get());
            field[i]->Border = false;
        }
        auto strip = Put<PrefBackground>(*this, 0, 110, 520, 70);
        const char* pictures[] = {"Options.png", "Look.png", "trovex_views.png"};
        const char* captions[] = {"Application", "Appearance", "Views"};
        for (int i = 0; i < 3; ++i) {
            prefs[i] = Put<PrefButton>(*this, 1 + 90 * i, 110, 90, 70);
            prefs[i]->caption = captions[i];
            prefs[i]->Open = [p = prefs[i].get(), file = std::string(pictures[i])] {
                p->pictNormal = OpenPictureFile(BundleResourcesPath() + "/" + file);
                // Without the picture file the button gets a grey square, so the demo does not
                // depend on the resources being there.
                if (!p->pictNormal) p->pictNormal = controlstest::Solid(32, 32, 0x808080);
            };
        }
        prefs[1]->selected = true;

        addRemove = Put<AddRemoveButtons>(*this, 12, 200, 45, 20);
        auto edit = Put<AddRemoveExtension>(*this, 64, 200, 23, 20);
        edit->Open = [e = edit.get()] {
            e->ImageEnabled = ProjectPictures::PicAdd();
            e->ImageDisabled = ProjectPictures::PicAddDisabled();
            e->ImagePressed = ProjectPictures::PicAddPressed();
        };
        const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x3875D7, 0xE0A030};
        for (int i = 0; i < 4; ++i) {
            auto well = Put<SelectColorBevel>(*this, 100 + 46 * i, 196, 40, 28);
            well->Open = [wl = well.get(), c = colours[i]] { wl->SetColor(Color::FromValue(c)); };
        }
        auto folderIcon = icon[0] = Put<CIconButton>(*this, 300, 192, 32, 32);
        folderIcon->TheFile = FileCommands::CreateAliasRecord(OpenFolder(folder_));
        auto link = icon[1] = Put<CIconButton>(*this, 340, 196, 170, 20);
        link->TheFile = FileCommands::CreateAliasRecord(OpenFolder(folder_ + "/Quarterly Reports"));
        link->Caption = "Quarterly Reports";
        // Shares the target of the link above but has only 110 pixels for a longer caption, which
        // puts the shortened drawing into the picture.
        auto longLink = icon[2] = Put<CIconButton>(*this, 340, 220, 110, 20);
        longLink->TheFile = link->TheFile;
        longLink->Caption = "A shelf link whose name is far too long";

        auto web = Put<LinkText>(*this, 12, 250, 160, 18);
        web->Text = "Technical support";
        auto box2 = Put<EnhancedCheckbox>(*this, 200, 250, 200, 20);
        box2->Caption = "Show name extension";
        box2->SetValueNoAction(true);
    }

private:
    static Ref<FolderItem> OpenFolder(const std::string& path) { return New<FolderItem>(path); }
    std::string folder_;
};

class ControlsPngTest : public ControlsTest {};

}   // namespace

TEST_F(ControlsPngTest, DemoWindowOfTheSharedControls)
{
    testfs::TempDir dir;
    // Must exist before the window is made, since CreateControls takes an alias record of it.
    dir.Dir("Quarterly Reports");
    auto w = New<DemoWindow>(dir.path());
    w->field[1]->SetFocus();
    w->field[1]->Text = "invoice";
    w->field[2]->SetFocus();
    w->field[2]->Text = "budget 2026";
    // Going back to field 1 takes the focus from field 2, which leaves box 0 idle, box 1 being
    // edited and box 2 holding its search unfocused.
    w->field[1]->SetFocus();
    for (auto& b : w->box) b->UpdateNow();
    // The icon buttons draw their folders once a worker has looked at them.
    for (auto& i : w->icon) ASSERT_TRUE(testsupport::PaintedWithLooks(*w, *i));

    const std::string path = test::BuildFolderPNG("controls-demo");
    ASSERT_TRUE(test::SavePNG(*w, path)) << path;
    QImage img = test::Render(*w);
    ASSERT_FALSE(img.isNull());
    // The three states as the boxes report them.
    EXPECT_FALSE(w->box[0]->HoldsSearch());
    EXPECT_TRUE(w->box[1]->HoldsSearch());
    EXPECT_TRUE(w->box[2]->HoldsSearch());
    // The idle field does have a text, the name of its scope, yet box 0 reports no search: a scope
    // name does not count as one.
    EXPECT_EQ(w->field[0]->Text(), "Local Disks");
    EXPECT_EQ(w->box[2]->SearchData(), "budget 2026");
}
