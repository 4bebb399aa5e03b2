// The file view's opening of items and the place it gives its owner for the rename field.
#include "fileview/DragCanvas.h"

#include <algorithm>
#include <cerrno>

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/model/FileColumns.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

namespace {

// The rename field's width beyond the name it covers: its frame and the caret.
constexpr int32_t kFieldMargin = 10;
// Icon and thumbnail cells are this wide.
constexpr int32_t kIconCellWidth = 165;

// The item's record names the file at `path`. The file is gone, so it is compared by the
// place the record was read from, not by its identity.
bool ShowsPath(DragPic& item, const std::string& path)
{
    auto record = item.GetNativeFileRecord();
    if (!record) return false;
    auto file = record->TransientFile();
    return file && file->NativePath() == path;
}

}   // namespace

void DragCanvas::mFileDoubleClicked(const Ref<FolderItem>& item)
{
    try {
        HideEditableCell();
        lastClickTicks = 0;
        // A handler run during the look may close the window and let go of the view.
        const std::shared_ptr<RectControl> keep = weak_from_this().lock();
        // The item is looked at on a worker: its disk may not answer, and the window goes on
        // meanwhile.
        struct Open {
            bool exists = false;
            Ref<FolderItem> file;   // a link followed
            bool dangling = false, loops = false;
            bool directory = false, package = false;
        };
        const Open open = ReadOnWorker<Open>([item] {
            Open answer;
            // One status read of the item answers whether it is there and what it is.
            fsys::Stat st = item ? fsys::StatPath(item->NativePath(), false) : fsys::Stat{};
            answer.exists = st.ok;
            if (!answer.exists) return answer;
            Ref<FolderItem> file = item;
            if (st.IsLink()) {
                auto parent = file->Parent();
                file = parent ? parent->Child(file->Name()) : nullptr;
                st = file ? fsys::StatPath(file->NativePath(), false) : fsys::Stat{};
                // A link that leads nowhere (dangling, or a loop) comes back as a link.
                if (!st.ok || st.IsLink()) {
                    answer.dangling = true;
                    answer.loops = fsys::StatPath(item->NativePath(), true).err == ELOOP;
                    return answer;
                }
            }
            answer.file = file;
            answer.directory = st.IsDir();
            answer.package = answer.directory && FileCommands::IsPackage(file);
            return answer;
        });
        if (Window() && Window()->Destroying()) return;
        if (!open.exists) {
            // Only the row of that very file goes; when none shows it, nothing does.
            if (!item) return;
            for (int32_t i = 0; i <= ListCount(); ++i) {
                if (!ShowsPath(*mPics[i], item->NativePath())) continue;
                RemoveFile(i);
                break;
            }
            return;
        }
        if (open.dangling) {
            MsgBox(Replace(open.loops ? Localization::kAliasLoops() : Localization::kAliasOriginalNotFound(), "^0",
                           item->DisplayName()));
            return;
        }

        const Ref<FolderItem>& file = open.file;
        if (open.directory) {
            if (open.package && !MGlobals::HidePackageContents) {
                FileCommands::LaunchApp(file);
                return;
            }
            const uint64_t before = ListingNumber();
            ListFolderContents(file);
            // A newer listing begun during the read (another navigation) owns the view: this
            // opening is over, and the owner follows the newer one.
            if (ListingNumber() > before + 1) return;
            FileDoubleClicked(file);
            return;
        }
        FileCommands::LaunchApp(file);
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.mFileDoubleClicked");
    }
}

void DragCanvas::MakeEditbaleCell(const Ref<DragPic>& item, bool atOnce)
{
    try {
        // From the record and its latest look, read on a worker: the field opens at once, even
        // over an item whose disk does not answer.
        if (!item || !InputFileOf(*item, false)) return;
        const cRect r = item->GetTextRect();

        int32_t cap = kIconCellWidth;
        if (FileColumns::IsListMode(View) && cWidths && cWidths->ColumnWidths.Count() > 0)
            cap = std::max(cWidths->ColumnWidths[0] - IconSize, 0);
        const int32_t width = std::min(r.Width + kFieldMargin, cap);

        const int32_t x = Left + item->x + r.Left - ScrollPositionX;
        const int32_t y = Top + item->y + r.Top - ScrollPositionY;
        EditCell(item, x, y, width, atOnce);
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.MakeEditableCell");
    }
}
