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

constexpr double kThumbnailUnit = 102400.0;

}   // namespace

void PrefsWND::MakeViewsPage(std::vector<fw::Ref<fw::RectControl>>& out)
{
    // The page's controls write in the font's own size.
    const kit::Style p{.size = 0, .page = kViewsPage};
    out.push_back(kit::Label("s8", {49, 27, 90, 140, 20}, Localization::kPrefsShowColumns(), p));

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
        auto box = kit::Box(c.name, {c.tab, 52, c.top, 140, 18}, c.caption, p);
        box->Open = [this, open = c.open] { (this->*open)(); };
        out.push_back(box);
    }

    out.push_back(kit::Label("StaticText9", {54, 27, 220, 194, 20}, Localization::kPrefsThumbnailViewBehavior(), p));
    auto onlyPictures = kit::Label("lblMaxPicSize", {29, 52, 240, 225, 20}, Localization::kPrefsOnlyShowPictures(), p);
    onlyPictures->TextFont = std::string("smallSystem");
    out.push_back(onlyPictures);
    out.push_back(kit::Label("txtMaxPicSize", {31, 261, 264, 54, 16}, "100K", p));

    // Each slider's handler is bound after its layout value, before the label it writes exists.
    auto picSize = kit::Slider("SLDPicSize", {30, 52, 265, 197, 16},
                               {.minimum = 1, .maximum = 102, .pageStep = 20, .page = p.page});
    picSize->ValueChanged = [this] { SLDPicSize_ValueChanged(); };
    out.push_back(picSize);

    out.push_back(kit::Label("StaticText3", {34, 27, 309, 100, 20}, Localization::kDefaultSettings(), p));
    out.push_back(kit::Label("FileSizeLbl", {10, 293, 325, 22, 20}, "16", p, {.align = fw::StaticText::kAlignRight}));
    out.push_back(kit::Label("FileIconSizeLbl", {7, 52, 330, 138, 20}, Localization::kViewFileListIconSize(), p));
    auto fileSize = kit::Slider("FileSizeSld", {9, 194, 330, 90, 16}, {.maximum = 28, .pageStep = 4, .page = p.page});
    fileSize->ValueChanged = [this] { FileSizeSld_ValueChanged(); };
    out.push_back(fileSize);

    out.push_back(kit::Label("LblFolderSize", {19, 293, 351, 22, 20}, "16", p, {.align = fw::StaticText::kAlignRight}));
    out.push_back(kit::Label("FoldIconSizeLbl", {6, 52, 355, 138, 20}, Localization::kViewFolderListIconSize(), p));
    auto folderSize = kit::Slider("FoldSizeSld", {8, 194, 356, 90, 16}, {.maximum = 28, .pageStep = 1, .page = p.page});
    folderSize->ValueChanged = [this] { FoldSizeSld_ValueChanged(); };
    out.push_back(folderSize);

    auto viewLabel = kit::Label("s3", {15, 27, 391, 120, 20}, Localization::kDefaultView(), p);
    viewLabel->Index = 1;
    out.push_back(viewLabel);

    auto view = kit::Popup("popFileView", {16, 52, 416, 214, 20}, p);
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
    popFileView()->AddRows({Localization::kViewAsList(), Localization::kViewAsIcons(), Localization::kViewAsDetailed(),
                            Localization::kViewAsThumbnail(), Localization::kViewAsCompactList()});
}
