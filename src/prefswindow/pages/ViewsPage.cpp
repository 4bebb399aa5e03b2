// Page 3, Views: the details view's columns, the thumbnail size limit, the icon sizes of new
// browser windows and their default view mode.

#include <string>

#include "fs/FileCommands.h"
#include "prefs/PreferenceKeys.h"
#include "prefswindow/PrefsControls.h"
#include "prefswindow/PrefsWND.h"
#include "strings/Localization.h"

using namespace prefscontrols;

namespace {

// An icon size slider's position (0 to 28) as pixels, 16 to 128 in steps of 4.
std::string IconSizeText(int32_t position) { return std::to_string(position * 4 + 16); }

constexpr double kThumbnailUnit = 102400.0;

}  // namespace

void PrefsWND::MakeViewsPage(std::vector<fw::Ref<fw::RectControl>>& out)
{
    const int32_t p = kOnViews;
    out.push_back(Label("s8", p, {49, 27, 90, 140, 20}, Localization::kPrefsShowColumns()));

    struct Column {
        const char* name;
        int32_t tab, top;
        std::string caption;
        void (PrefsWND::*open)();
    };
    const Column columns[] = {{"l1", 50, 113, Localization::kDateCreated(), &PrefsWND::l1_Open},
                              {"l2", 52, 135, Localization::kDateModified(), &PrefsWND::l2_Open},
                              {"l3", 53, 157, Localization::kSize(), &PrefsWND::l3_Open},
                              {"l4", 51, 179, Localization::kKind(), &PrefsWND::l4_Open}};
    for (const Column& c : columns) {
        auto box = Box(c.name, p, {c.tab, 52, c.top, 140, 18}, c.caption);
        box->Open = [this, open = c.open] { (this->*open)(); };
        out.push_back(box);
    }

    out.push_back(Label("StaticText9", p, {54, 27, 220, 194, 20}, Localization::kPrefsThumbnailViewBehavior()));
    auto onlyPictures = Label("lblMaxPicSize", p, {29, 52, 240, 225, 20}, Localization::kPrefsOnlyShowPictures());
    onlyPictures->TextFont = std::string("smallSystem");
    out.push_back(onlyPictures);
    out.push_back(Label("txtMaxPicSize", p, {31, 261, 264, 54, 16}, "100K"));

    // Each slider's handler is bound after its layout value, before the label it writes exists.
    auto picSize = SliderCtl("SLDPicSize", p, {30, 52, 265, 197, 16}, 1, 102, 0, 1, 20);
    picSize->ValueChanged = [this] { SLDPicSize_ValueChanged(); };
    out.push_back(picSize);

    out.push_back(Label("StaticText3", p, {34, 27, 309, 100, 20}, Localization::kDefaultSettings()));
    out.push_back(Label("FileSizeLbl", p, {10, 293, 325, 22, 20}, "16", fw::StaticText::kAlignRight));
    out.push_back(Label("FileIconSizeLbl", p, {7, 52, 330, 138, 20}, Localization::kViewFileListIconSize()));
    auto fileSize = SliderCtl("FileSizeSld", p, {9, 194, 330, 90, 16}, 0, 28, 0, 1, 4);
    fileSize->ValueChanged = [this] { FileSizeSld_ValueChanged(); };
    out.push_back(fileSize);

    out.push_back(Label("LblFolderSize", p, {19, 293, 351, 22, 20}, "16", fw::StaticText::kAlignRight));
    out.push_back(Label("FoldIconSizeLbl", p, {6, 52, 355, 138, 20}, Localization::kViewFolderListIconSize()));
    auto folderSize = SliderCtl("FoldSizeSld", p, {8, 194, 356, 90, 16}, 0, 28, 0, 1, 1);
    folderSize->ValueChanged = [this] { FoldSizeSld_ValueChanged(); };
    out.push_back(folderSize);

    auto viewLabel = Label("s3", p, {15, 27, 391, 120, 20}, Localization::kDefaultView());
    viewLabel->Index = 1;
    out.push_back(viewLabel);

    auto view = Popup("popFileView", p, {16, 52, 416, 214, 20});
    view->Open = [this] { popFileView_Open(); };
    out.push_back(view);
}

void PrefsWND::l1_Open() { l1()->Value = PreferenceKeys::ShowCreated() > 0; }
void PrefsWND::l2_Open() { l2()->Value = PreferenceKeys::ShowModified() > 0; }
void PrefsWND::l3_Open() { l3()->Value = PreferenceKeys::ShowSize() > 0; }
void PrefsWND::l4_Open() { l4()->Value = PreferenceKeys::ShowKind() > 0; }

void PrefsWND::FoldSizeSld_ValueChanged() { LblFolderSize()->Text = IconSizeText(FoldSizeSld()->Value()); }
void PrefsWND::FileSizeSld_ValueChanged() { FileSizeLbl()->Text = IconSizeText(FileSizeSld()->Value()); }

void PrefsWND::SLDPicSize_ValueChanged()
{
    txtMaxPicSize()->Text = FileCommands::FormatFileSize(SLDPicSize()->Value() * kThumbnailUnit);
}

void PrefsWND::popFileView_Open()
{
    popFileView()->AddRows({Localization::kViewAsList(), Localization::kViewAsIcons(),
                            Localization::kViewAsDetailed(), Localization::kViewAsThumbnail(),
                            Localization::kViewAsCompactList()});
}
