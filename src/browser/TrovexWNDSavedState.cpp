// The window's saved state: the "TrovexWindow" element written at quit and read back at start.

#include "browser/TrovexWND.h"

#include "platform/fw/values/Xml.h"

fw::Ref<fw::XmlElement> TrovexWND::AsXMLElement() { return nullptr; }
void TrovexWND::RestoreFrom(const fw::Ref<fw::XmlNode>& node) {}
