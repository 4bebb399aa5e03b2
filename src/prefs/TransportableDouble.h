#pragma once

#include <cstdint>
#include <string>

#include "prefs/TransportableItem.h"

// A real number, element "double".
class TransportableDouble : public TransportableItem {
public:
    TransportableDouble() = default;
    explicit TransportableDouble(double value);
    // Reads the element's first child's text; an element without children leaves the
    // default. NilObjectException for nil.
    explicit TransportableDouble(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 3; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    double Value = 0;
};
