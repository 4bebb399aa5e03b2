#pragma once

#include <cstdint>
#include <memory>

#include "platform/fw/values/Array.h"
#include "prefs/TransportableItem.h"

// The browser windows open at quit, element "TrovexSet" holding each window's own
// "TrovexWindow" element, front window first. The browser window class implements
// TransportableItem; the set treats its entries as opaque values.
class TransportableTrovexWindows : public TransportableItem {
public:
    using WindowArray = fw::Array<fw::Ref<TransportableItem>>;

    TransportableTrovexWindows();
    // Keeps the caller's array itself (shared, not copied).
    explicit TransportableTrovexWindows(std::shared_ptr<WindowArray> windows);
    // Appends each child of the element to TransportManager::TrovexWindowSets;
    // SavedWindows stays empty. nil does nothing.
    explicit TransportableTrovexWindows(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 0; }
    // nil entries are skipped.
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    std::shared_ptr<WindowArray> SavedWindows;
};
