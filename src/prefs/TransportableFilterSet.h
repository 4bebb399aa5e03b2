#pragma once

#include <cstdint>

#include "platform/fw/values/Array.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableItem.h"

// The filter drawer's saved filters, element "Filters" (which the document decoder does
// not read back). Each filter is an array whose items nothing fixes.
class TransportableFilterSet : public TransportableItem {
public:
    TransportableFilterSet() = default;
    // Takes nothing from the array: nothing in the program makes a set this way.
    explicit TransportableFilterSet(const fw::Array<fw::Ref<TransportableArray>>& filters);
    explicit TransportableFilterSet(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 0; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;   // NilObjectException for a nil filter

    fw::Array<fw::Ref<TransportableArray>> Filters;
};
