/*
 * Keeps one drawer of file banks, found through a weak pointer, and adds a bank for each drop on
 * its free area. ShowFor makes or reuses the drawer and docks it. A drop puts a new member into a
 * control array whose member 0 stays hidden, and ResizeStacks then shares the drawer's width among
 * members 1 to StackCount. The layout relies on that count, so it goes up only once the new
 * control is in the window.
 */
#include "tools/stacks/StacksDRW.h"

#include <memory>
#include <vector>

#include "controls/Kit.h"
#include "core/CarbonModule.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Numbers.h"
#include "strings/Localization.h"

namespace {

// Weak, so it keeps no closed drawer alive. Open asks IsOpen as well, because a drawer can be
// closed while somebody still holds a reference to it.
std::weak_ptr<StacksDRW> gInstance;

const char* const kArrayName = "cFileStacks1";

fw::Ref<cFileStacks> NewStack(int32_t index, int32_t left, int32_t width, int32_t height)
{
    auto s = fw::NewControl<cFileStacks>(kArrayName, 0, left, 0, width, height);
    s->Index = index;
    // No edge is locked to the window's: ResizeStacks sets each bank's place and width itself.
    s->LockLeft = false;
    s->LockTop = false;
    s->LockRight = false;
    s->LockBottom = false;
    return s;
}

}   // namespace

StacksDRW::StacksDRW(int32_t width) : openWidth_(width) { Construct(); }
StacksDRW::~StacksDRW() = default;

fw::Ref<StacksDRW> StacksDRW::Open()
{
    if (auto open = gInstance.lock(); open && open->IsOpen()) return fw::Ref<StacksDRW>(open);
    return nullptr;
}

void StacksDRW::ShowFor(fw::Window& browser, bool show)
{
    fw::Ref<StacksDRW> drawer = Open();
    if (!show) {
        if (drawer) drawer->Close();
        return;
    }
    if (!drawer) {
        drawer = fw::New<StacksDRW>(browser.Width());
        gInstance = drawer.shared();
    }
    drawer->ShowWithin(browser, kFacingBottom);
}

void StacksDRW::Layout()
{
    kit::Apply(*this, {.title = "Stacks",
                       .frame = kFrameDrawer,
                       .placement = 1,
                       .width = 543,
                       .height = 120,
                       .liveResize = true,
                       .closeButton = false,
                       .visible = false});
}

void StacksDRW::CreateControls()
{
    auto templ = NewStack(0, 0, 100, 94);
    templ->Visible = false;
    AddControl(templ);
}

void StacksDRW::Event_Open()
{
    // The width of the browser window that asked for the drawer, never of a window that may
    // no longer be there.
    if (openWidth_ > 0) Width = openWidth_;
    AcceptFileDrop("any");
}

fw::Ref<cFileStacks> StacksDRW::cFileStacks1(int32_t index) const { return ControlAs<cFileStacks>(kArrayName, index); }

void StacksDRW::Event_Paint(fw::Ref<fw::Graphics> g)
{
    const std::string hint = Localization::kDropFilesForBank();
    // Centred by halves: a hint 143 wide in a drawer 543 wide starts at 271.5 - 71.5 = 200.
    g->DrawString(hint, fw::ToInt32(Width() * 0.5 - g->StringWidth(hint) * 0.5), Height() - 5);
}

void StacksDRW::Event_Resizing() { ResizeStacks(); }

void StacksDRW::Event_Resized()
{
    if (!CarbonModule::IsAquaPresent()) ResizeStacks();
}

void StacksDRW::ResizeStacks()
{
    for (int32_t i = 1; i <= StackCount; ++i) {
        fw::Ref<cFileStacks> s = cFileStacks1(i);
        if (!s) continue;
        s->Width = fw::ToInt32(static_cast<double>(Width()) / StackCount);
        // Bank 1 keeps the Left of 0 it was made with. Each later one starts where its neighbour,
        // already given its new width, ends: three banks in 600 lie at 0, 200 and 400.
        if (i > 1) {
            fw::Ref<cFileStacks> before = cFileStacks1(i - 1);
            s->Left = before->Left() + before->Width();
        }
        fw::YieldToEventLoop();
    }
}

void StacksDRW::Event_DropObject(fw::Ref<fw::DragItem> drag, int32_t)
{
    fw::Ref<cFileStacks> stack;
    try {
        // The first bank gets index 1, as 0 belongs to the template.
        stack = NewStack(StackCount + 1, 0, 100, 94);
        AddControl(stack);
    } catch (...) {
        fw::Beep();
        return;
    }
    // Counted only now: a failure above leaves the count, and with it the layout, as it was.
    ++StackCount;
    ResizeStacks();
    // The 20 left over below the banks is the strip where Event_Paint writes the hint.
    stack->Height = Height() - 20;
    stack->Visible = true;
    std::vector<fw::Ref<fw::FolderItem>> items;
    if (drag) {
        drag->Reset();
        do {
            items.push_back(drag->FolderItem());
        } while (drag->NextItem());
    }
    stack->AddFiles(items);
    stack->Refresh(false);
}
