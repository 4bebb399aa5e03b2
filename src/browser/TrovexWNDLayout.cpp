// The browser window's own properties, its 23 controls, their event and menu bindings, and the
// accessors through which everything else reaches them.

#include "browser/TrovexWND.h"

#include "bars/HIToolbar.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "bars/dragRect.h"
#include "bars/windowSplitter.h"
#include "controls/NotifyingEditField.h"
#include "controls/RenameCell.h"
#include "controls/SearchFieldCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/controls/ScrollBar.h"

void TrovexWND::Layout() {}
void TrovexWND::CreateControls() { _CreateControls0(); }
void TrovexWND::_CreateControls0() {}
void TrovexWND::BindEvents() {}
void TrovexWND::AddMenuHandlers() {}

fw::Ref<HIToolbar> TrovexWND::HIToolbar1() const { return toolbar_; }
fw::Ref<fw::PagePanel> TrovexWND::PagePanel1() const { return ControlAs<fw::PagePanel>("PagePanel1"); }
fw::Ref<fw::Canvas> TrovexWND::CnvsPreview() const { return ControlAs<fw::Canvas>("CnvsPreview"); }
fw::Ref<fw::MoviePlayer> TrovexWND::MoviePlayer1() const { return ControlAs<fw::MoviePlayer>("MoviePlayer1"); }
fw::Ref<cFolderLister> TrovexWND::List1() const { return ControlAs<cFolderLister>("List1"); }
fw::Ref<cFileLister> TrovexWND::CanvFileList() const { return ControlAs<cFileLister>("CanvFileList"); }
fw::Ref<SearchFieldCanvas> TrovexWND::CNVRoundField() const { return ControlAs<SearchFieldCanvas>("CNVRoundField"); }
fw::Ref<NotifyingEditField> TrovexWND::EdiRoundField() const { return ControlAs<NotifyingEditField>("EdiRoundField"); }
fw::Ref<fw::ProgressWheel> TrovexWND::ArrowsSearch() const { return ControlAs<fw::ProgressWheel>("ArrowsSearch"); }
fw::Ref<NavLink> TrovexWND::FileLink(int32_t index) const { return ControlAs<NavLink>("FileLink", index); }
fw::Ref<cPathField> TrovexWND::PathField() const { return ControlAs<cPathField>("PathField"); }
fw::Ref<fw::Timer> TrovexWND::Timer1() const { return timer1_; }
fw::Ref<fw::Timer> TrovexWND::EditCellTimer() const { return editCellTimer_; }
fw::Ref<fw::ScrollBar> TrovexWND::ScrollBar1() const { return ControlAs<fw::ScrollBar>("ScrollBar1"); }
fw::Ref<fw::ScrollBar> TrovexWND::ScrollBar2() const { return ControlAs<fw::ScrollBar>("ScrollBar2"); }
fw::Ref<windowSplitter> TrovexWND::HorizontalResize() const { return ControlAs<windowSplitter>("HorizontalResize"); }
fw::Ref<fw::ScrollBar> TrovexWND::FolderListvScroll() const { return ControlAs<fw::ScrollBar>("FolderListvScroll"); }
fw::Ref<EditableCell> TrovexWND::EditableCell1() const { return ControlAs<EditableCell>("EditableCell1"); }
fw::Ref<dragRect> TrovexWND::cDragger() const { return ControlAs<dragRect>("cDragger"); }
fw::Ref<windowSplitter> TrovexWND::Splitter1() const { return ControlAs<windowSplitter>("Splitter1"); }
fw::Ref<Tabs> TrovexWND::TabBar() const { return ControlAs<Tabs>("TabBar"); }
fw::Ref<ToolbarButton> TrovexWND::btnSnapBAck() const { return ControlAs<ToolbarButton>("btnSnapBAck"); }
fw::Ref<windowSplitter> TrovexWND::RBar() const { return ControlAs<windowSplitter>("RBar"); }
