// Handlers and methods of the browser window that other work in progress defines. Until it is
// merged these weak definitions let the window link; a real definition replaces each one.

#include "browser/TrovexWND.h"

// Gives window handlers and commands empty bodies: the void ones do nothing and the bool ones
// return false. The linker prefers an ordinary definition to a weak one and reports no duplicate,
// so a real body can arrive without an edit here. It must sit in another source file, since two
// bodies in one translation unit do not compile. If its object file is left out of the link, the
// weak body stays in force with no error.
#define PENDING [[gnu::weak]]

PENDING void TrovexWND::CNVRoundField_Open() {}
PENDING bool TrovexWND::CNVRoundField_ClearClicked() { return false; }
PENDING void TrovexWND::CNVRoundField_ToolboxError(const std::string&, int32_t) {}
PENDING bool TrovexWND::EdiRoundField_KeyDown(const std::string&) { return false; }
PENDING void TrovexWND::PathField_GoToFolder(fw::Ref<fw::FolderItem>) {}
PENDING void TrovexWND::PathField_Open() {}
PENDING void TrovexWND::btnSnapBAck_Open() {}
PENDING void TrovexWND::btnSnapBAck_Action() {}
PENDING void TrovexWND::RBar_startSplit(bool) {}
PENDING void TrovexWND::RBar_Open() {}
PENDING void TrovexWND::RBar_MouseExit() {}
PENDING void TrovexWND::RBar_MouseEnter() {}
PENDING void TrovexWND::RBar_windowSplit(int32_t, int32_t, bool) {}
PENDING void TrovexWND::Splitter1_startSplit(bool) {}
PENDING void TrovexWND::Splitter1_MouseEnter() {}
PENDING void TrovexWND::Splitter1_MouseExit() {}
PENDING void TrovexWND::Splitter1_Open() {}
PENDING void TrovexWND::Splitter1_windowSplit(int32_t, int32_t, bool) {}
PENDING void TrovexWND::HorizontalResize_startSplit(bool) {}
PENDING void TrovexWND::HorizontalResize_windowSplit(int32_t, int32_t, bool) {}
PENDING void TrovexWND::HorizontalResize_Open() {}
PENDING void TrovexWND::HorizontalResize_MouseExit() {}
PENDING void TrovexWND::HorizontalResize_MouseEnter() {}
PENDING void TrovexWND::ResizeWindow() {}
PENDING void TrovexWND::PositionDrawers() {}

// The array comes by reference, so the caller gets it back exactly as it was passed in.
PENDING void TrovexWND::HIToolbar1_DefaultItems(fw::Array<std::string>&) {}
PENDING bool TrovexWND::HIToolbar1_ItemCreated(fw::Ref<HIToolbarItem>) { return false; }
PENDING void TrovexWND::TabBar_HideTabs() {}
PENDING void TrovexWND::TabBar_CreateNewTab() {}
PENDING void TrovexWND::TabBar_PictureAction(int32_t, fw::Ref<TabPicture>) {}
PENDING void TrovexWND::TabBar_TabAction(fw::Ref<TabData>) {}
PENDING void TrovexWND::TabBar_Open() {}
PENDING void TrovexWND::GoHome(fw::Ref<fw::FolderItem>, fw::Ref<fw::FolderItem>) {}
PENDING void TrovexWND::Reload() {}
PENDING void TrovexWND::GoUp() {}
// The count is ignored and HistoryListPos stays put, so the checked recent folder does not move.
PENDING void TrovexWND::GoBack(int32_t) {}
PENDING void TrovexWND::GoForward(int32_t) {}
PENDING void TrovexWND::SetTheme(int32_t, bool) {}
PENDING void TrovexWND::CreateNewTab(fw::Ref<fw::FolderItem>, bool) {}
PENDING void TrovexWND::GoToNextTab() {}
PENDING void TrovexWND::GoToPreviousTab() {}
// Tab bar visibility is untouched, so the ViewShowTabBar check, which reads it, stays as it was.
PENDING void TrovexWND::ShowHideTabBar(bool) {}
