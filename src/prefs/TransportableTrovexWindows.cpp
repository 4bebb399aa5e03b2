/*
 * Writes the saved windows as children of one element, but on reading only hands the raw child
 * nodes to a list shared through TransportManager, without decoding them.
 */
#include "prefs/TransportableTrovexWindows.h"

#include "platform/fw/runtime/EventLoop.h"
#include "prefs/TransportManager.h"

TransportableTrovexWindows::TransportableTrovexWindows() : SavedWindows(std::make_shared<WindowArray>()) {}

// A null pointer is replaced by a new empty array, because AsXMLElement dereferences SavedWindows
// without a check.
TransportableTrovexWindows::TransportableTrovexWindows(std::shared_ptr<WindowArray> windows)
    : SavedWindows(windows ? std::move(windows) : std::make_shared<WindowArray>())
{}

TransportableTrovexWindows::TransportableTrovexWindows(const fw::Ref<fw::XmlNode>& node) : TransportableTrovexWindows()
{
    if (!node) return;
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        fw::Ref<fw::XmlNode> child = node->Child(i);
        // Appends without clearing, so nodes already in the shared list stay ahead of these.
        if (child) TransportManager::TrovexWindowSets.Append(child);
        fw::YieldToEventLoop();
    }
}

fw::Ref<fw::XmlElement> TransportableTrovexWindows::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("TrovexSet");
    for (const fw::Ref<TransportableItem>& window : *SavedWindows) {
        if (window) {
            fw::Ref<fw::XmlElement> child = window->AsXMLElement();
            // A window may answer nil for its element; it is then left out, as a nil entry is.
            if (child) e->AppendChild(child);
        }
        fw::YieldToEventLoop();
    }
    return e;
}
