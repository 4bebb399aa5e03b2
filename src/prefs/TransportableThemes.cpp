/*
 * Reads and writes the list of themes as the direct children of one element, with
 * TransportableArray handling what is inside each.
 */
#include "prefs/TransportableThemes.h"

#include "platform/fw/runtime/EventLoop.h"
#include "prefs/TransportManager.h"

TransportableThemes::TransportableThemes(const fw::Ref<fw::XmlNode>& node)
{
    if (!node) return;
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        fw::Ref<fw::XmlNode> child = node->Child(i);
        // Themes are appended in document order, and AsXMLElement writes them in list order, so
        // positions survive a save and reload.
        if (child) MyThemes.Append(fw::New<TransportableArray>(child));
        fw::YieldToEventLoop();
    }
}

fw::Ref<fw::XmlElement> TransportableThemes::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("All_Themes");
    for (const fw::Ref<TransportableArray>& theme : MyThemes) {
        e->AppendChild(theme->AsXMLElement());
        fw::YieldToEventLoop();
    }
    return e;
}
