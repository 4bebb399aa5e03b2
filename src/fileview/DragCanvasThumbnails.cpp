// The file view's thumbnail thread: starting it, detaching it and taking its pictures.
#include "fileview/DragCanvas.h"

#include "fileview/threads/ThumbnailThread.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

void DragCanvas::StartThumbnailThread()
{
    KillThumbnailThread();
    auto self = std::static_pointer_cast<DragCanvas>(weak_from_this().lock());
    if (!self) return;   // a view not held by reference cannot be handed to a thread
    auto thread = New<tThumbnailView>();
    thread->List = self;
    Thumbnails = thread;
    thread->Run();
}

void DragCanvas::KillThumbnailThread()
{
    if (!Thumbnails) return;
    auto thread = Thumbnails;
    Thumbnails = nullptr;
    thread->Stop();
}

void DragCanvas::SetThumbnailPic(int32_t index, const Ref<Picture>& pic)
{
    auto item = Item(index);
    if (!item) throw OutOfBoundsException();
    item->SetThumbnailPic(pic);
}
