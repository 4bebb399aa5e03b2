#include "prefs/TransportableString.h"

#include "prefs/TransportManager.h"

TransportableString::TransportableString(std::string value) : Value(std::move(value)) {}

TransportableString::TransportableString(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlNode> text = node->FirstChild();
    if (text) Value = text->Value();
}

fw::Ref<fw::XmlElement> TransportableString::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("string");
    e->AppendChild(TransportManager::NewXMLText(Value));
    return e;
}
