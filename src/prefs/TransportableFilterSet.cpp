/*
 * Reads and writes a list of filters as the direct children of one element, leaving the content of
 * each filter to TransportableArray.
 */
#include "prefs/TransportableFilterSet.h"

#include "platform/fw/runtime/EventLoop.h"
#include "prefs/TransportManager.h"

TransportableFilterSet::TransportableFilterSet(const fw::Array<fw::Ref<TransportableArray>>&) {}

TransportableFilterSet::TransportableFilterSet(const fw::Ref<fw::XmlNode>& node)
{
    // A nil node gives an empty set here, not an exception.
    if (!node) return;
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        fw::Ref<fw::XmlNode> child = node->Child(i);
        // The child's element name is not checked; each child becomes one filter, in document
        // order.
        if (child) Filters.Append(fw::New<TransportableArray>(child));
        fw::YieldToEventLoop();
    }
}

fw::Ref<fw::XmlElement> TransportableFilterSet::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("Filters");
    for (const fw::Ref<TransportableArray>& filter : Filters) {
        e->AppendChild(filter->AsXMLElement());
        fw::YieldToEventLoop();
    }
    return e;
}
