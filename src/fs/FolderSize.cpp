#include "fs/FolderSize.h"

#include "core/RuntimeExceptionPlus.h"
#include "fs/FileCommands.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

FolderSize::FolderSize() = default;
FolderSize::~FolderSize() = default;

namespace {
// The "#" patterns give nothing for zero; an empty folder still reads "0".
std::string Digits(double value, const char* pattern)
{
    const std::string text = fw::Format(value, pattern);
    return text.empty() ? "0" : text;
}
// The row that shows `shown` now, the row at `hint` first; nil when none does.
fw::Ref<FolderSizeRow> RowShowing(FolderSizeList& list, const void* shown, int32_t hint)
{
    if (auto row = list.Item(hint); row && row->Shown() == shown) return row;
    const int32_t last = list.ListCount();
    for (int32_t i = 0; i <= last; ++i)
        if (auto row = list.Item(i); row && row->Shown() == shown) return row;
    return nullptr;
}

bool IsSameFile(const fw::Ref<fw::FolderItem>& file, uint64_t dev, uint64_t ino)
{
    return file && ino != 0 && file->DeviceNumber() == dev && file->InodeNumber() == ino;
}

}   // namespace

std::string FolderSize::LabelText(double bytes, int32_t items)
{
    return FileCommands::FormatFileSize(bytes) + " (" + Digits(bytes, "###,###,###,###") + " bytes) for " +
           Digits(items, "#") + " " + Localization::kItems();
}

void FolderSize::Stop()
{
    if (f) f->SetCancel(true);
    sText = nullptr;
    List = nullptr;
}

void FolderSize::Event_Run()
{
    try {
        f = std::make_shared<pluginkit::DirectorySizeMBS>();
        // The walker stays alive for this run even if Stop and a new run replace `f`.
        std::shared_ptr<pluginkit::DirectorySizeMBS> walker = f;
        // Only the physical total is shown, which holds the resource forks' blocks already.

        if (sText) {
            const bool ok = walker->Update(sFIle, false, 6);
            // A walk that failed (an unreadable folder) shows the unknown size, never the
            // waiting text for ever; a stopped one writes nothing.
            if (sText && !walker->Cancel())
                sText->Text =
                    ok ? LabelText(walker->PhysicalTotalSize(), walker->ItemCount()) : FileCommands::FormatFileSize(-1);
            return;
        }

        if (!List) return;
        const int32_t count = List->ListCount();
        int32_t i = 0;
        do {
            if (walker->Cancel() || !List) break;
            fw::Ref<FolderSizeRow> item = List->Item(i);
            if (item) {
                fw::Ref<fw::FolderItem> folder = item->File();
                if (item->FileSize() == -1 && item->IsDirectory()) {
                    const void* shown = item->Shown();
                    const uint64_t dev = folder ? folder->DeviceNumber() : 0;
                    const uint64_t ino = folder ? folder->InodeNumber() : 0;
                    bool ok = walker->Update(folder, false, 4);
                    if (ok || !List) {
                        if (walker->Cancel() || !List) break;
                        // Rows may have moved during the walk: the size goes only to the row
                        // that still shows the measured folder.
                        auto target = RowShowing(*List, shown, i);
                        if (target && IsSameFile(target->File(), dev, ino)) {
                            target->SetFileSize(walker->PhysicalTotalSize());
                            List->RefreshPic(target);
                        }
                    }
                }
            }
            ++i;
            if (walker->Cancel() || !List) break;
            fw::Thread::YieldNow();
        } while (i <= count);
        if (List) List->KillFolderSizeCounter();
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "FolderSize.Run");
    }
}
