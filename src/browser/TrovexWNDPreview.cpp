// The browser window's preview pane: which page shows the selected item, the picture canvas's
// drawing, and the window's pie-chart drawing routine.

#include "browser/TrovexWND.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bars/windowSplitter.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Color.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MediaFileMBS.h"
#include "strings/Localization.h"

namespace {

constexpr int32_t kClosedPage = 0;
constexpr int32_t kPicturePage = 1;
constexpr int32_t kMoviePage = 2;

// Pictures are decoded fitted into this square: the pane is never larger, and a huge photo
// never exists at full size in memory.
constexpr int32_t kPreviewSide = 2048;

// The pie chart: 720 steps around, a rim 30 pixels deep.
constexpr int32_t kGraphSteps = 720;
constexpr int32_t kRimDepth = 30;

bool IsTextFile(const fw::Ref<fw::FolderItem>& item)
{
    return item->MacType() == "TEXT" || fw::EqualsCI(FileCommands::ExtractExtension(item), "txt");
}

struct FittedRect {
    int32_t x, y, width, height;
};

// A picture of w x h centred on a canvas of W x H, shrunk to fit with its aspect kept, never
// enlarged.
FittedRect FitPicture(int32_t w, int32_t h, int32_t W, int32_t H)
{
    const double rw = static_cast<double>(w) / W;
    const double rh = static_cast<double>(h) / H;
    if (rw > 1 || rh > 1) {
        const double r = rh < rw ? rw : rh;
        w = static_cast<int32_t>(w / r);
        h = static_cast<int32_t>(h / r);
    }
    return {static_cast<int32_t>((W - w) / 2.0), static_cast<int32_t>((H - h) / 2.0), w, h};
}

// The slice colours of the chart: the first two times the running total of the shares reaches
// the step, the colour moves on; later slices keep the third colour.
class SliceColours {
public:
    explicit SliceColours(const std::vector<int32_t>& shares) : shares_(shares) {}

    fw::Color At(int32_t step)
    {
        while (next_ < shares_.size() && total_ + shares_[next_] == step) {
            total_ += shares_[next_++];
            ++changes_;
        }
        if (changes_ == 0) return fw::RGB(60, 100, 200);
        if (changes_ == 1) return fw::RGB(200, 200, 200);
        return fw::RGB(200, 100, 60);
    }

private:
    const std::vector<int32_t>& shares_;
    size_t next_ = 0;
    int32_t total_ = 0;
    int32_t changes_ = 0;
};

}   // namespace

void TrovexWND::PreviewFile(fw::Ref<fw::FolderItem> file)
{
    auto pages = PagePanel1();
    if (pages->Value() == kClosedPage || !FileCommands::FileIsOK(file)) return;
    auto canvas = CnvsPreview();
    auto movie = MoviePlayer1();

    if (file->Directory()) {
        movie->Stop();
        movie->Movie = nullptr;
        ThePicture = nullptr;
        pages->Value = kPicturePage;
        pages->Refresh(true);
        return;
    }
    if (pluginkit::IsPictureFileMBS(file)) {
        ThePicture = file->OpenAsPicture(kPreviewSide);
        if (ThePicture) {
            pages->Value = kPicturePage;
            canvas->Refresh(true);
        }
        return;
    }
    // A text file leaves whatever the pane shows.
    if (IsTextFile(file)) return;
    if (pluginkit::IsMovieFileMBS(file)) {
        pages->Value = kMoviePage;
        movie->Movie = file;
        return;
    }
    if (movie->Movie()) {
        movie->Stop();
        movie->Movie = nullptr;
        movie->Refresh(true);
    }
    ThePicture = nullptr;
    canvas->Refresh(true);
    pages->Value = kPicturePage;
    pages->Refresh(true);
}

void TrovexWND::ResetPreview()
{
    if (PagePanel1()->Value() <= kClosedPage) return;
    ThePicture = nullptr;
    MoviePlayer1()->Movie = nullptr;
}

void TrovexWND::CnvsPreview_Paint(fw::Ref<fw::Graphics> g)
{
    auto canvas = CnvsPreview();
    const int32_t W = canvas->Width();
    const int32_t H = canvas->Height();
    if (W <= 0 || H <= 0) return;
    // The canvas keeps what it showed before (it does not erase itself): a picture replaces
    // the hint, and the hint a picture, only on a cleared canvas.
    g->ClearRect(0, 0, W, H);

    if (ThePicture) {
        const int32_t w = ThePicture->Width();
        const int32_t h = ThePicture->Height();
        if (w <= 0 || h <= 0) return;
        const FittedRect p = FitPicture(w, h, W, H);
        if (p.width <= 0 || p.height <= 0) return;
        g->DrawPicture(ThePicture, p.x, p.y, p.width, p.height, 0, 0, w, h);
        return;
    }

    const std::string hint = Localization::kNoPreviewShowing();
    const int32_t x = (W - g->StringWidth(hint)) / 2;
    const int32_t y = (H - g->StringHeight(hint, W - 15)) / 2;
    g->DrawString(hint, x, y, 0);
}

void TrovexWND::DrawGraph(fw::Ref<fw::Graphics> g, int32_t left, int32_t top, int32_t width, int32_t height,
                          const std::string& data)
{
    std::vector<int32_t> shares;
    double sum = 0;
    const int64_t items = fw::CountFields(data, ";");
    for (int64_t i = 1; i <= items; ++i) {
        const int32_t value = static_cast<int32_t>(fw::Val(fw::NthField(fw::NthField(data, ";", i), ",", 2)));
        shares.push_back(value);
        sum += value;
    }
    // Without a total there are no shares to draw.
    if (sum == 0) return;
    for (auto& share : shares) share = static_cast<int32_t>(share / sum * kGraphSteps);

    auto picture = fw::NewPicture(2 * width, 2 * height, 16);
    if (!picture) return;
    auto pg = picture->Graphics();

    const int32_t w = width;
    std::vector<int32_t> xs(kGraphSteps + 2), ys(kGraphSteps + 2);
    for (int32_t k = 0; k <= kGraphSteps + 1; ++k) {
        const float a = static_cast<float>(k) / 360.0f * 3.15f;
        const float half = static_cast<float>(w) / 2.0f;
        xs[k] = static_cast<int32_t>(static_cast<float>(w) + static_cast<float>(w) * std::sin(a));
        ys[k] = static_cast<int32_t>(half - half * std::cos(a));
    }

    SliceColours rim(shares);
    for (int32_t k = 0; k <= kGraphSteps; ++k) {
        const fw::Color c = rim.At(k);
        pg->ForeColor = fw::HSV(c.Hue(), c.Saturation(), k / 550.0);
        fw::Array<int32_t> quad{
            0, xs[k], ys[k], xs[k + 1], ys[k], xs[k + 1], ys[k] + kRimDepth, xs[k], ys[k] + kRimDepth};
        pg->FillPolygon(quad);
    }

    SliceColours slices(shares);
    for (int32_t k = 0; k <= kGraphSteps; ++k) {
        pg->ForeColor = slices.At(k);
        fw::Array<int32_t> triangle{0, w, w / 2, xs[k], ys[k], xs[k + 1], ys[k + 1]};
        pg->FillPolygon(triangle);
    }
    pg->FillRect(Width() / 2, height + 20, 5, 5);

    g->DrawPicture(picture, left, top, width, height, 0, 0, picture->Width(), picture->Height());
}

void TrovexWND::PlacePreviewGroup()
{
    auto tree = List1();
    auto bar = HorizontalResize();
    auto panel = PagePanel1();
    if (!tree || !bar || !panel) return;
    const int32_t dx = tree->Left() - panel->Left();
    if (dx <= 0) return;
    panel->Left = panel->Left() + dx;   // its pages' controls come along
    bar->Left = bar->Left() + dx;
}
