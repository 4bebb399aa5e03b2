/*
 * Draws a search box around a separate edit field, tracks clicks on its clear button and left cap,
 * and runs a pop-up menu of scopes. The constructor routes the framework's events to the Event_
 * methods, and nearly all the work runs inside Guard. Opening prepares the pictures, finds and
 * places the field, registers for its notifications and builds the menu; closing takes the
 * registration and the menu down again. In between, the field's callbacks, the mouse handlers and
 * the list setter change FieldHasFocus, pHasSearchData and selectedMenuItem, from which the
 * drawing and the field's text follow. Menu items count from 1 in selectedMenuItem and from 0 in
 * the public methods.
 */
#include "controls/SearchFieldCanvas.h"

#include <vector>

#include "controls/ProjectPictures.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;
using namespace carbon;

namespace {
constexpr int32_t kFieldLeft = 26;   // from the box's left end
constexpr int32_t kFieldTop = 3;
constexpr int32_t kFieldNarrower = 44;   // 26 on the left, 18 on the right
constexpr int32_t kFieldHeight = 16;
constexpr int32_t kClearRightGap = 8;   // between the clear button and the right cap
constexpr int32_t kClearTop = 4;
constexpr int32_t kMenuGap = 3;   // the pop-up's top below the box
constexpr MenuID kFirstMenuID = 1000;
constexpr MenuID kLastMenuID = 32766;
}   // namespace

template <class F>
auto SearchFieldCanvas::Guard(const char* location, F&& body) -> decltype(body())
{
    using R = decltype(body());
    try {
        // For a body that returns a value, a failure yields false, 0, an empty string or a nil
        // reference, so callers see a failed hit test as a miss and a failed menu choice as no
        // choice.
        return body();
    } catch (...) {
        // What the owner's handler raises goes on to the caller.
        ExceptionRaised(std::current_exception(), location);
        if constexpr (!std::is_void_v<R>) return R{};
    }
}

SearchFieldCanvas::SearchFieldCanvas()
{
    RectControl::Open = [this] { Event_Open(); };
    RectControl::Close = [this] { Event_Close(); };
    Canvas::KeyDown = [this](std::string key) { return Event_KeyDown(key); };
    Canvas::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    Canvas::MouseDrag = [this](int32_t x, int32_t y) { Event_MouseDrag(x, y); };
    Canvas::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
    Canvas::Paint = [this](Ref<fw::Graphics> g) { Event_Paint(g); };
}

Ref<EditFieldEventReceiver> SearchFieldCanvas::Self()
{
    // Works only while a shared pointer owns this object, so it cannot be used in the constructor;
    // registration therefore waits for Event_Open.
    return Ref<EditFieldEventReceiver>(std::static_pointer_cast<SearchFieldCanvas>(shared_from_this()));
}

std::string SearchFieldCanvas::ClassName() { return "SearchFieldCanvas"; }

// ---- opening, closing, drawing ----

void SearchFieldCanvas::Event_Open()
{
    Guard("Open", [&] {
        ProjectPictures::LeftSearchCap()->Mask()->Graphics()->DrawPicture(ProjectPictures::LeftSearchCapMask(), 0, 0);
        ProjectPictures::RightSearchCap()->Mask()->Graphics()->DrawPicture(ProjectPictures::RightSearchCapMask(), 0, 0);
        Clear = ProjectPictures::ResourcePicture(254);
        ClearButtonMask = ProjectPictures::ResourcePicture(255);
        Clear->Mask()->Graphics()->DrawPicture(ClearButtonMask, 0, 0);
        ProjectPictures::clearPressed()->Mask()->Graphics()->DrawPicture(ClearButtonMask, 0, 0);
        // The fixed height is set before the old size is recorded, so the first paint does not
        // take it for a resize.
        Height = kBoxHeight;
        OldWidth = Width();
        OldHeight = Height();
        // A copy of the mask is kept as a picture of its own, because IsLeftCapClick reads single
        // pixels from it.
        Ref<Picture> capMask = ProjectPictures::LeftSearchCapMask();
        LeftCapMask = NewPicture(capMask->Width(), capMask->Height(), 32);
        LeftCapMask->Graphics()->DrawPicture(capMask, 0, 0);
        ResizeTextField();
        if (Ref<NotifyingEditField> field = TextField()) {
            field->AddEventReceiver(Self());
            field->UseFocusRing = false;
        }
        // The menu must exist before Open is raised: AddListItem does nothing without one, so an
        // owner filling the list in its Open handler would otherwise add no items.
        CreateMenu();
        Open();
    });
}

void SearchFieldCanvas::Event_Close()
{
    Guard("Close", [&] {
        // The owner hears of the closing first, while the field is still registered and the menu
        // can still be read.
        Close();
        if (Ref<NotifyingEditField> field = TextField()) field->RemoveEventReceiver(Self());
        pTextField = nullptr;
    });
    // This stands outside the guarded body, so the menu is disposed of even when the owner's
    // handler raises. Zeroing the reference sends later list calls down their branch for an
    // invalid menu.
    if (IsValidMenu(MenuRef)) {
        DisposeMenu(MenuRef);
        MenuRef = 0;
    }
}

void SearchFieldCanvas::ResizeTextField()
{
    // A box at left 100 and 200 wide puts the field at 126 with a width of 156; it ends at 282, 18
    // short of the box's right end. Without a field nothing is moved.
    Guard("ResizeTextField", [&] {
        Ref<NotifyingEditField> field = TextField();
        if (!field) return;
        field->Left = Left() + kFieldLeft;
        field->Width = Width() - kFieldNarrower;
        field->Top = Top() + kFieldTop;
        field->Height = kFieldHeight;
    });
}

void SearchFieldCanvas::Event_Paint(Ref<fw::Graphics> g)
{
    Guard("Paint", [&] {
        if (!TextField()) return;
        // A size change is noticed here, at the next paint, and the field is moved before the box
        // is drawn around it.
        if (Width() != OldWidth || Height() != OldHeight) {
            ResizeTextField();
            OldWidth = Width();
            OldHeight = Height();
        }
        Ref<Picture> left = ProjectPictures::LeftSearchCap();
        Ref<Picture> right = ProjectPictures::RightSearchCap();
        g->DrawPicture(left, 0, 0);
        // The middle picture fills the span between the caps: in a box 200 wide with caps of 20
        // and 15, it covers 165 pixels from x 20.
        g->DrawPicture(ProjectPictures::MiddleSearch(), left->Width(), 0, Width() - right->Width() - left->Width(),
                       left->Height());
        g->DrawPicture(right, Width() - right->Width(), 0);
        if (pHasSearchData)
            g->DrawPicture(ClearButtonPressed ? ProjectPictures::clearPressed() : Clear,
                           Width() - right->Width() - kClearRightGap, kClearTop);
    });
}

Ref<NotifyingEditField> SearchFieldCanvas::TextField()
{
    // Looks the field up on first use by walking the window's controls for one whose parent is
    // this box. Only a hit is cached, so a field that is not there yet is searched for again on
    // the next call. Having no window raises, which Guard reports before answering nil.
    return Guard("GetTextField", [&]() -> Ref<NotifyingEditField> {
        if (pTextField) return pTextField;
        fw::Window* w = Window();
        if (!w) throw NilObjectException();
        for (int32_t i = 0; i < w->ControlCount(); ++i) {
            Ref<NotifyingEditField> field = w->Control(i).As<NotifyingEditField>();
            if (field && field->Parent() == this) {
                pTextField = field;
                return field;
            }
        }
        return nullptr;
    });
}

void SearchFieldCanvas::RepaintAround()
{
    // Four pixels are added on every side: a box at 100, 50 of 200 by 22 repaints 96, 46 with 208
    // by 30.
    if (fw::Window* w = Window()) w->RefreshRect(Left() - 4, Top() - 4, Width() + 8, Height() + 8, true);
    // The window's repaint shows the box as last drawn; the box draws its new state itself.
    Refresh(true);
}

// ---- mouse and keys ----

bool SearchFieldCanvas::IsLeftCapClick(int32_t x, int32_t y)
{
    return Guard("IsLeftCapClick", [&] {
        // The cap is drawn at 0, 0, so box coordinates serve as mask coordinates unchanged. The
        // bounds test must come before the pixel is read; within the bounds, only a black mask
        // pixel counts as the cap.
        if (x < 0 || y < 0 || x >= LeftCapMask->Width() || y >= LeftCapMask->Height()) return false;
        return LeftCapMask->RGBSurface().Pixel(x, y).Value() == 0;
    });
}

bool SearchFieldCanvas::IsClearButtonClick(int32_t x, int32_t y)
{
    return Guard("IsClearButtonClick", [&] {
        // The left edge comes from the left cap and the field, while Event_Paint measures from the
        // right cap. Both give the same x when the cap widths add up to 36, since left + Width -
        // 44 then equals Width - right - 8. Keep this in mind when changing the pictures or the
        // field's margins.
        const int32_t a = ProjectPictures::LeftSearchCap()->Width() + TextField()->Width();
        return x >= a && x < a + ClearButtonMask->Width() && y >= kClearTop &&
               y < kClearTop + ClearButtonMask->Height();
    });
}

bool SearchFieldCanvas::Event_MouseDown(int32_t x, int32_t y)
{
    return Guard("MouseDown", [&] {
        if (IsLeftCapClick(x, y)) {
            // Menu items count from 1 and 0 means nothing was chosen, so item 3 becomes index 2.
            // The click is consumed either way.
            const int32_t n = SelectMenuItem();
            if (n > 0) ListIndex(n - 1);
            return true;
        }
        if (IsClearButtonClick(x, y)) {
            ClearButtonPressed = true;
            Refresh(false);
            // Recording the start point lets Event_MouseDrag ignore reports that come without
            // movement.
            MouseDragX = x;
            MouseDragY = y;
            return true;
        }
        return false;
    });
}

void SearchFieldCanvas::Event_MouseDrag(int32_t x, int32_t y)
{
    Guard("MouseDrag", [&] {
        if (x == MouseDragX && y == MouseDragY) return;
        // Sliding off the button releases it and sliding back presses it again, so the state at
        // release decides whether the click counts.
        ClearButtonPressed = IsClearButtonClick(x, y);
        Refresh(false);
        MouseDragX = x;
        MouseDragY = y;
    });
}

void SearchFieldCanvas::Event_MouseUp(int32_t x, int32_t y)
{
    Guard("MouseUp", [&] {
        if (!ClearButtonPressed) return;
        // Reset before the action, so the owner's handlers already find the button released.
        ClearButtonPressed = false;
        HandleClearButtonAction();
        Refresh(false);
    });
}

void SearchFieldCanvas::HandleClearButtonAction()
{
    Guard("HandleClearButtonAction", [&] {
        if (ClearClicked()) return;
        TextField()->Text = "";
        // Cleared before SearchChanged is raised, so a handler that reads SearchData gets an empty
        // string.
        pHasSearchData = false;
        SearchChanged();
    });
}

bool SearchFieldCanvas::Event_KeyDown(const std::string&) { return false; }

// ---- following the field ----

void SearchFieldCanvas::HandleTextChange(fw::TextField& field)
{
    Guard("HandleTextChange", [&] {
        // Text set without the focus, such as the grey scope name, must not count as a typed
        // search.
        if (!FieldHasFocus) return;
        field.TextColor = Color();
        // From an empty field, typing "a" redraws to show the clear button, going on to "ab" does
        // not, and deleting everything redraws to hide it.
        pHasSearchData = !field.Text().empty();
        // Typing on in a non-empty field changes nothing that is drawn.
        if (!(pHadText && pHasSearchData)) Refresh(false);
        pHadText = pHasSearchData;
    });
}

void SearchFieldCanvas::HandleGotFocus(fw::TextField& field)
{
    Guard("HandleGotFocus", [&] {
        // Set before the text is cleared, so that a text change reported from here counts as made
        // with the focus. Without a search the field holds the scope's name, which has to go
        // before the user types.
        FieldHasFocus = true;
        if (pHasSearchData) RepaintAround();
        else field.Text = "";
    });
}

void SearchFieldCanvas::HandleLostFocus(fw::TextField& field)
{
    Guard("HandleLostFocus", [&] {
        // Dropped before the scope's name is written below; otherwise HandleTextChange could take
        // that name for a search.
        FieldHasFocus = false;
        if (field.Text().empty()) {
            pHasSearchData = false;
            field.TextColor = Color::FromValue(kScopeGrey);
            field.Text = ListText(ListIndex());
        }
        RepaintAround();
    });
}

// ---- the menu ----

void SearchFieldCanvas::CreateMenu()
{
    Guard("CreateMenu", [&] {
        MenuID id = kFirstMenuID;
        // Takes the first menu ID from 1000 up that is not in use. When even 32766 is taken,
        // MenuRef stays 0 and the list operations do nothing.
        while (GetMenuHandle(id) != 0) {
            if (id == kLastMenuID) return;
            ++id;
        }
        carbon::MenuRef menu = 0;
        OSStatus status = CreateNewMenu(id, 0, &menu);
        if (status != kNoErr) {
            ToolboxError("CreateNewMenu", status);
            return;
        }
        // Stored before the font is set, so a font error is only reported and the menu stays
        // usable.
        MenuRef = menu;
        selectedMenuItem = 0;
        status = SetMenuFont(menu, 0, 12);
        if (status != kNoErr) ToolboxError("SetMenuFont returned error ", status);
    });
}

int32_t SearchFieldCanvas::SelectMenuItem()
{
    return Guard("SelectMenuItem", [&]() -> int32_t {
        if (!IsValidMenu(MenuRef)) return 0;
        fw::Window* w = Window();
        if (!w) throw NilObjectException();
        // The pop-up needs screen coordinates, so the window's position is added: window top 100,
        // box top 10 and height 22 give 135. The call takes top before left.
        const int32_t top = w->Top() + Top() + Height() + kMenuGap;
        const int32_t left = w->Left() + Left();
        // The result packs the menu ID in the high word and the item in the low one: item 3 of
        // menu 1000 is 0x03E80003, and the mask leaves 3. A dismissed menu gives 0.
        return PopUpMenuSelect(MenuRef, static_cast<int16_t>(top), static_cast<int16_t>(left), 0) & 0xFFFF;
    });
}

void SearchFieldCanvas::AddListItem(const std::string& text)
{
    Guard("AddListItem", [&] {
        if (!IsValidMenu(MenuRef)) return;
        // The string made here is owned by this method and is released after the append, whether
        // or not that succeeds. Text that is not valid UTF-8 yields no string and ends in
        // ToolboxError.
        CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
        if (!s) {
            ToolboxError("CFStringCreateWithCString failed", 0);
            return;
        }
        MenuItemIndex added = 0;
        const OSStatus status = AppendMenuItemTextWithCFString(MenuRef, s, 0, 0, &added);
        CFRelease(s);
        if (status != kNoErr) ToolboxError("AppendMenuItemTextWithCFString", status);
    });
}

void SearchFieldCanvas::ClearList()
{
    Guard("ClearList", [&] {
        if (!IsValidMenu(MenuRef)) return;
        const OSStatus status = DeleteMenuItems(MenuRef, 1, CountMenuItems(MenuRef));
        if (status != kNoErr) ToolboxError("DeleteMenuItems", status);
    });
}

int32_t SearchFieldCanvas::ListCount()
{
    return Guard("GetListCount", [&]() -> int32_t { return IsValidMenu(MenuRef) ? CountMenuItems(MenuRef) : 0; });
}

int32_t SearchFieldCanvas::ListIndex()
{
    return Guard("GetListIndex", [&] { return selectedMenuItem - 1; });
}

void SearchFieldCanvas::ListIndex(int32_t index)
{
    Guard("SetListIndex", [&] {
        if (index < -1 || index >= ListCount()) return;
        // Choosing the current item again raises no Change. Otherwise, going from index 0 to 2
        // unchecks item 1 and checks item 3, while -1 only removes the mark.
        if (selectedMenuItem == index + 1) return;
        if (selectedMenuItem > 0) CheckMenuItem(MenuRef, static_cast<MenuItemIndex>(selectedMenuItem), false);
        selectedMenuItem = index + 1;
        if (selectedMenuItem > 0) CheckMenuItem(MenuRef, static_cast<MenuItemIndex>(selectedMenuItem), true);
        // With the focus or a search in place the field's text belongs to the user, so only an
        // idle field takes the new scope's name.
        if (!FieldHasFocus && !pHasSearchData) {
            Ref<NotifyingEditField> field = TextField();
            field->TextColor = Color::FromValue(kScopeGrey);
            field->Text = ListText(ListIndex());
        }
        Change();
    });
}

std::string SearchFieldCanvas::ListText(int32_t index)
{
    return Guard("GetListText", [&]() -> std::string {
        // No item (ListIndex -1 among them) has an empty text; that is no toolbox failure.
        if (!IsValidMenu(MenuRef) || index < 0 || index >= ListCount()) return {};
        // The copy is owned here and is released before the conversion result is tested, so the
        // failing path frees it too.
        CFStringRef copy = 0;
        const OSStatus status = CopyMenuItemTextAsCFString(MenuRef, static_cast<MenuItemIndex>(index + 1), &copy);
        if (status != kNoErr) {
            ToolboxError("CopyMenuItemTextAsCFString", status);
            return {};
        }
        // UTF-8 takes at most three bytes per UTF-16 unit, plus the terminator.
        std::vector<char> buffer(static_cast<size_t>(CFStringGetLength(copy)) * 3 + 1);
        const bool ok =
            CFStringGetCString(copy, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8);
        CFRelease(copy);
        if (!ok) {
            ToolboxError("CFStringGetCString failed.", 0);
            return {};
        }
        return std::string(buffer.data());
    });
}

std::string SearchFieldCanvas::ListText()
{
    return Guard("GetSelectedListText", [&]() -> std::string {
        const int32_t index = ListIndex();
        return index < 0 ? std::string() : ListText(index);
    });
}

void SearchFieldCanvas::SearchData(const std::string& text)
{
    Guard("SetSearchData", [&] {
        // The flag is set after the text, so it ends up true whatever a text change reported by
        // this assignment did to it. SearchChanged is not raised here.
        TextField()->Text = text;
        pHasSearchData = true;
    });
}

std::string SearchFieldCanvas::SearchData()
{
    // An idle field holds the scope's name, which must not be handed out as a search text.
    return Guard("GetSearchData",
                 [&]() -> std::string { return pHasSearchData ? TextField()->Text() : std::string(); });
}

void SearchFieldCanvas::ListItemEnabled(int32_t index, bool enabled)
{
    Guard("SetListItemEnabled", [&] {
        if (!IsValidMenu(MenuRef)) return;
        // The index is not checked against the list; -1 gives item 0, which the Menu Manager takes
        // as the menu as a whole.
        const auto item = static_cast<MenuItemIndex>(index + 1);
        if (enabled) EnableMenuItem(MenuRef, item);
        else DisableMenuItem(MenuRef, item);
    });
}

bool SearchFieldCanvas::ListItemEnabled(int32_t index)
{
    return Guard("ListItemEnabled", [&] {
        return IsValidMenu(MenuRef) && IsMenuItemEnabled(MenuRef, static_cast<MenuItemIndex>(index + 1));
    });
}

void SearchFieldCanvas::ListItemIndent(int32_t index, int32_t level)
{
    Guard("SetListItemIndent", [&] {
        // A negative level is refused before the cast, which would turn -1 into 4294967295.
        if (!IsValidMenu(MenuRef) || level < 0 || index < 0 || index >= ListCount()) return;
        const OSStatus status =
            SetMenuItemIndent(MenuRef, static_cast<MenuItemIndex>(index + 1), static_cast<uint32_t>(level));
        if (status != kNoErr) ToolboxError("SetMenuItemIndent", status);
    });
}

int32_t SearchFieldCanvas::ListItemIndent(int32_t index)
{
    return Guard("GetListItemIndent", [&]() -> int32_t {
        if (!IsValidMenu(MenuRef) || index < 0 || index >= ListCount()) return 0;
        uint32_t level = 0;
        const OSStatus status = GetMenuItemIndent(MenuRef, static_cast<MenuItemIndex>(index + 1), &level);
        if (status != kNoErr) {
            ToolboxError("GetMenuItemIndent", status);
            return 0;
        }
        return static_cast<int32_t>(level);
    });
}
