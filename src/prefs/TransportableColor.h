#pragma once

#include <cstdint>
#include <string>
#include "platform/fw/values/Color.h"
#include "prefs/TransportableItem.h"

// A colour, element "color": red, green and blue in decimal joined by ",". A part that
// is missing when read counts as 0.
class TransportableColor : public TransportableItem {
public:
    TransportableColor() = default;
    explicit TransportableColor(fw::Color value);
    // Reads the element's first child's text; an element without children leaves the
    // default. NilObjectException for nil.
    explicit TransportableColor(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 7; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    fw::Color Value;
};
