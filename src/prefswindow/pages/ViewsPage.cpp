// Page 3, Views: the details view's columns, the thumbnail size limit, the icon sizes of new
// browser windows and their default view mode.

#include <string>

#include "fs/FileCommands.h"
#include "prefs/PreferenceKeys.h"
#include "controls/Kit.h"
#include "prefswindow/PrefsWND.h"
#include "strings/Localization.h"

namespace {

// An icon size slider's position (0 to 28) as pixels, 16 to 128 in steps of 4.
std::string IconSizeText(int32_t position) { return std::to_string(position * 4 + 16); }

// 100 times 1024, so each slider position adds 100K: position 1 gives 102400, which agrees with
// the "100K" the label starts with, and the top position 102 gives 10444800. As a double it also
// makes the product in SLDPicSize_ValueChanged a double.
constexpr double kThumbnailUnit = 102400.0;

}   // namespace

// Appends the page's controls to out and leaves entries already there in place. The handlers bound
// here hold only the window's this pointer, so they must not run after the window is gone. They
// reach their controls through accessors such as l1() and FileSizeLbl(), which carry the same
// names as the strings given here, so a control has to be renamed in both places.
void PrefsWND::MakeViewsPage(std::vector<fw::Ref<fw::RectControl>>& out)
{
    // The page's controls write in the font's own size.
    const kit::Style p{.size = 0, .page = kViewsPage};
    out.push_back(kit::Label("s8", {.left = 27, .top = 90, .width = 140, .height = 20, .tab = 49},
                             Localization::kPrefsShowColumns(), p));

    // The rows below are filled by position, and tab comes before top with the same type, so
    // swapped numbers would still compile: {"l1", 50, 113} means tab 50 and top 113.
    struct Column {
        const char* name;
        int32_t tab, top;
        std::string caption;
        // A member pointer lets one loop give each box a different handler.
        void (PrefsWND::*open)();
    };
    // The boxes stand 22 apart from top to bottom, but their tab numbers follow another order: l4,
    // the lowest box, has 51, between l1 with 50 and l2 with 52.
    const Column columns[] = {{"l1", 50, 113, Localization::kDateCreated(), &PrefsWND::l1_Open},
                              {"l2", 52, 135, Localization::kDateModified(), &PrefsWND::l2_Open},
                              {"l3", 53, 157, Localization::kSize(), &PrefsWND::l3_Open},
                              {"l4", 51, 179, Localization::kKind(), &PrefsWND::l4_Open}};
    for (const Column& c : columns) {
        auto box = kit::Box(c.name, {.left = 52, .top = c.top, .width = 140, .height = 18, .tab = c.tab}, c.caption, p);
        // The member pointer is copied into the closure because c refers to the local array, which
        // is gone by the time a later Open runs.
        box->Open = [this, open = c.open] { (this->*open)(); };
        out.push_back(box);
    }

    out.push_back(kit::Label("StaticText9", {.left = 27, .top = 220, .width = 194, .height = 20, .tab = 54},
                             Localization::kPrefsThumbnailViewBehavior(), p));
    auto onlyPictures = kit::Label("lblMaxPicSize", {.left = 52, .top = 240, .width = 225, .height = 20, .tab = 29},
                                   Localization::kPrefsOnlyShowPictures(), p);
    onlyPictures->TextFont = std::string("smallSystem");
    out.push_back(onlyPictures);
    out.push_back(
        kit::Label("txtMaxPicSize", {.left = 261, .top = 264, .width = 54, .height = 16, .tab = 31}, "100K", p));

    // Each slider's handler is bound after its layout value, before the label it writes exists.
    auto picSize = kit::Slider("SLDPicSize", {.left = 52, .top = 265, .width = 197, .height = 16, .tab = 30},
                               {.minimum = 1, .maximum = 102, .pageStep = 20, .page = p.page});
    // Bound once kit::Slider has returned, so a value set while the slider is being made does not
    // reach this handler. That is why the label carries a starting text of its own.
    picSize->ValueChanged = [this] { SLDPicSize_ValueChanged(); };
    out.push_back(picSize);

    out.push_back(kit::Label("StaticText3", {.left = 27, .top = 309, .width = 100, .height = 20, .tab = 34},
                             Localization::kDefaultSettings(), p));
    // "16" is what IconSizeText gives for position 0. Right alignment keeps the last digit in
    // place when the number grows from 96 to 100, between positions 20 and 21.
    out.push_back(kit::Label("FileSizeLbl", {.left = 293, .top = 325, .width = 22, .height = 20, .tab = 10}, "16", p,
                             {.align = fw::StaticText::kAlignRight}));
    out.push_back(kit::Label("FileIconSizeLbl", {.left = 52, .top = 330, .width = 138, .height = 20, .tab = 7},
                             Localization::kViewFileListIconSize(), p));
    // The top position 28 gives 28 * 4 + 16 = 128 pixels, and a page step of 4 positions changes
    // the size by 16 pixels.
    auto fileSize = kit::Slider("FileSizeSld", {.left = 194, .top = 330, .width = 90, .height = 16, .tab = 9},
                                {.maximum = 28, .pageStep = 4, .page = p.page});
    fileSize->ValueChanged = [this] { FileSizeSld_ValueChanged(); };
    out.push_back(fileSize);

    out.push_back(kit::Label("LblFolderSize", {.left = 293, .top = 351, .width = 22, .height = 20, .tab = 19}, "16", p,
                             {.align = fw::StaticText::kAlignRight}));
    out.push_back(kit::Label("FoldIconSizeLbl", {.left = 52, .top = 355, .width = 138, .height = 20, .tab = 6},
                             Localization::kViewFolderListIconSize(), p));
    // A page step is one position here, so 4 pixels, against 16 for the file list slider.
    auto folderSize = kit::Slider("FoldSizeSld", {.left = 194, .top = 356, .width = 90, .height = 16, .tab = 8},
                                  {.maximum = 28, .pageStep = 1, .page = p.page});
    folderSize->ValueChanged = [this] { FoldSizeSld_ValueChanged(); };
    out.push_back(folderSize);

    auto viewLabel = kit::Label("s3", {.left = 27, .top = 391, .width = 120, .height = 20, .tab = 15},
                                Localization::kDefaultView(), p);
    viewLabel->Index = 1;
    out.push_back(viewLabel);

    // Made without rows; popFileView_Open adds them.
    auto view = kit::Popup("popFileView", {.left = 52, .top = 416, .width = 214, .height = 20, .tab = 16}, p);
    view->Open = [this] { popFileView_Open(); };
    out.push_back(view);
}

// A preference above zero ticks the box; zero or a negative number leaves it clear. These four
// handlers read the preferences and do not write them.
void PrefsWND::l1_Open() { l1()->Value = PreferenceKeys::ShowCreated() > 0; }
void PrefsWND::l2_Open() { l2()->Value = PreferenceKeys::ShowModified() > 0; }
void PrefsWND::l3_Open() { l3()->Value = PreferenceKeys::ShowSize() > 0; }
void PrefsWND::l4_Open() { l4()->Value = PreferenceKeys::ShowKind() > 0; }

// Position 8 shows as 48. Only the label changes here; no preference is written.
void PrefsWND::FoldSizeSld_ValueChanged() { LblFolderSize()->Text = IconSizeText(FoldSizeSld()->Value()); }
void PrefsWND::FileSizeSld_ValueChanged() { FileSizeLbl()->Text = IconSizeText(FileSizeSld()->Value()); }

void PrefsWND::SLDPicSize_ValueChanged()
{
    // Position 5 passes 512000 to FormatFileSize, which makes the label's text.
    txtMaxPicSize()->Text = FileCommands::FormatFileSize(SLDPicSize()->Value() * kThumbnailUnit);
}

void PrefsWND::popFileView_Open()
{
    // The texts are looked up when this handler runs, not when the page is made. The order of the
    // rows is set here, not by the text table.
    popFileView()->AddRows({Localization::kViewAsList(), Localization::kViewAsIcons(), Localization::kViewAsDetailed(),
                            Localization::kViewAsThumbnail(), Localization::kViewAsCompactList()});
}
