#pragma once

// The plug-in kit's picture and movie tests, on the shared MIME database: a picture is an
// image/* type, a movie a video/* type. The name's extension decides; only a file whose
// name does not settle it (no extension, one no type claims, or one several types claim)
// has its first bytes looked at.
// Folders, missing items, broken aliases and anything that is not a regular file answer
// False, and nothing but a regular file is ever opened.

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

bool IsPictureFileMBS(const fw::Ref<fw::FolderItem>& item);   // nil answers False
bool IsMovieFileMBS(const fw::Ref<fw::FolderItem>& item);     // nil answers False

}   // namespace pluginkit
