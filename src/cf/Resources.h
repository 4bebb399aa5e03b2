#pragma once

#include <functional>
#include <string>

#include "core/MakerSite.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Picture.h"

// The program's own files, loaded by name ("TabClose.png") from the application
// bundle's resource folder. Each call asks the main bundle afresh and reads the file; a
// picture's decoding is kept per content, and each call answers a copy of its own.
namespace Resources {

// The file of that name (split at the first "." into resource name and type). A name
// that is not in the bundle raises CFNilObjectException with the trail lines; a file
// found but gone when tested is reported in a message box and returned as it is.
fw::Ref<fw::FolderItem> GetFile(const std::string& name);
// The decoded PNG with its transparency; a blank 32x32 picture when the file is gone,
// a blank 10x10 one when it holds no PNG.
fw::Ref<fw::Picture> GetPNGPicture(const std::string& name);
fw::Ref<fw::FolderItem> GetResourceFolder();

// The message box GetFile shows (fw::MsgBox); tests put a recorder in its place.
// Answers the previous one; nil restores fw::MsgBox.
using MessageShower = std::function<void(const std::string& text)>;
MessageShower SetMessageShower(MessageShower shower);

// Test seam: called with the item GetFile found, before its existence test (a test
// deletes the file there to reach the found-but-gone case). Nil removes it.
void SetAfterLookupForTesting(std::function<void(const fw::Ref<fw::FolderItem>&)> hook);

// The addresses the message names.
inline constexpr const char* kWebSite = MakerSite::kSite;
inline constexpr const char* kProductsPage = "https://www.quenbrook.com/products.php";

}   // namespace Resources
