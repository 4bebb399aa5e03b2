#pragma once

#include <functional>
#include <string>

#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Sound.h"
#include "platform/fw/values/Ref.h"

// The project pictures and sounds that the shared controls and the tool windows use: the
// search field's pieces and clear button, the halves of the add and remove buttons, the
// filter column's edit button, the puzzle's tile face and sounds, the About window's picture. They belong to the application
// shell, which installs sources that load them from the bundle once per run; tests install
// their own. Without a picture source the controls draw stand-ins of their own (numbered
// pictures come from the application's artwork when it has them), and each name gives the
// same object on every call, so a mask drawn into it stays. Without a sound source every
// sound is nil, and callers stay silent.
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

// The puzzle's tile face (50 by 50) and the mask that shapes it.
inline fw::Ref<fw::Picture> diceimage() { return Get("diceimage.jpg"); }
inline fw::Ref<fw::Picture> dicemask() { return Get("dice mask.jpg"); }
// The application's 64 by 64 picture (132) and its mask (133), black where it shows.
inline fw::Ref<fw::Picture> ApplicationPicture() { return ResourcePicture(132); }
inline fw::Ref<fw::Picture> ApplicationPictureMask() { return ResourcePicture(133); }

inline fw::Ref<fw::Picture> PicAdd() { return Get("PicAdd.pct"); }
inline fw::Ref<fw::Picture> PicAddDisabled() { return Get("PicAddDisabled.pct"); }
inline fw::Ref<fw::Picture> PicAddPressed() { return Get("PicAddPressed.pct"); }
inline fw::Ref<fw::Picture> PicRemove() { return Get("PicRemove.pct"); }
inline fw::Ref<fw::Picture> PicRemoveDisabled() { return Get("PicRemoveDisabled.pct"); }
inline fw::Ref<fw::Picture> PicRemovePressed() { return Get("PicRemovePressed.pct"); }
inline fw::Ref<fw::Picture> PicField() { return Get("PicField.pct"); }
inline fw::Ref<fw::Picture> PicFieldDisabled() { return Get("PicFieldDisabled.pct"); }
inline fw::Ref<fw::Picture> PicFieldPressed() { return Get("PicFieldPressed.pct"); }

// Answers the sound of a file name ("moved.wav"), nil for none.
using SoundSource = std::function<fw::Ref<fw::Sound>(const std::string& fileName)>;
void SetSoundSource(SoundSource source);   // nil: silence
fw::Ref<fw::Sound> GetSound(const std::string& fileName);

// The puzzle's sounds: the board is scrambled, a tile slides, the board is solved.
inline fw::Ref<fw::Sound> sndScramble() { return GetSound("sndScramble"); }
inline fw::Ref<fw::Sound> moved() { return GetSound("moved.wav"); }
inline fw::Ref<fw::Sound> sndSolved() { return GetSound("sndSolved"); }

}   // namespace ProjectPictures
