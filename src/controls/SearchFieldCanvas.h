#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "controls/EditFieldEventReceiver.h"
#include "controls/NotifyingEditField.h"
#include "platform/carbon/MenuManager.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

// The browser window's rounded search box. It draws the box from pictures around a
// NotifyingEditField that the window places inside it (the field's container is this
// control), follows that field's typing and focus as its receiver, shows a clear button while
// the field holds a search text and the chosen scope in grey while the field is idle, and
// pops up its scope menu (a Menu Manager menu of its own) from its left end.
//
// The field shows one of three states: idle (no focus, no search: the scope's text in grey),
// editing (focus: the typed text in black) and holding a search (no focus, a search text).
// Menu indexes count from 0; ListIndex is -1 while nothing is chosen. No operation lets an
// exception out: it is handed to ExceptionRaised with the operation's name instead.
class SearchFieldCanvas : public fw::Canvas, public EditFieldEventReceiver {
public:
    static constexpr int32_t kBoxHeight = 22;
    static constexpr uint32_t kScopeGrey = 0x7F7F7F;

    SearchFieldCanvas();

    virtual std::string ClassName();
    virtual void AddListItem(const std::string& text);
    // Deletes every item; ListIndex keeps its value.
    virtual void ClearList();
    virtual int32_t ListCount();
    virtual int32_t ListIndex();
    // Accepted for -1 <= index < ListCount; a new value moves the check mark, shows the new
    // scope while the field is idle and raises Change.
    virtual void ListIndex(int32_t index);
    virtual std::string ListText(int32_t index);
    virtual void SearchData(const std::string& text);   // marks the field as holding a search
    virtual std::string SearchData();                   // "" unless the field holds a search
    virtual void ListItemEnabled(int32_t index, bool enabled);
    virtual bool ListItemEnabled(int32_t index);
    virtual void ListItemIndent(int32_t index, int32_t level);
    virtual int32_t ListItemIndent(int32_t index);
    virtual std::string ListText();   // the chosen item's text

    // The value of pHasSearchData after the last text change made while the field had the focus.
    bool pHadText = false;

    // For tests and the window: the state the box shows.
    bool HoldsSearch() const { return pHasSearchData; }
    bool ClearButtonShownPressed() const { return ClearButtonPressed; }

    fw::Event<void()> Open;
    fw::Event<void()> Change;
    fw::Event<void()> SearchChanged;
    fw::Event<void()> Close;
    // True: the owner dealt with the click and the field stays as it is.
    fw::Event<bool()> ClearClicked;
    fw::Event<void(std::exception_ptr error, std::string location)> ExceptionRaised;
    fw::Event<void(std::string message, int32_t code)> ToolboxError;

protected:
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_Close();
    virtual void Event_MouseDrag(int32_t x, int32_t y);
    virtual void Event_MouseUp(int32_t x, int32_t y);
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    virtual void Event_Paint(fw::Ref<fw::Graphics> g);
    virtual void Event_Open();

    void HandleTextChange(fw::TextField& field) override;
    void HandleGotFocus(fw::TextField& field) override;
    void HandleLostFocus(fw::TextField& field) override;

private:
    bool IsLeftCapClick(int32_t x, int32_t y);
    bool IsClearButtonClick(int32_t x, int32_t y);
    void HandleClearButtonAction();
    void CreateMenu();
    int32_t SelectMenuItem();
    void ResizeTextField();
    fw::Ref<NotifyingEditField> TextField();
    // The focus changed: the window repaints the box with the ring area around it.
    void RepaintAround();
    fw::Ref<EditFieldEventReceiver> Self();

    // Runs body; an exception goes to ExceptionRaised(location) and the default result is answered.
    template <class F>
    auto Guard(const char* location, F&& body) -> decltype(body());

    int32_t OldWidth = 0;
    int32_t OldHeight = 0;
    fw::Ref<fw::Picture> LeftCapMask;
    fw::Ref<fw::Picture> ClearButtonMask;
    bool ClearButtonPressed = false;
    int32_t MouseDragX = 0;
    int32_t MouseDragY = 0;
    bool FieldHasFocus = false;
    carbon::MenuRef MenuRef = 0;
    int32_t selectedMenuItem = 0;
    bool pHasSearchData = false;
    fw::Ref<NotifyingEditField> pTextField;
    fw::Ref<fw::Picture> Clear;
};
