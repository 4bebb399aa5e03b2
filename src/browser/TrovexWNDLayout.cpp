// The browser window's own properties, its 23 controls, their event and menu bindings, and the
// accessors through which everything else reaches them.

#include "browser/TrovexWND.h"

#include <string_view>

#include "bars/HIToolbar.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "bars/dragRect.h"
#include "bars/windowSplitter.h"
#include "controls/Kit.h"
#include "controls/NotifyingEditField.h"
#include "controls/RenameCell.h"
#include "controls/SearchFieldCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/controls/ScrollBar.h"

namespace {

// Builds the window in stages: Layout sets its frame and size, _CreateControls0 makes the controls
// at fixed places, and BindEvents and AddMenuHandlers route events and menu commands to the
// window's methods. Apart from the toolbar and the two timers, which live in members, no pointer
// to a control is stored here. The accessors at the end look each one up by name, so the name
// given to ApplyPlace and the name in the accessor must stay the same. BindEvents uses those
// accessors and the timers, so it has to run after the controls are made.
constexpr bool kHidden = false;

// Puts a control in the window at its place, locked to the edges named in `locks` ("LTRB"
// letters, "" none); the rest of a kind's settings come from the Kind helpers below.
void ApplyPlace(fw::RectControl& c, const std::string& name, const kit::Place& p, std::string_view locks,
                bool visible = true)
{
    // This name is the key ControlAs searches by. Renaming a control here without its accessor
    // makes the lookup miss, and the guarded blocks in BindEvents then skip its events without a
    // word.
    c.Name = name;
    c.Left = p.left;
    c.Top = p.top;
    c.Width = p.width;
    c.Height = p.height;
    kit::Lock(c, locks);
    c.Visible = visible;
    c.TabIndex = p.tab;
    c.TabStop = true;
    // Enabled and AutoDeactivate are set here for every control, so a control that wants other
    // values must change them after ApplyPlace. The snap-back button does this with Enabled, and
    // the file views with AutoDeactivate.
    c.Enabled = true;
    c.AutoDeactivate = true;
}

// The common ground for everything drawn as a canvas. Callers run it first and then change what
// differs, as the tab bar does with EraseBackground; called later it would undo those changes.
void CanvasKind(fw::Canvas& c)
{
    c.DoubleBuffer = false;
    c.EraseBackground = false;
    c.UseFocusRing = true;
    c.AcceptFocus = false;
    c.AcceptTabs = false;
    c.HelpTag = std::string();
}

// The text size goes in before the rest of the settings, as the framework applied it.
void TextFieldKind(fw::TextEdit& f, double textSize)
{
    // A size of 0 leaves the field's text size as the framework made it. The path field asks for
    // that, while the search and rename fields ask for 12.
    if (textSize > 0) f.TextSize = textSize;
    f.CueText = std::string();
    f.Text = std::string();
    f.LimitText = 0;
    f.Alignment = 0;
    f.ReadOnly = false;
    f.AcceptTabs = false;
    f.UseFocusRing = false;
    f.TextColor = fw::Color(0, 0, 0);
    f.BackColor = fw::Color(255, 255, 255);
    f.TextFont = std::string("System");
    f.Bold = false;
    f.Italic = false;
    f.Underline = false;
}

// Sets a starting range that begins at 0. With a maximum of 0, as both bars of the file pane get,
// the range is empty and the value has nowhere to go until a larger maximum is set.
void ScrollBarKind(fw::ScrollBar& b, int32_t maximum, int32_t pageStep)
{
    b.AcceptFocus = true;
    b.LiveScroll = true;
    b.Minimum = 0;
    b.Maximum = maximum;
    b.Value = 0;
    b.LineStep = 1;
    b.PageStep = pageStep;
}

// Starts from CanvasKind and then reverses its focus settings, since the folder tree and the file
// pane take the keyboard. It must follow ApplyPlace too, which would otherwise turn AutoDeactivate
// on again.
void FileViewKind(DragCanvas& v)
{
    CanvasKind(v);
    v.AcceptFocus = true;
    v.AcceptTabs = true;
    v.UseFocusRing = false;
    v.AutoDeactivate = false;
    v.NoUpdate = false;
    // The Move to Trash command reads this flag on both views and does nothing unless one of them
    // has it set, so a new window trashes nothing before a view gets the focus.
    v.HasFocus = false;
    v.DescendingSort = false;
    v.KeyPressed = false;
    v.SpringLoaded = false;
}

// Gives the three splitters the same starting state, whichever way they divide the window. In the
// creation code they differ only in place, locks and AutoDeactivate.
void SplitterKind(windowSplitter& s)
{
    CanvasKind(s);
    s.isVerticle = false;
    s.liveSplit = false;
    s.minX = 0;
    s.maxX = 0;
    s.minY = 0;
    s.maxY = 0;
}

// The file views serve the four Edit commands themselves, while they have the focus: Copy, Cut
// and Paste reach the browser window through the view's owner.
void BindViewEditCommands(TrovexWND&, DragCanvas& v)
{
    // The lambdas hold a plain reference to the view, so they may be called only while it exists.
    // They are registered on that same view and not on the window, which keeps the two views'
    // commands apart.
    v.AddMenuHandler("EditSelectAll", [&v] { return v._EditSelectAll_Action(); });
    v.AddMenuHandler("EditCopy", [&v] { return v._EditCopy_Action(); });
    v.AddMenuHandler("EditCut", [&v] { return v._EditCut_Action(); });
    v.AddMenuHandler("EditPaste", [&v] { return v._EditPaste_Action(); });
}

// One hook for the whole process, shared by all browser windows. As a static inside the function
// it is made on first use, so it does not depend on the order in which other files' globals are
// set up. It starts out empty.
std::function<void(TrovexWND&)>& ControlsMadeHook()
{
    static std::function<void(TrovexWND&)> hook;
    return hook;
}

// Takes the common base of the search text, path and rename fields, so one helper serves all
// three. As with the views, the handler refers to the field it is registered on.
void BindSelectAll(SelectAllField& f)
{
    f.AddMenuHandler("EditSelectAll", [&f] { return f._EditSelectAll_Action(); });
}

}   // namespace

// Sets the window's own properties. The size matters to _CreateControls0, whose coordinates are
// written for exactly this width and height.
void TrovexWND::Layout()
{
    Frame = kFrameDocument;
    Placement = 0;
    // The controls meet the edges at this size: ScrollBar1 ends at 678 + 16 = 694 and ScrollBar2
    // at 527 + 16 = 543. Changing the size here without moving the controls leaves gaps or cuts
    // them off, because the locks keep whatever distance there was at the start.
    Width = 694;
    Height = 543;
    // At the smallest width the window is 694 - 400 = 294 narrower than laid out. The file pane,
    // locked to both sides, then shrinks from 447 to 153 if the splitters have not been moved. In
    // height it goes from 481 to 481 - 343 = 138.
    MinWidth = 400;
    MinHeight = 200;
    MaxWidth = 32000;
    MaxHeight = 32000;
    Title = std::string(" ");
    // The flag is read once, here, so it has to be set before Layout runs. When it is set the
    // window starts out invisible and something else must show it.
    Visible = !hiddenUntilWhole_;
    Resizeable = true;
    LiveResize = true;
    CloseButton = true;
    MinimizeButton = true;
    MaximizeButton = true;
    HasBackColor = false;
    FullScreen = false;
    MenuBarVisible = true;
    MacProcID = 0;
}

// Makes the controls and then gives the hook, if there is one, the window with its full set of
// controls.
void TrovexWND::CreateControls()
{
    _CreateControls0();
    // Tested first because calling an empty std::function throws std::bad_function_call.
    if (ControlsMadeHook()) ControlsMadeHook()(*this);
}

// Replaces the hook for every window made from now on; windows that already have their controls
// are not touched. Passing an empty function removes it, which a test should do so that the next
// one starts without it.
void TrovexWND::SetControlsMadeHookForTesting(std::function<void(TrovexWND&)> hook)
{
    ControlsMadeHook() = std::move(hook);
}

// For most controls the steps are: make it, place it, apply its kind, adjust what differs, then
// add it to the window. Text fields take their kind before their place. A control inside another
// is added after its container and names it in AddControl, but its coordinates still count from
// the window's corner. Several controls start at negative coordinates, outside the visible area.
void TrovexWND::_CreateControls0()
{
    // The toolbar is kept in a member and not added as a control, so HIToolbar1 returns it
    // directly instead of looking it up by name.
    toolbar_ = NewToolbarMember();

    // Runs from -239 to -239 + 217 = -22, so it starts wholly to the left of the window's content.
    // Of its three panels, the preview canvas is put on index 1 and the movie player on index 2.
    auto pages = fw::New<fw::PagePanel>();
    ApplyPlace(*pages, "PagePanel1", {.left = -239, .top = 358, .width = 217, .height = 144, .tab = 1}, "LB");
    pages->PanelCount = 3;
    pages->Value = 0;
    AddControl(pages);

    // Its left of -237 is two points inside the panel's -239, which shows that a child's place is
    // not relative to its parent. Moving the panel's numbers means moving these as well.
    auto preview = fw::New<fw::Canvas>();
    ApplyPlace(*preview, "CnvsPreview", {.left = -237, .top = 364, .width = 214, .height = 121, .tab = 0}, "");
    CanvasKind(*preview);
    preview->PanelIndex = 1;
    AddControl(preview, pages.get());

    auto movie = fw::New<fw::MoviePlayer>();
    ApplyPlace(*movie, "MoviePlayer1", {.left = -231, .top = 364, .width = 196, .height = 134, .tab = 1}, "");
    movie->Controller = 2;
    movie->HasStep = true;
    movie->Speaker = true;
    movie->Border = true;
    movie->AutoResize = false;
    movie->AutoPlay = false;
    movie->Looping = false;
    movie->Palindrome = false;
    movie->PlayerType = 0;
    movie->PanelIndex = 2;
    AddControl(movie, pages.get());

    // The tree spans -1 to 214, where its scroll bar begins, and reaches the bottom at 46 + 497 =
    // 543. It is not locked to the right, so widening the window gives the room to the file pane.
    auto tree = fw::New<cFolderLister>();
    ApplyPlace(*tree, "List1", {.left = -1, .top = 46, .width = 215, .height = 497, .tab = 2}, "LTB");
    FileViewKind(*tree);
    BindViewEditCommands(*this, *tree);
    AddControl(tree);

    // Locked to all four edges, this is the pane that takes up a change in the window's size. It
    // ends at 231 + 447 = 678 and 46 + 481 = 527, where its two scroll bars start; they are locked
    // to the right and bottom and so stay beside it.
    auto files = fw::New<cFileLister>();
    ApplyPlace(*files, "CanvFileList", {.left = 231, .top = 46, .width = 447, .height = 481, .tab = 3}, "LTRB");
    FileViewKind(*files);
    BindViewEditCommands(*this, *files);
    AddControl(files);

    auto search = fw::New<SearchFieldCanvas>();
    ApplyPlace(*search, "CNVRoundField", {.left = 556, .top = -41, .width = 131, .height = 20, .tab = 4}, "R");
    CanvasKind(*search);
    search->UseFocusRing = true;
    search->AutoDeactivate = false;
    search->pHadText = false;
    AddControl(search);

    // Lies inside the search canvas, from 587 to 667 within 556 to 687, which leaves 31 points
    // free on the left and 20 on the right. The Find File command puts the focus here and not in
    // the canvas around it.
    auto searchText = fw::New<NotifyingEditField>();
    TextFieldKind(*searchText, 12);
    ApplyPlace(*searchText, "EdiRoundField", {.left = 587, .top = -39, .width = 80, .height = 16, .tab = 0}, "L");
    searchText->Border = false;
    BindSelectAll(*searchText);
    AddControl(searchText, search.get());

    auto wheel = fw::New<fw::ProgressWheel>();
    ApplyPlace(*wheel, "ArrowsSearch", {.left = 690, .top = -39, .width = 16, .height = 19, .tab = 5}, "R", kHidden);
    AddControl(wheel);

    // Element 0 of the shelf's control array, placed off the window at -155 to -5. It is not one
    // of the favourites: FavouriteButton turns menu member 0 into FileLink(1) and starts its
    // search at 1.
    NewFileLink(0);

    // Stretches with the window and keeps 694 - 690 = 4 points free at each side. It ends at 23 +
    // 20 = 43, just above the panes at 46.
    auto path = fw::New<cPathField>();
    TextFieldKind(*path, 0);
    ApplyPlace(*path, "PathField", {.left = 4, .top = 23, .width = 686, .height = 20, .tab = 7}, "LR");
    path->Border = true;
    path->pAutoCompleteVisible = false;
    // NameCurrFolder reads this to decide whether it may replace the text: while the field has the
    // focus, a path that differs from the shown folder's is left as typed.
    path->HasFocus = false;
    BindSelectAll(*path);
    AddControl(path);

    // The timers are held in members, as they have no place in the window and are not looked up by
    // name. Both are made switched off, so neither can fire before BindEvents has given it an
    // action. The period is in milliseconds, half a second each.
    timer1_ = fw::New<fw::Timer>();
    timer1_->Mode = fw::Timer::ModeOff;
    timer1_->Period = 500;
    editCellTimer_ = fw::New<fw::Timer>();
    editCellTimer_->Mode = fw::Timer::ModeOff;
    editCellTimer_->Period = 500;

    // Reaches down to 46 + 482 = 528, one point past the top of ScrollBar2, which in turn ends at
    // 679, one point past this bar's left edge. The two therefore overlap slightly in the corner
    // instead of leaving a gap.
    auto bar1 = fw::New<fw::ScrollBar>();
    ApplyPlace(*bar1, "ScrollBar1", {.left = 678, .top = 46, .width = 16, .height = 482, .tab = 13}, "TRB");
    ScrollBarKind(*bar1, 0, 16);
    AddControl(bar1);

    auto bar2 = fw::New<fw::ScrollBar>();
    ApplyPlace(*bar2, "ScrollBar2", {.left = 231, .top = 527, .width = 448, .height = 16, .tab = 14}, "LRB");
    ScrollBarKind(*bar2, 0, 16);
    AddControl(bar2);

    // Ends at 342 + 12 = 354, just above the preview panel at 358, and has the same left and
    // bottom locks, so the two move together when the window's height changes.
    auto previewSplit = fw::New<windowSplitter>();
    ApplyPlace(*previewSplit, "HorizontalResize", {.left = -238, .top = 342, .width = 214, .height = 12, .tab = 15},
               "LB");
    SplitterKind(*previewSplit);
    previewSplit->AutoDeactivate = false;
    AddControl(previewSplit);

    // List1_Open hands this bar to the tree by looking it up by name. The tree is added well
    // before it, so the tree's Open event must not be raised until this bar is in the window too.
    auto treeBar = fw::New<fw::ScrollBar>();
    ApplyPlace(*treeBar, "FolderListvScroll", {.left = 214, .top = 46, .width = 16, .height = 497, .tab = 16}, "LTB");
    ScrollBarKind(*treeBar, 100, 20);
    AddControl(treeBar);

    // One hidden field, parked outside the window at -102 to -22 until it is needed.
    // AutoDeactivate is turned off after ApplyPlace, which turns it on.
    auto rename = fw::New<EditableCell>();
    TextFieldKind(*rename, 12);
    ApplyPlace(*rename, "EditableCell1", {.left = -102, .top = 12, .width = 80, .height = 20, .tab = 17}, "", kHidden);
    rename->Border = false;
    rename->AutoDeactivate = false;
    BindSelectAll(*rename);
    AddControl(rename);

    auto dragger = fw::New<dragRect>();
    ApplyPlace(*dragger, "cDragger", {.left = -16, .top = -1, .width = 10, .height = 24, .tab = 18}, "");
    CanvasKind(*dragger);
    dragger->EraseBackground = true;
    dragger->verticle = false;
    dragger->horizontal = false;
    dragger->autoHide = false;
    AddControl(dragger);

    // Fills the space between the snap-back button, which ends at 538, and the search canvas,
    // which starts at 556. All three are locked to the right and so keep their spacing when the
    // window is resized.
    auto searchSplit = fw::New<windowSplitter>();
    ApplyPlace(*searchSplit, "Splitter1", {.left = 543, .top = -43, .width = 12, .height = 24, .tab = 19}, "TR");
    SplitterKind(*searchSplit);
    AddControl(searchSplit);

    // Starts one point outside the window on the left and ends at -1 + 695 = 694. Its bottom is at
    // 20, just above the path field at 23.
    auto tabs = fw::New<Tabs>();
    ApplyPlace(*tabs, "TabBar", {.left = -1, .top = -1, .width = 695, .height = 21, .tab = 19}, "LTR");
    CanvasKind(*tabs);
    tabs->EraseBackground = true;
    tabs->NoUpdate = false;
    tabs->DontShowArrow = false;
    tabs->HideCMM = false;
    AddControl(tabs);

    auto snapBack = fw::New<ToolbarButton>();
    ApplyPlace(*snapBack, "btnSnapBAck", {.left = 520, .top = -42, .width = 18, .height = 18, .tab = 21}, "R");
    CanvasKind(*snapBack);
    // Overrides the True that ApplyPlace has just set. The command that marks a folder for
    // snap-back enables the button; the command that goes there calls doAction and does not ask
    // for this state.
    snapBack->Enabled = false;
    snapBack->AutoDeactivate = false;
    // It sits in the path field's row: grown to a toolbar button's height it would cover the
    // shelf or the panes below.
    snapBack->NormalHeight = 18;
    AddControl(snapBack);

    // Covers 225 to 235, across the line at 230 where the tree's scroll bar ends and the file pane
    // begins. It thus overlaps both a little, which gives the mouse a wider strip than the
    // one-point gap between them.
    auto treeSplit = fw::New<windowSplitter>();
    ApplyPlace(*treeSplit, "RBar", {.left = 225, .top = 46, .width = 10, .height = 498, .tab = 9}, "TB");
    SplitterKind(*treeSplit);
    treeSplit->AutoDeactivate = false;
    AddControl(treeSplit);
}

// Makes one shelf button, for the window's layout and for buttons added later, so that both are
// set up alike. The index must be unused, as FileLink finds the button by it, and the indexes must
// run without a gap: FavouriteButton stops searching at the first one that is missing.
fw::Ref<NavLink> TrovexWND::NewFileLink(int32_t index)
{
    auto link = fw::New<NavLink>();
    // Set before the button is added, because joining the window can raise Open, whose handler
    // reads the index.
    link->Index = index;
    ApplyPlace(*link, "FileLink", {.left = -155, .top = 83, .width = 150, .height = 33, .tab = 6}, "");
    CanvasKind(*link);
    link->EraseBackground = true;
    link->UseFocusRing = false;
    link->AcceptFocus = false;
    link->AutoDeactivate = false;
    link->selected = false;
    // Bound before it joins the window: a member added at run time opens on joining.
    BindFileLink(*link);
    // The last step, as Open may be raised from within this call. Whatever the button needs by
    // then has to be set above.
    AddControl(link);
    return link;
}

// The lambdas keep a plain pointer to the button and ask for its index when the event comes, not
// when they are bound. If a button's index is changed later, its events carry the new number
// without being bound again.
void TrovexWND::BindFileLink(NavLink& link)
{
    // Every member shares these handlers; the raising member tells them its index.
    NavLink* l = &link;
    link.MouseExit = [this, l] { FileLink_MouseExit(l->Index()); };
    link.MouseDown = [this, l] { FileLink_MouseDown(l->Index()); };
    link.MouseMove = [this, l](int32_t x, int32_t y) { FileLink_MouseMove(l->Index(), x, y); };
    link.Open = [this, l] { FileLink_Open(l->Index()); };
    link.DropObject = [this, l](fw::Ref<fw::DragItem> drag, int32_t action) {
        FileLink_DropObject(l->Index(), drag, action);
    };
    link.MouseUp = [this, l](int32_t x, int32_t y) { FileLink_MouseUp(l->Index(), x, y); };
    link.Action = [this, l] { FileLink_Action(l->Index()); };
}

// Connects the controls' events to the window's methods. Each block tests its accessor first, so a
// control that is not there is skipped. The lambdas hold `this`, so no control may raise an event
// after the window is gone. Where a lambda has a return, the handler's answer goes back to the
// control, and dropping the return would lose it.
void TrovexWND::BindEvents()
{
    // Tested like the rest, as the toolbar comes from NewToolbarMember and not from the control
    // list.
    if (auto t = HIToolbar1()) {
        t->Error = [this](int32_t error) { HIToolbar1_Error(error); };
        t->ItemClicked = [this](const std::string& identifier) { HIToolbar1_ItemClicked(identifier); };
        t->DefaultItems = [this](fw::Array<std::string>& identifiers) { HIToolbar1_DefaultItems(identifiers); };
        t->ItemCreated = [this](fw::Ref<HIToolbarItem> item) { return HIToolbar1_ItemCreated(item); };
    }
    if (auto c = CnvsPreview()) c->Paint = [this](fw::Ref<fw::Graphics> g) { CnvsPreview_Paint(g); };
    // The tree and the file pane have separate handlers even for events of the same name. Only the
    // tree has events for expanding rows, dropped files and going up; List1_GoUpDir, for one,
    // checks the folder it is given and then calls GoUp.
    if (auto v = List1()) {
        v->FileDroppingDone = [this] { List1_FileDroppingDone(); };
        v->GoUpDir = [this](fw::Ref<fw::FolderItem> f) { List1_GoUpDir(f); };
        v->OpenTab = [this](fw::Ref<fw::FolderItem> f) { List1_OpenTab(f); };
        v->RowBackGroundPaint = [this](fw::Ref<fw::Graphics> g, fw::Ref<DragPic> item, int32_t x, int32_t y) {
            List1_RowBackGroundPaint(g, item, x, y);
        };
        v->DropFile = [this](fw::Ref<fw::FolderItem> file, int32_t index, fw::Ref<fw::FolderItem> dest,
                             int32_t unused) { List1_DropFile(file, index, dest, unused); };
        v->MouseDown = [this](int32_t index, fw::Ref<DragPic> item, int32_t x, int32_t y) {
            return List1_MouseDown(index, item, x, y);
        };
        v->Change = [this](fw::Ref<fw::FolderItem> f) { List1_Change(f); };
        v->EditCell = [this](fw::Ref<DragPic> item, int32_t left, int32_t top, int32_t width, bool flag) {
            List1_EditCell(item, left, top, width, flag);
        };
        v->StartEditableCell = [this] { List1_StartEditableCell(); };
        v->HideEditableCell = [this] { List1_HideEditableCell(); };
        v->FileDoubleClicked = [this](fw::Ref<fw::FolderItem> f) { List1_FileDoubleClicked(f); };
        v->ExpandRow = [this](int32_t row) { List1_ExpandRow(row); };
        v->Open = [this] { List1_Open(); };
        v->FileClicked = [this](fw::Ref<fw::FolderItem> f) { return List1_FileClicked(f); };
    }
    // The pane's own events include folders being added and removed and its view data changing,
    // for which the tree has no handlers here.
    if (auto v = CanvFileList()) {
        v->NewDirectoryAdded = [this](fw::Ref<fw::FolderItem> folder, fw::Ref<fw::FolderItem> added) {
            CanvFileList_NewDirectoryAdded(folder, added);
        };
        v->DirectoryRemoved = [this](fw::Ref<fw::FolderItem> f) { CanvFileList_DirectoryRemoved(f); };
        v->ViewDataChanged = [this] { CanvFileList_ViewDataChanged(); };
        v->OpenTab = [this](fw::Ref<fw::FolderItem> f) { CanvFileList_OpenTab(f); };
        v->MouseDown = [this](int32_t index, fw::Ref<DragPic> item, int32_t x, int32_t y) {
            return CanvFileList_MouseDown(index, item, x, y);
        };
        v->Open = [this] { CanvFileList_Open(); };
        v->HideEditableCell = [this] { CanvFileList_HideEditableCell(); };
        v->NoFileCMMClick = [this](fw::Ref<fw::FolderItem> f) { CanvFileList_NoFileCMMClick(f); };
        v->Change = [this](fw::Ref<fw::FolderItem> f) { CanvFileList_Change(f); };
        v->StartEditableCell = [this] { CanvFileList_StartEditableCell(); };
        v->EditCell = [this](fw::Ref<DragPic> item, int32_t left, int32_t top, int32_t width, bool flag) {
            CanvFileList_EditCell(item, left, top, width, flag);
        };
        v->FileDoubleClicked = [this](fw::Ref<fw::FolderItem> f) { CanvFileList_FileDoubleClicked(f); };
    }
    if (auto c = CNVRoundField()) {
        c->ClearClicked = [this] { return CNVRoundField_ClearClicked(); };
        c->ToolboxError = [this](std::string message, int32_t code) { CNVRoundField_ToolboxError(message, code); };
        c->Open = [this] { CNVRoundField_Open(); };
    }
    if (auto f = EdiRoundField()) f->KeyDown = [this](std::string key) { return EdiRoundField_KeyDown(key); };
    if (auto f = PathField()) {
        f->GoToFolder = [this](fw::Ref<fw::FolderItem> folder) { PathField_GoToFolder(folder); };
        f->Open = [this] { PathField_Open(); };
    }
    // Used without a test, unlike the controls: both timers must have been made by
    // _CreateControls0, or this line dereferences null.
    timer1_->Action = [this] { Timer1_Action(); };
    editCellTimer_->Action = [this] { EditCellTimer_Action(); };
    if (auto b = ScrollBar1()) {
        b->MouseDown = [this](int32_t x, int32_t y) { return ScrollBar1_MouseDown(x, y); };
        b->Open = [this] { ScrollBar1_Open(); };
        b->ValueChanged = [this] { ScrollBar1_ValueChanged(); };
    }
    if (auto b = ScrollBar2()) {
        b->MouseDown = [this](int32_t x, int32_t y) { return ScrollBar2_MouseDown(x, y); };
        b->Open = [this] { ScrollBar2_Open(); };
        b->ValueChanged = [this] { ScrollBar2_ValueChanged(); };
    }
    if (auto s = HorizontalResize()) {
        s->startSplit = [this](bool byCall) { HorizontalResize_startSplit(byCall); };
        // Here `final` is an ordinary parameter name. C++ gives the word a special meaning only in
        // class and virtual function declarations.
        s->windowSplit = [this](int32_t dx, int32_t dy, bool final) { HorizontalResize_windowSplit(dx, dy, final); };
        s->Open = [this] { HorizontalResize_Open(); };
        s->MouseExit = [this] { HorizontalResize_MouseExit(); };
        s->MouseEnter = [this] { HorizontalResize_MouseEnter(); };
    }
    if (auto b = FolderListvScroll()) {
        b->MouseDown = [this](int32_t x, int32_t y) { return FolderListvScroll_MouseDown(x, y); };
        b->Open = [this] { FolderListvScroll_Open(); };
        b->ValueChanged = [this] { FolderListvScroll_ValueChanged(); };
    }
    if (auto f = EditableCell1()) {
        f->LostFocus = [this] { EditableCell1_LostFocus(); };
        f->KeyDown = [this](std::string key) { return EditableCell1_KeyDown(key); };
    }
    if (auto s = Splitter1()) {
        s->startSplit = [this](bool byCall) { Splitter1_startSplit(byCall); };
        s->MouseEnter = [this] { Splitter1_MouseEnter(); };
        s->MouseExit = [this] { Splitter1_MouseExit(); };
        s->Open = [this] { Splitter1_Open(); };
        s->windowSplit = [this](int32_t dx, int32_t dy, bool final) { Splitter1_windowSplit(dx, dy, final); };
    }
    if (auto t = TabBar()) {
        t->HideTabs = [this] { TabBar_HideTabs(); };
        t->CreateNewTab = [this] { TabBar_CreateNewTab(); };
        t->PictureAction = [this](int32_t tabIndex, fw::Ref<TabPicture> badge) {
            TabBar_PictureAction(tabIndex, badge);
        };
        t->TabAction = [this](fw::Ref<TabData> tab) { TabBar_TabAction(tab); };
        t->Open = [this] { TabBar_Open(); };
    }
    if (auto b = btnSnapBAck()) {
        b->Open = [this] { btnSnapBAck_Open(); };
        b->Action = [this] { btnSnapBAck_Action(); };
    }
    if (auto s = RBar()) {
        s->startSplit = [this](bool byCall) { RBar_startSplit(byCall); };
        s->Open = [this] { RBar_Open(); };
        s->MouseExit = [this] { RBar_MouseExit(); };
        s->MouseEnter = [this] { RBar_MouseEnter(); };
        s->windowSplit = [this](int32_t dx, int32_t dy, bool final) { RBar_windowSplit(dx, dy, final); };
    }
}

// Registers the window's menu commands from two tables, one for plain items and one for item
// arrays. A new command needs its row here as well as its method. Whatever the method answers is
// passed on unchanged; nearly all the File and Go commands answer False, but _FileMakeAlias_Action
// answers True when it gives up on an item it cannot resolve.
void TrovexWND::AddMenuHandlers()
{
    // Plain items, under the spelling of their handlers; the dispatch compares names without
    // regard to case, so FileCLoseTab serves FileCloseTab and so on.
    const std::pair<const char*, bool (TrovexWND::*)()> plain[] = {
        {"FileNewFolder", &TrovexWND::_FileNewFolder_Action},
        {"FileOpen", &TrovexWND::_FileOpen_Action},
        {"FileMoveToTrash", &TrovexWND::_FileMoveToTrash_Action},
        {"FileGetInfo", &TrovexWND::_FileGetInfo_Action},
        {"FileDuplicate", &TrovexWND::_FileDuplicate_Action},
        {"FileMakeAlias", &TrovexWND::_FileMakeAlias_Action},
        {"ToolsBatchInfoChanger", &TrovexWND::_ToolsBatchInfoChanger_Action},
        {"ToolsPermanentlyDelete", &TrovexWND::_ToolsPermanentlyDelete_Action},
        {"FileOpenIn", &TrovexWND::_FileOpenIn_Action},
        {"FileRevealInFinder", &TrovexWND::_FileRevealInFinder_Action},
        {"ToolsSaveFileList", &TrovexWND::_ToolsSaveFileList_Action},
        {"ToolsPreviewFile", &TrovexWND::_ToolsPreviewFile_Action},
        {"GoParentDirectory", &TrovexWND::_GoParentDirectory_Action},
        {"MGoBack", &TrovexWND::_MGoBack_Action},
        {"MGoForward", &TrovexWND::_MGoForward_Action},
        {"ViewAsList", &TrovexWND::_ViewAsList_Action},
        {"ViewDetails", &TrovexWND::_ViewDetails_Action},
        {"iconsize16", &TrovexWND::_iconsize16_Action},
        {"iconsize24", &TrovexWND::_iconsize24_Action},
        {"iconsize32", &TrovexWND::_iconsize32_Action},
        {"iconsize48", &TrovexWND::_iconsize48_Action},
        {"iconsize64", &TrovexWND::_iconsize64_Action},
        {"iconsize128", &TrovexWND::_iconsize128_Action},
        {"ViewShowFolderBanks", &TrovexWND::_ViewShowFolderBanks_Action},
        {"ViewShowFilterColumn", &TrovexWND::_ViewShowFilterColumn_Action},
        {"GoRefreshList", &TrovexWND::_GoRefreshList_Action},
        {"GoHome", &TrovexWND::_GoHome_Action},
        {"ArrangeByName", &TrovexWND::_ArrangeByName_Action},
        {"ArrangeByDateModified", &TrovexWND::_ArrangeByDateModified_Action},
        {"ArrangeByDateCreated", &TrovexWND::_ArrangeByDateCreated_Action},
        {"ArrangeBySize", &TrovexWND::_ArrangeBySize_Action},
        {"ArrangeByReverse", &TrovexWND::_ArrangeByReverse_Action},
        {"ViewAsicons", &TrovexWND::_ViewAsicons_Action},
        {"ArrangeByKind", &TrovexWND::_ArrangeByKind_Action},
        {"FileAddToShelf", &TrovexWND::_FileAddToShelf_Action},
        {"FileShowOriginal", &TrovexWND::_FileShowOriginal_Action},
        {"FolderIconSize16", &TrovexWND::_FolderIconSize16_Action},
        {"FolderIconSize24", &TrovexWND::_FolderIconSize24_Action},
        {"FolderIconSize48", &TrovexWND::_FolderIconSize48_Action},
        {"FolderIconSize64", &TrovexWND::_FolderIconSize64_Action},
        {"FolderIconSize128", &TrovexWND::_FolderIconSize128_Action},
        {"FolderIconSize32", &TrovexWND::_FolderIconSize32_Action},
        {"ViewShowInvisibleFiles", &TrovexWND::_ViewShowInvisibleFiles_Action},
        {"IconViewColumnsBestFit", &TrovexWND::_IconViewColumnsBestFit_Action},
        {"IconViewColumns10", &TrovexWND::_IconViewColumns10_Action},
        {"iconViewColumns2", &TrovexWND::_iconViewColumns2_Action},
        {"IconViewColumns3", &TrovexWND::_IconViewColumns3_Action},
        {"IconViewColumns4", &TrovexWND::_IconViewColumns4_Action},
        {"IconViewColumns5", &TrovexWND::_IconViewColumns5_Action},
        {"FileNewTab", &TrovexWND::_FileNewTab_Action},
        {"FileCLoseTab", &TrovexWND::_FileCLoseTab_Action},
        {"ThemesDefault", &TrovexWND::_ThemesDefault_Action},
        {"ShelfSizeHide", &TrovexWND::_ShelfSizeHide_Action},
        {"ShelfSizeLarge", &TrovexWND::_ShelfSizeLarge_Action},
        {"ShelfSizeMedium", &TrovexWND::_ShelfSizeMedium_Action},
        {"ShelfSizeSmall", &TrovexWND::_ShelfSizeSmall_Action},
        {"FindFindFile", &TrovexWND::_FindFindFile_Action},
        {"ViewShowTabBar", &TrovexWND::_ViewShowTabBar_Action},
        {"FlavorsAddTheme", &TrovexWND::_FlavorsAddTheme_Action},
        {"GoGoToSnapBack", &TrovexWND::_GoGoToSnapBack_Action},
        {"GoMarkFolderAsSnapBack", &TrovexWND::_GoMarkFolderAsSnapBack_Action},
        {"GoApplications", &TrovexWND::_GoApplications_Action},
        {"GoComputer", &TrovexWND::_GoComputer_Action},
        {"GoDocuments", &TrovexWND::_GoDocuments_Action},
        {"ViewAsThumbnails", &TrovexWND::_ViewAsThumbnails_Action},
        {"WindowNextTab", &TrovexWND::_WindowNextTab_Action},
        {"WIndowPreviousTab", &TrovexWND::_WIndowPreviousTab_Action},
        {"ViewAsCompactList", &TrovexWND::_ViewAsCompactList_Action},
        {"FileFind", &TrovexWND::_FileFind_Action},
    };
    // The member pointer is copied into the lambda as `h`, since the table is local and gone when
    // this method returns. The copy also gives the lambda a variable of its own, because before
    // C++20 a structured binding cannot be captured directly. The explicit std::function<bool()>
    // marks these as handlers that take no index.
    for (const auto& [name, handler] : plain)
        AddMenuHandler(name, std::function<bool()>([this, h = handler] { return (this->*h)(); }));

    // Item arrays: the handler gets the chosen element's index.
    const std::pair<const char*, bool (TrovexWND::*)(int32_t)> arrays[] = {
        {"links", &TrovexWND::_links_Action},
        {"subRecentFiles", &TrovexWND::_subRecentFiles_Action},
        {"MenuThemes", &TrovexWND::_MenuThemes_Action},
    };
    // The index is handed on as it comes, and the methods count differently. For links, member 0
    // means FileLink(1). For subRecentFiles, when there is no menu item to read, member 1 is the
    // newest entry: with five entries Ubound is 4, so the position is 4 - 1 + 2 = 5, the last one.
    for (const auto& [name, handler] : arrays)
        AddMenuHandler(name, fw::MenuHandler([this, h = handler](int32_t index) { return (this->*h)(index); }));
}

fw::Ref<HIToolbar> TrovexWND::HIToolbar1() const { return toolbar_; }
// From here on most accessors search the window's controls by name on each call, so a result used
// several times is better kept in a local. Callers test for null where the control may be absent.
fw::Ref<fw::PagePanel> TrovexWND::PagePanel1() const { return ControlAs<fw::PagePanel>("PagePanel1"); }
fw::Ref<fw::Canvas> TrovexWND::CnvsPreview() const { return ControlAs<fw::Canvas>("CnvsPreview"); }
fw::Ref<fw::MoviePlayer> TrovexWND::MoviePlayer1() const { return ControlAs<fw::MoviePlayer>("MoviePlayer1"); }
fw::Ref<cFolderLister> TrovexWND::List1() const { return ControlAs<cFolderLister>("List1"); }
fw::Ref<cFileLister> TrovexWND::CanvFileList() const { return ControlAs<cFileLister>("CanvFileList"); }
fw::Ref<SearchFieldCanvas> TrovexWND::CNVRoundField() const { return ControlAs<SearchFieldCanvas>("CNVRoundField"); }
fw::Ref<NotifyingEditField> TrovexWND::EdiRoundField() const { return ControlAs<NotifyingEditField>("EdiRoundField"); }
fw::Ref<fw::ProgressWheel> TrovexWND::ArrowsSearch() const { return ControlAs<fw::ProgressWheel>("ArrowsSearch"); }
// Needs the index as well as the name, since all shelf buttons are called FileLink. Callers rely
// on getting null for an index past the last button, which is how the loop in FavouriteButton
// ends.
fw::Ref<NavLink> TrovexWND::FileLink(int32_t index) const { return ControlAs<NavLink>("FileLink", index); }
fw::Ref<cPathField> TrovexWND::PathField() const { return ControlAs<cPathField>("PathField"); }
// Null until _CreateControls0 has made the timers.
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
