#pragma once

// The project's pictures and sounds: files in the bundle's Resources folder, each reached
// through an accessor named after it that loads it on first use and keeps it for the run,
// so every caller shares one object. A picture that failed to load is tried again on the
// next call; a sound is tried once per run. The shared controls reach the pictures they
// and the tool windows use reach them through InstallProjectPictures.

#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Sound.h"
#include "platform/fw/values/Ref.h"

fw::Ref<fw::Picture> arrow();
fw::Ref<fw::Picture> arrowmask();
fw::Ref<fw::Picture> clearPressed();
fw::Ref<fw::Picture> LeftSearchCap();
fw::Ref<fw::Picture> LeftSearchCapMask();
fw::Ref<fw::Picture> MiddleSearch();
fw::Ref<fw::Picture> RightSearchCap();
fw::Ref<fw::Picture> RightSearchCapMask();
fw::Ref<fw::Picture> PicAdd();
fw::Ref<fw::Picture> PicAddDisabled();
fw::Ref<fw::Picture> PicAddPressed();
fw::Ref<fw::Picture> PicRemove();
fw::Ref<fw::Picture> PicRemoveDisabled();
fw::Ref<fw::Picture> PicRemovePressed();
fw::Ref<fw::Picture> PicField();
fw::Ref<fw::Picture> PicFieldDisabled();
fw::Ref<fw::Picture> PicFieldPressed();

// Hands the shared controls and the tool windows these pictures (by file name), the puzzle's
// tile face and sounds, and the application's numbered artwork (the clear button, 254 and
// 255; the application picture, 132 and 133). Called once at start-up.
void InstallProjectPictures();
// The end of the run: drops the sounds while the application's media objects still exist.
void ReleaseProjectSounds();
