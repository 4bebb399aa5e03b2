#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QComboBox;

namespace fw {

// A pop-up menu of text rows. Change follows every change of ListIndex to a row, by the user
// or the code; setting ListIndex to -1 (no row chosen) clears the choice without a Change.
//
// A mouse choice raises MouseDown on the press, Change when the row is chosen and MouseUp
// once the list has closed, whatever order the toolkit delivers the release and the choice
// in; a choice by keys raises Change alone.
class PopupMenu : public RectControl {
public:
    PopupMenu();

    Property<int32_t> ListIndex;
    Property<std::string> Text;   // the chosen row's text ("" when none)
    Property<std::string> TextFont;
    Property<double> TextSize;
    Property<bool> Bold;
    Property<bool> Italic;
    Property<bool> Underline;

    void AddRow(const std::string& text);
    void AddRows(const std::vector<std::string>& rows);
    void InsertRow(int32_t row, const std::string& text);
    void RemoveRow(int32_t row);
    void DeleteAllRows();
    void AddSeparator();
    int32_t ListCount() const;
    std::string List(int32_t row) const;   // "" when out of range
    void SetList(int32_t row, const std::string& text);
    std::string RowTag(int32_t row) const;
    // The size the style asks for to show the widest row and the arrow whole.
    int32_t IdealWidth() const;
    int32_t IdealHeight() const;
    void SetRowTag(int32_t row, const std::string& tag);

    Event<void()> Change;
    Event<bool(int32_t x, int32_t y)> MouseDown;   // the answer is not used: the list opens
    Event<void(int32_t x, int32_t y)> MouseUp;

protected:
    bool NativeInput() const override { return true; }

private:
    // The press that opened the list ends: raises MouseUp once.
    void EndPress();
    QComboBox* combo_ = nullptr;
    int32_t last_ = -1;
    bool pressed_ = false;   // between a press and the closing of what it opened
    int32_t pressX_ = 0, pressY_ = 0;
};

}   // namespace fw
