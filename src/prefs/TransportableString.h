#pragma once

#include <cstdint>
#include <string>

#include "prefs/TransportableItem.h"

// A text value, element "string"; any bytes are written and read back unchanged (text
// that XML cannot carry is written in the marked Base64 form of TransportManager).
class TransportableString : public TransportableItem {
public:
    TransportableString() = default;
    explicit TransportableString(std::string value);
    // Reads the element's first child's text; an element without children leaves the
    // default. NilObjectException for nil.
    explicit TransportableString(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 1; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    std::string Value;
};
