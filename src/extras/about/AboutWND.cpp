#include "extras/about/AboutWND.h"

#include <memory>

#include "controls/ProjectPictures.h"
#include "core/CarbonModule.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Application.h"

namespace {

std::weak_ptr<AboutWND> gInstance;

fw::Ref<fw::StaticText> Label(const std::string& name, int32_t tab, int32_t left, int32_t top, int32_t width,
                              int32_t height, const std::string& text, double size, bool bold, bool multiline)
{
    auto s = fw::NewControl<fw::StaticText>(name, tab, left, top, width, height);
    s->TextFont = std::string("System");
    s->TextSize = size;
    s->Bold = bold;
    s->Text = text;
    s->TextAlign = fw::StaticText::kAlignCenter;
    s->Multiline = multiline;
    s->TextColor = fw::Color::FromValue(0x000000);
    return s;
}

}  // namespace

AboutWND::AboutWND() { Construct(); }
AboutWND::~AboutWND() = default;

fw::Ref<AboutWND> AboutWND::Instance() { return fw::SharedWindow(gInstance); }

void AboutWND::Layout()
{
    Title = std::string("AboutWND");
    Frame = kFrameDocument;
    Placement = 3;
    Width = 261;
    Height = 191;
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    Resizeable = false;
    LiveResize = false;
    CloseButton = true;
    MinimizeButton = false;
    MaximizeButton = false;
    FullScreen = false;
    MenuBarVisible = true;
    HasBackColor = false;
    Visible = true;
}

void AboutWND::CreateControls()
{
    auto info = Label("StaticText3", 0, 21, 131, 220, 29, "Untitled", 10, false, true);
    info->Open = [this] { StaticText3_Open(); };
    AddControl(info);

    auto picture = fw::NewControl<fw::Canvas>("Canvas1", 1, 98, 14, 64, 64);
    picture->EraseBackground = true;
    picture->DoubleBuffer = false;
    picture->AcceptFocus = false;
    picture->AcceptTabs = false;
    picture->Open = [this] { Canvas1_Open(); };
    AddControl(picture);

    auto version = Label("StaticText4", 2, 20, 107, 221, 20, "Version", 12, false, false);
    version->Open = [this] { StaticText4_Open(); };
    AddControl(version);

    auto name = Label("StaticText1", 3, 20, 83, 221, 20, "Trovex", 14, true, false);
    name->Open = [this] { StaticText1_Open(); };
    AddControl(name);
}

fw::Ref<fw::StaticText> AboutWND::StaticText3() { return ControlAs<fw::StaticText>("StaticText3"); }
fw::Ref<fw::Canvas> AboutWND::Canvas1() { return ControlAs<fw::Canvas>("Canvas1"); }
fw::Ref<fw::StaticText> AboutWND::StaticText4() { return ControlAs<fw::StaticText>("StaticText4"); }
fw::Ref<fw::StaticText> AboutWND::StaticText1() { return ControlAs<fw::StaticText>("StaticText1"); }

void AboutWND::StaticText3_Open() { StaticText3()->Text = fw::App().PackageInfo(); }

// Without the picture the canvas stays empty; without the mask the picture shows whole.
void AboutWND::Canvas1_Open()
{
    fw::Ref<fw::Picture> picture = ProjectPictures::ApplicationPicture();
    if (!picture) return;
    if (fw::Ref<fw::Picture> mask = ProjectPictures::ApplicationPictureMask())
        picture->Mask(true)->Graphics()->DrawPicture(mask, 0, 0);
    Canvas1()->Backdrop = picture;
}

void AboutWND::StaticText4_Open() { StaticText4()->Text = fw::App().LongVersion(); }

void AboutWND::StaticText1_Open()
{
    fw::Ref<fw::FolderItem> self = fw::App().ExecutableFile();
    StaticText1()->Text = self ? self->DisplayName() : std::string();
}

void AboutWND::Event_Open()
{
    const bool ownBackground = !CarbonModule::IsAquaPresent();
    HasBackColor = ownBackground;
    if (ownBackground) BackColor = fw::Color::FromValue(0xFFFFFF);
}
