#pragma once

#include <cstdint>

#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Xml.h"

// A value that can be written into the preferences document and read back from it.
// Type codes live only in memory: 1 text, 2 whole number, 3 real number, 4 truth value,
// 5 array, 6 dictionary, 7 colour, 8 file reference, 9 byte string, 0 the composite sets
// and the browser window. Each implementing class also has a constructor from the
// fw::Ref<fw::XmlNode> of its element, which the decoder calls.
class TransportableItem {
public:
    virtual ~TransportableItem() = default;
    virtual int32_t Type() const = 0;
    // The value as one element (with its subtree) of TransportManager's shared document.
    virtual fw::Ref<fw::XmlElement> AsXMLElement() = 0;
};
