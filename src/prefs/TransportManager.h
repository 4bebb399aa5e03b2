#pragma once

#include <string>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Xml.h"
#include "prefs/TransportableItem.h"

// Makes the XML nodes that values write themselves into, turns a value tree into the
// document text and an XML node back into a value.
namespace TransportManager {

// A new element / text node of the shared document, attached to nothing.
fw::Ref<fw::XmlElement> NewXMLElement(const std::string& name);
fw::Ref<fw::XmlTextNode> NewXMLText(const std::string& text);

// The complete text of a document whose root element "TransportableItem" holds the
// item's element. Exceptions from the item's writer pass to the caller.
std::string Save(const fw::Ref<TransportableItem>& item);

// The value that a document node, a "TransportableItem" element or a value element
// describes; nil for nil and for every element name it does not know.
// NilObjectException for a document or "TransportableItem" element without a child.
fw::Ref<TransportableItem> DecodeTransportableItem(const fw::Ref<fw::XmlNode>& node);

// The "TrovexWindow" elements of every window set decoded in this run, in document order.
inline fw::Array<fw::Ref<fw::XmlNode>> TrovexWindowSets;

}  // namespace TransportManager
