/*
 * Carries a whole number as the decimal text of a single node.
 */
#include "prefs/TransportableInteger.h"

#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Text.h"
#include "prefs/TransportManager.h"

TransportableInteger::TransportableInteger(int32_t value) : Value(value) {}

TransportableInteger::TransportableInteger(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlNode> text = node->FirstChild();
    // The text goes through Val, the number reader TransportableDouble also uses, and is then
    // narrowed to 32 bits; without text, Value stays 0.
    if (text) Value = fw::ToInt32(fw::Val(text->Value()));
}

fw::Ref<fw::XmlElement> TransportableInteger::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("integer");
    e->AppendChild(TransportManager::NewXMLText(fw::Str(Value)));
    return e;
}
