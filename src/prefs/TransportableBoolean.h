#pragma once

#include <cstdint>
#include <string>

#include "prefs/TransportableItem.h"

// A truth value, element "boolean": "1" or "0"; only "1" reads True.
class TransportableBoolean : public TransportableItem {
public:
    TransportableBoolean() = default;
    explicit TransportableBoolean(bool value);
    // Reads the element's first child's text; an element without children leaves the
    // default. NilObjectException for nil.
    explicit TransportableBoolean(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 4; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    bool Value = false;
};
