#include "prefs/TransportableFolderItem.h"

#include <string>
#include <utility>

#include "core/MGlobals.h"
#include "fs/FolderLook.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/values/Base64.h"
#include "prefs/TransportManager.h"

TransportableFolderItem::TransportableFolderItem(const fw::Ref<fw::FolderItem>& value) : Value(value) {}

TransportableFolderItem::TransportableFolderItem(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlNode> text = node->FirstChild();
    if (!text) return;
    std::string info = fw::DecodeBase64(text->Value());
    if (info.empty()) return;
    // Found again on a worker, as the program starts: the folder may be on a disk that does
    // not answer. Until it answers, the setting names the folder by the path it was saved at.
    const auto found = ReadOnWorkerWithin<fw::Ref<fw::FolderItem>>(
        [info] { return fw::GetFolderItem(info, fw::PathTypeAbsolute); }, MGlobals::StartPatienceMs);
    fw::fsys::ItemRecord known;
    if (found) Value = *found;
    else if (fw::ParseSaveInfo(info, known) && !known.path.empty()) Value = fw::FolderItem::FromPath(known.path);
    read_ = std::move(info);
}

fw::Ref<fw::XmlElement> TransportableFolderItem::AsXMLElement()
{
    if (!Value) return nullptr;
    // Read on a worker, a copy: a save on the window's thread waits at most so long for a disk
    // that does not answer.
    const std::string path = Value->NativePath();
    const auto read = ReadOnWorkersFor<std::string>(
        {[copy = fw::FolderItem::FromPath(path)] { return copy->GetSaveInfo(nullptr, 2); }}, kClosingPatienceMs);
    std::string info;
    if (read[0]) {
        info = *read[0];
    } else {
        fw::fsys::ItemRecord known;
        info = fw::ParseSaveInfo(read_, known) && known.path == path ? read_ : fw::SaveInfoOfPath(path);
    }
    std::string text = fw::EncodeBase64(info, 76);
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("file");
    e->AppendChild(TransportManager::NewXMLText(text));
    return e;
}
