/*
 * Keeps named preference values in a dictionary and turns them into nested XML and back. Reading
 * passes each entry's value element to TransportManager, which picks the value's class, and stores
 * the result through the Value setter; writing asks each value for its own element, so nested
 * containers recurse. Both directions give the event loop a turn after each entry.
 */
#include "prefs/TransportableDictionary.h"

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"
#include "prefs/TransportManager.h"

TransportableDictionary::TransportableDictionary() : pDict(fw::New<fw::Dictionary>()) {}

// Delegates to the default constructor so that pDict exists before the first entry is stored.
TransportableDictionary::TransportableDictionary(const fw::Ref<fw::XmlNode>& node) : TransportableDictionary()
{
    if (!node) throw fw::NilObjectException();
    for (fw::Ref<fw::XmlNode> entry = node->FirstChild(); entry; entry = entry->NextSibling()) {
        fw::Ref<fw::XmlNode> keyElement;
        fw::Ref<fw::XmlNode> valueElement;
        for (fw::Ref<fw::XmlNode> part = entry->FirstChild(); part; part = part->NextSibling()) {
            // Only the name "key" is recognised; any other child counts as the value, and the last
            // one wins if there are several. The two may come in either order.
            if (part->Name() == "key") keyElement = part;
            else valueElement = part;
        }
        if (!keyElement) throw fw::NilObjectException("A dictionary entry has no key");
        // A childless key is accepted only when it carries the encoded mark, which is how
        // AsXMLElement writes the key "".
        if (!keyElement->FirstChild() && !TransportManager::IsEncoded(keyElement))
            throw fw::NilObjectException("A dictionary entry has an empty key");
        // Goes through the setter, so a key that occurs twice in the document ends with the later
        // value.
        Value(TransportManager::ElementText(keyElement), TransportManager::DecodeTransportableItem(valueElement));
        fw::YieldToEventLoop();
    }
}

fw::Ref<fw::XmlElement> TransportableDictionary::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("dictionary");
    // Count() is read again on each pass; the class offers no way to remove a key, so an index
    // once in range stays in range.
    for (int32_t i = 0; i < Count(); ++i) {
        std::string key = Key(i);
        fw::Ref<TransportableItem> value = Value(key);
        fw::Ref<fw::XmlElement> valueElement = value ? value->AsXMLElement() : nullptr;
        // A key without a value (nil, or a file value holding no file) is left out: it would
        // read back as absent anyway.
        if (valueElement) {
            fw::Ref<fw::XmlElement> item = TransportManager::NewXMLElement("item");
            fw::Ref<fw::XmlElement> keyElement = TransportManager::NewTextElement("key", key);
            // An empty "key" element reads as a broken entry; marked, it reads as the key "".
            if (key.empty()) TransportManager::MarkEncoded(keyElement);
            item->AppendChild(keyElement);
            item->AppendChild(valueElement);
            e->AppendChild(item);
        }
        fw::YieldToEventLoop();
    }
    return e;
}

int32_t TransportableDictionary::Count() const { return static_cast<int32_t>(pDict->Count()); }

std::string TransportableDictionary::Key(int32_t index) const { return pDict->Key(index).StringValue(); }

bool TransportableDictionary::HasKey(const std::string& key) const { return pDict->HasKey(key); }

fw::Ref<TransportableItem> TransportableDictionary::Value(const std::string& key) const
{
    if (!pDict->HasKey(key)) return nullptr;
    return pDict->Value(key).ObjectValue<TransportableItem>();
}

void TransportableDictionary::Value(const std::string& key, const fw::Ref<TransportableItem>& value)
{
    pDict->SetValue(key, fw::Variant(value));
}

fw::Ref<TransportableItem> TransportableDictionary::LookUp(const std::string& key,
                                                           const fw::Ref<TransportableItem>& defaultValue) const
{
    // The default stands in only for an absent key: a key that is present but holds nil answers
    // nil.
    if (!pDict->HasKey(key)) return defaultValue;
    return pDict->Value(key).ObjectValue<TransportableItem>();
}
