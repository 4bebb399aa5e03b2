// Placeholder definitions removed when the handlers land.
#include "browser/TrovexWND.h"

void TrovexWND::AddLink(fw::Ref<fw::FolderItem>, bool, int32_t) {}
void TrovexWND::ToPasteFiles(bool) {}
void TrovexWND::PasteFiles(fw::Ref<fw::FolderItem>) {}
