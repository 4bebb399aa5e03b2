#pragma once

#include <cstdint>

#include "platform/fw/values/Array.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableItem.h"

// The user's colour themes, element "All_Themes": one "array" per theme, holding the
// theme's name (TransportableString) and its 20-byte record (TransportableBinary).
class TransportableThemes : public TransportableItem {
public:
    TransportableThemes() = default;
    // Every child node becomes one theme; nil leaves the set empty.
    explicit TransportableThemes(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 0; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;   // NilObjectException for a nil theme

    fw::Array<fw::Ref<TransportableArray>> MyThemes;
};
