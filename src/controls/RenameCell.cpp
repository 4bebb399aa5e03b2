#include "controls/RenameCell.h"

#include <algorithm>

#include "core/MGlobals.h"
#include "platform/fw/fsys/NameMax.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"

using namespace fw;

// A long name wraps in the field, which grows in height with it.
EditableCell::EditableCell() : SelectAllField(TextField::Wrapping::AtWidth)
{
    RectControl::LostFocus = [this] { Event_LostFocus(); };
    RectControl::GotFocus = [this] { Event_GotFocus(); };
    TextEdit::TextChange = [this] { Event_TextChange(); };
}

EditableCell::~EditableCell() = default;

void EditableCell::SetFileRecord(const Ref<FastFolderItem>& record)
{
    Ref<FolderItem> file = record->myFile();
    refused_.reset();
    sFile = file ? file->GetSaveInfo(nullptr, 0) : std::string();
    Text = record->Name;
    TextFont = MGlobals::ListTextFont;
    TextSize = MGlobals::ListTextSize;
    Ref<Picture> measure = NewPicture(1, 1);
    Ref<Graphics> g = measure->Graphics();
    g->TextFont = MGlobals::ListTextFont;
    g->TextSize = MGlobals::ListTextSize;
    DefaultWidth = static_cast<int32_t>(g->StringWidthF(record->Name));
    // A new slot for each item: a read for an earlier one lands in its own.
    nameLimit_ = std::make_shared<long>(-1);
    std::weak_ptr<long> slot = nameLimit_;
    StartOnWorkerThread([slot, folder = fsys::ParentPath(record->RecordedPath())] {
        const long limit = fsys::NameMax(folder);
        PostToMainThread([slot, limit] {
            if (const auto s = slot.lock()) *s = limit;
        });
    });
}

Ref<FolderItem> EditableCell::GetFile()
{
    // The reference names the item itself: a link being renamed stays the link.
    return sFile.empty() ? nullptr : GetTrueFolderItem(sFile, PathTypeAbsolute);
}

void EditableCell::Event_LostFocus() { LostFocus(); }

void EditableCell::Event_TextChange()
{
    // The owner sets the view before it first loads an item; until then nothing bounds the field.
    if (!parentWidths_) return;
    if (!p) p = NewPicture(1, 1);
    Ref<Graphics> g = p->Graphics();
    g->TextFont = TextFont();
    g->TextSize = TextSize();
    Ref<cColumnWidths> columns = parentWidths_();
    const double limit = static_cast<double>(columns->ColumnWidths[0] - parentIconSize_());
    const std::string text = Text();
    const double wanted = std::max(g->StringWidthF(text) + 5.0, static_cast<double>(DefaultWidth));
    const int32_t width = static_cast<int32_t>(std::min(limit, wanted));
    const int32_t height = g->StringHeight(text, width);
    if (Height() != height) Height = height;
    if (Width() != width) Width = width;
}
