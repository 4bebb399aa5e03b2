#pragma once

// The desktop's images for the system's own icons, named by a creator and a type code as Icon
// Services named them ("macs" "fold", "macs" "ftrh", ...): the icon theme's image, else the
// style's nearest standard one. Icon Services and the window toolbars read them here.

#include <string>

class QIcon;

namespace fw {

// The icon of a type code (four characters); a type not in the table gives the generic
// document's icon. The creator is accepted as given: every code in the table is the system's.
QIcon SystemIcon(const std::string& creator, const std::string& type);

}   // namespace fw
