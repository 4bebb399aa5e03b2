#pragma once

#include <string>

namespace fw::fsys {

// The longest name, in bytes, the file system holding `folder` accepts; 0 where it does not say.
// It asks the folder's file system, so the status seam (SetStatHook) sees it as a read of
// `folder`.
long NameMax(const std::string& folder);

}   // namespace fw::fsys
