#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Array.h"
#include "prefs/TransportableItem.h"

// An ordered list of values, element "array". A position may hold nil (a child element
// the decoder did not know, or a nil a caller stored); such positions are skipped when
// the array is written.
class TransportableArray : public TransportableItem {
public:
    TransportableArray() = default;
    // Every child node of the element, decoded in order; nil for nil.
    explicit TransportableArray(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 5; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    // nil for an index outside 0..Count()-1.
    fw::Ref<TransportableItem> Item(int32_t index) const;
    // The "=Item" setter: OutOfBoundsException outside 0..Count()-1.
    void Item(int32_t index, const fw::Ref<TransportableItem>& value);
    void Append(const fw::Ref<TransportableItem>& value);
    int32_t Count() const;        // nil positions included
    void Remove(int32_t index);   // OutOfBoundsException outside 0..Count()-1
    // Whether a text value (type 1) equal to `text` (case ignored) is in the array.
    bool HasString(const std::string& text) const;

private:
    fw::Array<fw::Ref<TransportableItem>> Values;
};
