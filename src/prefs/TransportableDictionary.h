#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Dictionary.h"
#include "prefs/TransportableItem.h"

// A map from text keys to values, element "dictionary" of "item" elements (a "key"
// element, then the value's element). Keys match without regard to case and keep the
// order in which they were first stored. A key may hold nil, which is not written.
class TransportableDictionary : public TransportableItem {
public:
    TransportableDictionary();
    // Every child node of the element is an entry. NilObjectException for an entry
    // without a "key" element or with an empty one.
    explicit TransportableDictionary(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 6; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    int32_t Count() const;
    std::string Key(int32_t index) const;   // OutOfBoundsException outside 0..Count()-1
    bool HasKey(const std::string& key) const;
    // The value of a present key (possibly nil); nil for an absent key.
    fw::Ref<TransportableItem> Value(const std::string& key) const;
    // The "=Value" setter: adds the key or replaces its value; nil is stored like any value.
    void Value(const std::string& key, const fw::Ref<TransportableItem>& value);
    fw::Ref<TransportableItem> LookUp(const std::string& key, const fw::Ref<TransportableItem>& defaultValue) const;

private:
    fw::Ref<fw::Dictionary> pDict;
};
