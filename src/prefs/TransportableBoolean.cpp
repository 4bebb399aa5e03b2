/*
 * Stores a truth value as the text "1" or "0" in a "boolean" element.
 */
#include "prefs/TransportableBoolean.h"

#include "prefs/TransportManager.h"

TransportableBoolean::TransportableBoolean(bool value) : Value(value) {}

TransportableBoolean::TransportableBoolean(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlNode> text = node->FirstChild();
    // Only the exact text "1" means true; "true" or "01" reads as false.
    if (text) Value = text->Value() == "1";
}

fw::Ref<fw::XmlElement> TransportableBoolean::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("boolean");
    e->AppendChild(TransportManager::NewXMLText(Value ? "1" : "0"));
    return e;
}
