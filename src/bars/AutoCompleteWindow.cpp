/*
 * Keeps at most one open completion window at hand and builds its single control, the completion
 * list. Instance reuses the open window or makes a new one, while OpenInstance only looks, so a
 * caller that merely wants to reach an existing list does not create one.
 */
#include "bars/AutoCompleteWindow.h"

#include <memory>

#include "controls/Kit.h"
#include "platform/pluginkit/TransparencyMBS.h"

namespace {
// Weak, so this pointer never keeps a window alive after its other owners let go.
std::weak_ptr<WNDAutoComplete> gInstance;
}   // namespace

WNDAutoComplete::WNDAutoComplete() { Construct(); }

fw::Ref<WNDAutoComplete> WNDAutoComplete::Instance()
{
    if (fw::Ref<WNDAutoComplete> open = OpenInstance()) return open;
    fw::Ref<WNDAutoComplete> w = fw::New<WNDAutoComplete>();
    gInstance = w.shared();
    return w;
}

fw::Ref<WNDAutoComplete> WNDAutoComplete::OpenInstance()
{
    auto existing = gInstance.lock();
    // A closed window may still be referenced elsewhere and lock successfully; the IsOpen test
    // keeps it from being handed out again.
    if (existing && existing->IsOpen()) return fw::Ref<WNDAutoComplete>(existing);
    return nullptr;
}

void WNDAutoComplete::Layout()
{
    kit::Apply(*this, {.title = "Untitled",
                       .frame = kFrameFloating,
                       .width = 228,
                       .height = 201,
                       .closeButton = false,
                       .macProcID = kProcIDPlain});
}

void WNDAutoComplete::CreateControls()
{
    list_ = fw::New<cAutoCompleteList>();
    auto& l = *list_;
    l.Name = "LstDirChildren";
    l.TextSize = 12;
    // The list starts 5 to the left of the window and is 233 wide, so its right edge falls at 228,
    // the window's width.
    l.Left = -5;
    l.Top = 0;
    l.Width = 233;
    l.Height = 201;
    l.LockLeft = true;
    l.LockTop = true;
    l.LockRight = true;
    l.LockBottom = true;
    l.ColumnCount = 1;
    l.HasHeading = false;
    l.HeadingIndex = -1;
    l.ColumnsResizable = false;
    l.DefaultRowHeight = -1;
    l.GridLinesHorizontal = 0;
    l.GridLinesVertical = 0;
    l.ScrollBarVertical = true;
    l.ScrollBarHorizontal = false;
    l.SelectionType = 0;
    l.Hierarchical = false;
    l.EnableDrag = false;
    l.EnableDragReorder = false;
    l.TextFont = "System";
    l.UseFocusRing = true;
    l.TabIndex = 0;
    l.TabStop = true;
    AddControl(list_);
}

void WNDAutoComplete::Event_Open()
{
    if (pluginkit::MakeTransparentMBS(*this)) pluginkit::TransparencyMBS(*this, 0.9);
}
