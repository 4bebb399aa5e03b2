/*
 * Carries a real number as the text of a single node, using Str to write and Val to read.
 */
#include "prefs/TransportableDouble.h"

#include "platform/fw/values/Text.h"
#include "prefs/TransportManager.h"

TransportableDouble::TransportableDouble(double value) : Value(value) {}

TransportableDouble::TransportableDouble(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlNode> text = node->FirstChild();
    // With no text node, Value keeps the 0 set by its member initializer.
    if (text) Value = fw::Val(text->Value());
}

fw::Ref<fw::XmlElement> TransportableDouble::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("double");
    e->AppendChild(TransportManager::NewXMLText(fw::Str(Value)));
    return e;
}
