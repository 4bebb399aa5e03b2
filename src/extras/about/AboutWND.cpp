/*
 * Builds the About box and fills it in from the running application. CreateControls adds four
 * controls with fixed names, and each control's Open handler finds its control again by that name
 * to set the text or picture. A name changed in CreateControls must therefore change in its
 * accessor too.
 */
#include "extras/about/AboutWND.h"

#include <memory>

#include "controls/Kit.h"
#include "controls/ProjectPictures.h"
#include "core/CarbonModule.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Application.h"
#include "strings/Localization.h"

namespace {

// Weak, so that remembering the window does not keep it alive.
std::weak_ptr<AboutWND> gInstance;

}   // namespace

// Called here and not left to the base constructor, where virtual calls would not yet reach this
// class's Layout and CreateControls.
AboutWND::AboutWND() { Construct(); }
AboutWND::~AboutWND() = default;

fw::Ref<AboutWND> AboutWND::Instance() { return fw::SharedWindow(gInstance); }

void AboutWND::Layout()
{
    kit::Apply(*this, {.title = Localization::kAbout(),
                       .frame = kFrameDocument,
                       .placement = 3,
                       .width = 261,
                       .height = 191,
                       .minimizeButton = false});
}

void AboutWND::CreateControls()
{
    auto info = kit::Label("StaticText3", {.left = 21, .top = 131, .width = 220, .height = 29, .tab = 0}, "Untitled",
                           {.size = 10}, {.align = fw::StaticText::kAlignCenter, .multiline = true});
    // Set before AddControl, so the handler is in place whenever the control opens.
    info->Open = [this] { StaticText3_Open(); };
    AddControl(info);

    // Left 98 and width 64 leave 99 at the right of the 261 wide window, so the picture sits
    // centred.
    auto picture = fw::NewControl<fw::Canvas>("Canvas1", 1, 98, 14, 64, 64);
    picture->EraseBackground = true;
    picture->DoubleBuffer = false;
    picture->AcceptFocus = false;
    picture->AcceptTabs = false;
    picture->Open = [this] { Canvas1_Open(); };
    AddControl(picture);

    auto version = kit::Label("StaticText4", {.left = 20, .top = 107, .width = 221, .height = 20, .tab = 2}, "Version",
                              {}, {.align = fw::StaticText::kAlignCenter});
    version->Open = [this] { StaticText4_Open(); };
    AddControl(version);

    auto name = kit::Label("StaticText1", {.left = 20, .top = 83, .width = 221, .height = 20, .tab = 3}, "Trovex",
                           {.size = 14}, {.bold = true, .align = fw::StaticText::kAlignCenter});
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
    // Drawn from the picture's own corner so that the two line up, and before the picture becomes
    // the backdrop.
    if (fw::Ref<fw::Picture> mask = ProjectPictures::ApplicationPictureMask())
        picture->Mask(true)->Graphics()->DrawPicture(mask, 0, 0);
    Canvas1()->Backdrop = picture;
}

void AboutWND::StaticText4_Open() { StaticText4()->Text = fw::App().LongVersion(); }

void AboutWND::StaticText1_Open()
{
    // Without a file the label is emptied, which also replaces the text it was created with.
    fw::Ref<fw::FolderItem> self = fw::App().ExecutableFile();
    StaticText1()->Text = self ? self->DisplayName() : std::string();
}

void AboutWND::Event_Open()
{
    // Without Aqua the window gets a plain white background; with it HasBackColor is off and
    // BackColor is left alone.
    const bool ownBackground = !CarbonModule::IsAquaPresent();
    HasBackColor = ownBackground;
    if (ownBackground) BackColor = fw::Color::FromValue(0xFFFFFF);
}
