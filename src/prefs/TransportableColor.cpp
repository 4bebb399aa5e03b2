/*
 * Converts a colour to and from one text node of three decimal numbers; the reader takes the parts
 * in the same red, green, blue order in which AsXMLElement joins them.
 */
#include "prefs/TransportableColor.h"

#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Text.h"
#include "prefs/TransportManager.h"

TransportableColor::TransportableColor(fw::Color value) : Value(value) {}

TransportableColor::TransportableColor(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlNode> text = node->FirstChild();
    if (!text) {
        Value = fw::Color(0, 0, 0);
        return;
    }
    // A part that is missing reads as 0, so one short colour does not lose the whole
    // preferences document.
    fw::Array<std::string> parts = fw::Split(text->Value(), ",");
    // Parts are taken by position, and an index past the end gives 0: "255,128" reads as red 255,
    // green 128, blue 0.
    auto part = [&](int64_t i) { return i < parts.Count() ? fw::ToInt32(fw::Val(parts[i])) : 0; };
    Value = fw::RGB(part(0), part(1), part(2));
}

fw::Ref<fw::XmlElement> TransportableColor::AsXMLElement()
{
    fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("color");
    e->AppendChild(TransportManager::NewXMLText(fw::Str(static_cast<int32_t>(Value.Red)) + "," +
                                                fw::Str(static_cast<int32_t>(Value.Green)) + "," +
                                                fw::Str(static_cast<int32_t>(Value.Blue))));
    return e;
}
