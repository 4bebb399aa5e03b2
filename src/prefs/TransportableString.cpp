/*
 * Leaves both directions to TransportManager's ElementText and NewTextElement, the pair that
 * dictionary keys also use, so their encodings must stay matched.
 */
#include "prefs/TransportableString.h"

#include "prefs/TransportManager.h"

TransportableString::TransportableString(std::string value) : Value(std::move(value)) {}

TransportableString::TransportableString(const fw::Ref<fw::XmlNode>& node)
{
    Value = TransportManager::ElementText(node);
}

fw::Ref<fw::XmlElement> TransportableString::AsXMLElement()
{
    return TransportManager::NewTextElement("string", Value);
}
