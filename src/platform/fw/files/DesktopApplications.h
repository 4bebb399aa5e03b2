#pragma once

// Whether the desktop has an application that opens a document, by the freedesktop.org rules
// that the desktop's opener follows: the document's type (by name and first bytes) or a
// type it inherits from is claimed by an installed application (its .desktop entry's MimeType,
// the folders' mimeinfo.cache, or a default or added association of a mimeapps.list) that no
// mimeapps.list removes.

#include <string>

namespace fw {

// True as well when the type database cannot name the document's type.
bool HasApplicationFor(const std::string& documentPath);

}   // namespace fw
