#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "prefs/TransportableItem.h"

// A reference to a file or folder, element "file": the item's save information in Base64
// lines of 76 characters. Value is nil when nothing was stored or the saved item can no
// longer be found; a nil value writes no element at all (AsXMLElement answers nil).
// AsXMLElement reads the item on a worker; when its disk does not answer soon, it writes the
// save information it was read with, if that names the same path, else the path alone.
class TransportableFolderItem : public TransportableItem {
public:
    TransportableFolderItem() = default;
    explicit TransportableFolderItem(const fw::Ref<fw::FolderItem>& value);
    explicit TransportableFolderItem(const fw::Ref<fw::XmlNode>& node);

    int32_t Type() const override { return 8; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    fw::Ref<fw::FolderItem> Value;

private:
    std::string read_;   // the save information the value was read from
};
