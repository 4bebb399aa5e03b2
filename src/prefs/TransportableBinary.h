#pragma once

#include <cstdint>
#include <string>

#include "prefs/TransportableItem.h"

// A byte string, element "binary", in Base64 lines of 76 characters.
class TransportableBinary : public TransportableItem {
public:
    TransportableBinary() = default;
    explicit TransportableBinary(std::string value);
    // Reads the element's first child's text; an element without children leaves the
    // default. NilObjectException for nil.
    explicit TransportableBinary(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 9; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    std::string Value;
};
