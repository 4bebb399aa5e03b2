/*
 * Walks the rows of a file view once and gives each qualifying file a picture of its own. The view
 * may change while a picture is decoded, so the run notes which record and file it started from
 * and looks the row up again before handing the picture over. Stop works by flag and by releasing
 * List, and the loop tests both.
 */
#include "fileview/threads/ThumbnailThread.h"

#include "core/RuntimeExceptionPlus.h"
#include "fileview/DragCanvas.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Text.h"

using namespace fw;

namespace {

const std::string kPictureExtensions =
    ".jfx;.tif;.tiff;.bmp;.jp2;.gif.jfif;.jpe;.jpeg;.jpg;.png;.mac;.pct;.pic;.pict;.gif;.psd";

}   // namespace

tThumbnailView::tThumbnailView() = default;
tThumbnailView::~tThumbnailView() = default;

void tThumbnailView::Stop()
{
    CancelMe = true;
    List = nullptr;
}

bool tThumbnailView::Qualifies(const Ref<FolderItem>& file)
{
    const std::string ext = Lowercase(FileCommands::ExtractExtension(file));
    return !ext.empty() && kPictureExtensions.find(ext) != std::string::npos;
}

void tThumbnailView::Event_Run()
{
    try {
        if (!List) return;
        const int32_t last = List->ListCount();
        bool anySet = false;
        for (int32_t i = 0; i <= last; ++i) {
            if (CancelMe || !List) break;
            if (auto item = List->Item(i)) {
                // Taken before the decoding: this record, not the row number, finds the item again
                // afterwards.
                auto shown = item->GetNativeFileRecord();
                auto record = item->FileRecord();
                if (shown && record && record->Exists()) {
                    auto file = record->TransientFile();
                    if (file && Qualifies(file)) {
                        const uint64_t dev = file->DeviceNumber(), ino = file->InodeNumber();
                        auto pic = file->OpenAsPicture(item->iconSize);
                        // The view went on while the picture was decoded.
                        if (CancelMe || !List) break;
                        const int32_t at = List->RowOf(shown, i);
                        // The picture is dropped if the record's row is gone or another file now
                        // stands at the path, which shows in a changed device or inode number.
                        if (at >= 0 && file->DeviceNumber() == dev && file->InodeNumber() == ino) {
                            List->SetThumbnailPic(at, pic);
                            List->RefreshPic(List->Item(at));
                            anySet = true;
                        }
                    }
                }
            }
            // Yields after skipped items too, so a long folder without pictures does not hold up
            // the other threads.
            Thread::YieldNow();
        }
        if (anySet && List && !CancelMe) {
            List->Update();
            List->KillThumbnailThread();
        }
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "tThumbnailView.Run");
    }
}
