// The file list box's mouse, keyboard and drag and drop: the unmount click zone, the cursor
// over the name column, keys, type-ahead, renaming a row's file, drops and row drags.
#include "controls/FileListBox.h"

#include <cmath>
#include <utility>

#include "fs/FileCommands.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/UnMountVolumeMBS.h"
#include "strings/Localization.h"

using namespace fw;

namespace {

// A key that follows the one before within this many ticks extends the type-ahead prefix.
constexpr int32_t kTypeAheadTicks = 60;
// The unmount click zone lies between these distances from the right edge (exclusive).
constexpr int32_t kUnmountZoneFar = 36;
constexpr int32_t kUnmountZoneNear = 23;
// Subtracted from y before the row under a click in the zone is worked out.
constexpr int32_t kUnmountRowOffset = 21;
// The cursor over the name column while Control is held.
constexpr int32_t kNameColumnCursor = 300;

std::function<int32_t()>& TicksSource()
{
    static std::function<int32_t()> source;
    return source;
}

int32_t Now() { return TicksSource() ? TicksSource()() : Ticks(); }

}   // namespace

void ABetterListbox::SetTicksSource(std::function<int32_t()> ticks) { TicksSource() = std::move(ticks); }

void ABetterListbox::Event_MouseUp(int32_t x, int32_t y)
{
    if (!(Width - kUnmountZoneFar < x && x < Width - kUnmountZoneNear)) return;
    const int32_t h = RowHeight();
    if (h <= 0) return;
    const int32_t row =
        static_cast<int32_t>(std::floor(static_cast<double>(y - kUnmountRowOffset) / h)) + ScrollPosition;
    Ref<FolderItem> volume = GetFileRef(row);
    if (!FileCommands::IsVolume(volume)) return;
    if (pluginkit::UnMountVolumeMBS(volume, false) == 0) RemoveFile(row);
    else MsgBox(Localization::kCantUnmountVolumes());
}

void ABetterListbox::Event_MouseMove(int32_t x, int32_t y)
{
    if (x < Val(NthField(SColumnWidths, ",", 1)) && Keyboard::AsyncControlKey()) {
        Ref<fw::ResourceFork> fork = App().ResourceFork();
        App().MouseCursor = fork ? fork->GetCursor(kNameColumnCursor) : nullptr;
    } else {
        App().MouseCursor = MouseCursor;
    }
}

void ABetterListbox::Event_MouseEnter()
{
    if (!System::MouseDown()) ClearDropTarget();
}

bool ABetterListbox::Event_KeyDown(const std::string& key)
{
    KeyPressed = true;
    if (key.size() == 1) {
        switch (key[0]) {
        case Keys::Backspace:
            DeleteKey();
            return true;
        default:
            break;
        }
    }
    if (Keyboard::CommandKey()) return false;
    if (key.size() == 1) {
        switch (key[0]) {
        case Keys::Right:
            RightArrowPressed();
            return true;
        case Keys::Left:
            LeftArrowPressed();
            return true;
        case Keys::Down:
        case Keys::Up:
            return false;
        case Keys::Return:
        case Keys::Enter:
            if (SelCount() == 1) {
                const int32_t row = ListIndex();
                Ref<FolderItem> file = GetFileRef(row);
                if (FileCommands::FileIsOK(file)) {
                    // The editor starts from the file's name, the bytes the commit
                    // compares with: left as it is, it renames nothing.
                    SetCell(row, kColumnName, file->Name());
                    EditCell(row, kColumnName);
                } else {
                    Beep();
                }
            }
            return true;
        default:
            break;
        }
    }
    TypeAhead(key);
    return false;
}

void ABetterListbox::TypeAhead(const std::string& key)
{
    const int32_t now = Now();
    if (now - lastKeyPressedAt < kTypeAheadTicks) {
        lastKeyPressed += key;
    } else {
        lastKeyPressed = key;
        ListIndex = -1;
    }
    lastKeyPressedAt = Now();
    const int64_t n = Len(lastKeyPressed);
    for (int32_t row = 0; row < ListCount(); ++row) {
        Ref<FolderItem> file = GetFileRef(row);
        if (!file) continue;
        // The name's own bytes, not the text shown for them.
        if (EqualsCI(fw::Left(file->Name(), n), lastKeyPressed)) {
            ListIndex = row;
            return;
        }
        YieldToEventLoop();
    }
}

void ABetterListbox::Event_CellLostFocus(int32_t row, int32_t column)
{
    const std::string text = Cell(row, column);
    if (text.empty()) return;
    Ref<FolderItem> file = GetFileRef(row);
    if (!FileCommands::FileIsOK(file)) return;
    if (text == file->Name()) return;
    // The row's own object is drawn meanwhile: a copy follows the rename.
    const int32_t status = FileCommands::FSRename(fw::New<FolderItem>(*file), text);
    if (status != 0) FileCommands::DisplayFSError(status);
}

void ABetterListbox::Event_DropObject(const Ref<DragItem>& drag, int32_t action)
{
    const int32_t row = DroppedIndex;
    if (drag) {
        drag->Reset();
        do {
            Ref<FolderItem> file = drag->FolderItem;
            if (FileCommands::FileIsOK(file)) DropObject(row, file);
            YieldToEventLoop();
        } while (drag->NextItem());
    }
    ClearDropTarget();
}

bool ABetterListbox::Event_DragRow(const Ref<DragItem>& drag, int32_t row)
{
    const int32_t count = ListCount();
    const int32_t wanted = SelCount();
    int32_t taken = 0;
    for (int32_t j = 0; j < count; ++j) {
        if (Selected(j)) {
            Ref<FolderItem> file = GetFileRef(j);
            if (FileCommands::FileIsOK(file)) {
                drag->AddItem(0, 0, 0, 0);
                drag->FolderItem = file;
            }
            if (++taken == wanted) break;
        }
        YieldToEventLoop();
    }
    return true;
}
