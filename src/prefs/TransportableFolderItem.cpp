#include "prefs/TransportableFolderItem.h"

#include "platform/fw/values/Base64.h"
#include "prefs/TransportManager.h"

TransportableFolderItem::TransportableFolderItem(const fw::Ref<fw::FolderItem>& value) : Value(value) {}

TransportableFolderItem::TransportableFolderItem(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlNode> text = node->FirstChild();
    if (!text) return;
    std::string info = fw::DecodeBase64(text->Value());
    if (info.empty()) return;
    Value = fw::GetFolderItem(info, fw::PathTypeAbsolute);
}

fw::Ref<fw::XmlElement> TransportableFolderItem::AsXMLElement()
{
    if (!Value) return nullptr;
    std::string text = fw::EncodeBase64(Value->GetSaveInfo(nullptr, 2), 76);
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("file");
    e->AppendChild(TransportManager::NewXMLText(text));
    return e;
}
