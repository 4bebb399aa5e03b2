#pragma once

#include <cstdint>
#include <string>

#include "prefs/TransportableItem.h"

// A whole number, element "integer", written in decimal.
class TransportableInteger : public TransportableItem {
public:
    TransportableInteger() = default;
    explicit TransportableInteger(int32_t value);
    // Reads the element's first child's text; an element without children leaves the
    // default. NilObjectException for nil.
    explicit TransportableInteger(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 2; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    int32_t Value = 0;
};
