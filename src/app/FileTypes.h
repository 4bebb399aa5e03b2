#pragma once

// The file types the program names in its drops, dialogs and resource forks ("any", "APPL",
// "PrefsFile", "TextFile", ...), made and registered with the framework once at start-up.
// Other code names a type by its text; nothing reads these properties.

#include "platform/fw/files/FileTypes.h"
#include "platform/fw/values/Ref.h"

namespace FileTypes {

extern fw::Ref<fw::FileType> pAny;
extern fw::Ref<fw::FileType> pAPPL;
extern fw::Ref<fw::FileType> pPrefsFile;
extern fw::Ref<fw::FileType> pTextFile;
extern fw::Ref<fw::FileType> pRotext;
extern fw::Ref<fw::FileType> pAppOSX;
extern fw::Ref<fw::FileType> pImagefile;

// Makes and registers the seven types, in this order. Called once, before the
// application object exists.
void _Initialize();
// The end of the run: drops the types in the same order, each leaving the registry.
void Release();

}   // namespace FileTypes
