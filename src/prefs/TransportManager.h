#pragma once

#include <string>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Xml.h"
#include "prefs/TransportableItem.h"

// Makes the XML nodes that values write themselves into, turns a value tree into the
// document text and an XML node back into a value.
namespace TransportManager {

// A new element / text node of the shared document, attached to nothing. NewXMLText
// raises XmlException for text that XML cannot carry (fw::IsXmlText); text that may hold
// any bytes (names, typed text) goes through NewTextElement instead.
fw::Ref<fw::XmlElement> NewXMLElement(const std::string& name);
fw::Ref<fw::XmlTextNode> NewXMLText(const std::string& text);

// A new element `name` whose only child holds `text`, any bytes. Text that XML can carry
// is written as it is; other text (bytes that are not UTF-8, control characters) is
// written in Base64 and the element marked encoding="base64", so the document always
// loads and ElementText gives the same bytes back.
fw::Ref<fw::XmlElement> NewTextElement(const std::string& name, const std::string& text);
// The text of an element written by NewTextElement: its first child's text, decoded when
// the element is marked; "" for an element without children. Elements of documents
// written before the mark existed read as plain text.
std::string ElementText(const fw::Ref<fw::XmlNode>& element);
// Whether the element carries the Base64 mark. MarkEncoded sets it; a marked element
// without children reads as "".
bool IsEncoded(const fw::Ref<fw::XmlNode>& element);
void MarkEncoded(const fw::Ref<fw::XmlElement>& element);

// The complete text of a document whose root element "TransportableItem" holds the
// item's element. Exceptions from the item's writer pass to the caller.
std::string Save(const fw::Ref<TransportableItem>& item);

// The value that a document node, a "TransportableItem" element or a value element
// describes; nil for nil and for every element name it does not know.
// NilObjectException for a document or "TransportableItem" element without a child.
fw::Ref<TransportableItem> DecodeTransportableItem(const fw::Ref<fw::XmlNode>& node);

// The "TrovexWindow" elements of every window set decoded in this run, in document order.
inline fw::Array<fw::Ref<fw::XmlNode>> TrovexWindowSets;

}   // namespace TransportManager
