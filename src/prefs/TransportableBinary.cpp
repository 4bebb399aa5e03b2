/*
 * Carries raw bytes in Value and converts them to and from the Base64 text of a "binary" element.
 */
#include "prefs/TransportableBinary.h"

#include "platform/fw/values/Base64.h"
#include "prefs/TransportManager.h"

TransportableBinary::TransportableBinary(std::string value) : Value(std::move(value)) {}

TransportableBinary::TransportableBinary(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlNode> text = node->FirstChild();
    if (text) Value = fw::DecodeBase64(text->Value());
}

fw::Ref<fw::XmlElement> TransportableBinary::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("binary");
    // Encoded whatever the bytes are, so no encoding mark is needed and the reading constructor
    // decodes without looking for one.
    e->AppendChild(TransportManager::NewXMLText(fw::EncodeBase64(Value, 76)));
    return e;
}
