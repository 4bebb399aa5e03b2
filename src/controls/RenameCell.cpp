#include "controls/RenameCell.h"

#include <algorithm>

#include "core/MGlobals.h"
#include "platform/fw/fsys/NameMax.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/runtime/EventLoop.h"

using namespace fw;

// The folder's identity is not known yet.
RenamedItem::RenamedItem(const std::string& path, const fsys::ItemIdentity& identity)
    : record_{path, identity.dev, identity.ino, 0, 0, identity.kind, identity.birth, identity.modified}
{}

void RenamedItem::ReadFolder()
{
    const std::string folder = fsys::ParentPath(record_.path);
    const fsys::Stat st = fsys::StatPath(folder, false);
    const long limit = fsys::NameMax(folder);
    {
        std::lock_guard<std::mutex> lock(m_);
        record_.parentDev = st.ok ? st.dev : 0;
        record_.parentIno = st.ok ? st.ino : 0;
        nameLimit_ = limit;
        read_ = true;
    }
    cv_.notify_all();
}

Ref<FolderItem> RenamedItem::File() const
{
    Wait();
    if (record_.path.empty()) return nullptr;
    // A record without an identity finds whatever has its name.
    if (record_.dev == 0 && record_.ino == 0) return FolderItem::FromPath(record_.path);
    // The item itself: a link being renamed stays the link.
    std::string path;
    bool moved = false;
    return fsys::ResolveItemRecord(record_, path, moved) ? FolderItem::FromPath(path) : nullptr;
}

long RenamedItem::NameLimit() const
{
    Wait();
    return nameLimit_ > 0 ? nameLimit_ : 255;
}

bool RenamedItem::Read() const
{
    std::lock_guard<std::mutex> lock(m_);
    return read_;
}

void RenamedItem::Wait() const
{
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return read_; });
}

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
    refused_.reset();
    // The font and this name's width come before the text, so that the text's change sizes the
    // field for this name in the list's font, not for the name and font of the last opening.
    TextFont = MGlobals::ListTextFont;
    TextSize = MGlobals::ListTextSize;
    Ref<Picture> measure = NewPicture(1, 1);
    Ref<Graphics> g = measure->Graphics();
    g->TextFont = MGlobals::ListTextFont;
    g->TextSize = MGlobals::ListTextSize;
    DefaultWidth = static_cast<int32_t>(g->StringWidthF(record->Name));
    Text = record->Name;
    // The same text as before raises no change, and the owner has set the view's width since.
    FitToText();
    loaded_ = std::make_shared<RenamedItem>(record->RecordedPath(), record->Identity());
    StartOnWorkerThread([loaded = loaded_] { loaded->ReadFolder(); });
}

Ref<FolderItem> EditableCell::GetFile() { return loaded_ ? loaded_->File() : nullptr; }

void EditableCell::Event_LostFocus() { LostFocus(); }

void EditableCell::Event_TextChange() { FitToText(); }

void EditableCell::Place()
{
    Left = CellLeft;
    if (Inside) FitToText();
}

int32_t EditableCell::RoomShort()
{
    if (!Inside) return 0;
    // Room for a word or two: ten letters, or half the part when that is less. A first line
    // shorter than its first word breaks the word.
    const int32_t least =
        std::min(static_cast<int32_t>(Measure()->StringWidthF(std::string(10, 'n'))), Inside->Width / 2);
    return std::max(least - (Inside->Left + Inside->Width - CellLeft), 0);
}

Ref<Graphics> EditableCell::Measure()
{
    if (!p) p = NewPicture(1, 1);
    Ref<Graphics> g = p->Graphics();
    g->TextFont = TextFont();
    g->TextSize = TextSize();
    return g;
}

void EditableCell::FitToText()
{
    // The owner sets the view before it first loads an item; until then nothing bounds the field.
    if (!parentWidths_) return;
    Ref<Graphics> g = Measure();
    Ref<cColumnWidths> columns = parentWidths_();
    double limit = static_cast<double>(columns->ColumnWidths[0] - parentIconSize_());
    if (Inside) limit = std::min(limit, static_cast<double>(Inside->Left + Inside->Width - CellLeft));
    const std::string text = Text();
    const double wanted = std::max(g->StringWidthF(text) + 5.0, static_cast<double>(DefaultWidth));
    int32_t left = CellLeft;
    int32_t indent = 0;
    int32_t width = static_cast<int32_t>(std::min(limit, wanted));
    // Lines as the list's font wraps the text there, each as high as the field lays it out.
    int32_t height = g->StringHeight(text, width) / g->TextHeight() * LinePitch();
    if (Inside) {
        // Wrapped, the field reaches back to the part's left below its first line: the labels
        // of the rows beneath start left of the name, and would show beside the lines.
        if (wanted > limit) {
            left = std::min(Inside->Left, CellLeft);
            indent = CellLeft - left;
            width += indent;
            height = LinesAt(width, indent) * LinePitch();
        }
        // Whole lines down to the part's bottom; the text scrolls to the caret within them.
        height = std::min(height, std::max((Inside->Top + Inside->Height - Top()) / LinePitch(), 1) * LinePitch());
    }
    if (FirstLineIndent() != indent) FirstLineIndent = indent;
    if (Height() != height) Height = height;
    if (Width() != width) Width = width;
    // A hidden field stays where the owner parked it.
    if (Inside && Visible() && Left() != left) Left = left;
}
