#pragma once

#include <functional>
#include <string>

#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

// The project pictures that the shared controls draw: the search field's pieces and clear
// button, the halves of the add and remove buttons, the filter column's edit button. They
// belong to the application shell, which installs a source that loads them from the bundle
// once per run; tests install their own. Without a source the controls draw stand-ins of
// their own (the clear button and its mask, numbers 254 and 255, come from the application's
// artwork when it has them), and each name gives the same object on every call, so a mask
// drawn into it stays.
namespace ProjectPictures {

// Answers the picture of a file name ("LeftSearchCap.tiff", "PicAdd.pct", "254"), nil for none.
using Source = std::function<fw::Ref<fw::Picture>(const std::string& fileName)>;
void SetSource(Source source);   // nil: the stand-ins
fw::Ref<fw::Picture> Get(const std::string& fileName);

inline fw::Ref<fw::Picture> LeftSearchCap() { return Get("LeftSearchCap.tiff"); }
inline fw::Ref<fw::Picture> LeftSearchCapMask() { return Get("LeftSearchCapMask.tiff"); }
inline fw::Ref<fw::Picture> MiddleSearch() { return Get("MiddleSearch.tiff"); }
inline fw::Ref<fw::Picture> RightSearchCap() { return Get("RightSearchCap.tiff"); }
inline fw::Ref<fw::Picture> RightSearchCapMask() { return Get("RightSearchCapMask.tiff"); }
inline fw::Ref<fw::Picture> clearPressed() { return Get("clearPressed.tiff"); }
// The picture resources of the clear button (254) and its mask (255).
inline fw::Ref<fw::Picture> ResourcePicture(int id) { return Get(std::to_string(id)); }

inline fw::Ref<fw::Picture> PicAdd() { return Get("PicAdd.pct"); }
inline fw::Ref<fw::Picture> PicAddDisabled() { return Get("PicAddDisabled.pct"); }
inline fw::Ref<fw::Picture> PicAddPressed() { return Get("PicAddPressed.pct"); }
inline fw::Ref<fw::Picture> PicRemove() { return Get("PicRemove.pct"); }
inline fw::Ref<fw::Picture> PicRemoveDisabled() { return Get("PicRemoveDisabled.pct"); }
inline fw::Ref<fw::Picture> PicRemovePressed() { return Get("PicRemovePressed.pct"); }
inline fw::Ref<fw::Picture> PicField() { return Get("PicField.pct"); }
inline fw::Ref<fw::Picture> PicFieldDisabled() { return Get("PicFieldDisabled.pct"); }
inline fw::Ref<fw::Picture> PicFieldPressed() { return Get("PicFieldPressed.pct"); }

}  // namespace ProjectPictures
