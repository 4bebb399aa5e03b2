/*
 * Holds an ordered list of values and converts it to and from an "array" element, leaving the
 * conversion of each entry to TransportManager or to the entry itself. The loops over the entries
 * yield to the event loop after each step, so a long list does not hold up the program.
 */
#include "prefs/TransportableArray.h"

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableString.h"

TransportableArray::TransportableArray(const fw::Ref<fw::XmlNode>& node)
{
    if (!node) return;
    for (fw::Ref<fw::XmlNode> child = node->FirstChild(); child; child = child->NextSibling()) {
        // Nil is appended too, which keeps positions in line with the child nodes: an unknown
        // second child of three gives Count 3 and a nil Item(1).
        Values.Append(TransportManager::DecodeTransportableItem(child));
        fw::YieldToEventLoop();
    }
}

fw::Ref<fw::XmlElement> TransportableArray::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("array");
    for (const fw::Ref<TransportableItem>& value : Values) {
        // An empty position has no element; writing the others keeps the document usable.
        if (value) {
            fw::Ref<fw::XmlElement> child = value->AsXMLElement();
            // Skipping closes the gap: a list of a, nil, b is written as two elements and reads
            // back with b at index 1 instead of 2.
            if (child) e->AppendChild(child);
        }
        fw::YieldToEventLoop();
    }
    return e;
}

fw::Ref<TransportableItem> TransportableArray::Item(int32_t index) const
{
    if (index < 0 || index >= Values.Count()) return nullptr;
    return Values[index];
}

void TransportableArray::Item(int32_t index, const fw::Ref<TransportableItem>& value) { Values[index] = value; }

void TransportableArray::Append(const fw::Ref<TransportableItem>& value) { Values.Append(value); }

int32_t TransportableArray::Count() const { return static_cast<int32_t>(Values.Count()); }

void TransportableArray::Remove(int32_t index) { Values.Remove(index); }

bool TransportableArray::HasString(const std::string& text) const
{
    for (const fw::Ref<TransportableItem>& value : Values) {
        if (value && value->Type() == 1) {
            fw::Ref<TransportableString> s = value.As<TransportableString>();
            // The first match ends the search, so duplicates make no difference.
            if (s && fw::EqualsCI(s->Value, text)) return true;
        }
        fw::YieldToEventLoop();
    }
    return false;
}
