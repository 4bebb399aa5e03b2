// The colour theme editor of the Appearance page: the theme list (name shown and editable,
// the 20-byte record in a column of no width), five colour wells for the selected theme,
// and Add/Remove. The wells are committed into a row only when the selection changes, a
// name edit ends, or Save clears the selection.

#include <algorithm>
#include <string>

#include "core/Appearance.h"
#include "platform/fw/runtime/EventLoop.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/ThemeRecord.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "controls/Kit.h"
#include "prefswindow/PrefsWND.h"
#include "strings/Localization.h"

namespace {

// Edits colour themes as rows of a list, with the wells showing one row's colours at a time.
// LstThemes_Change carries the colours: it packs the wells into the row in LastSelecttedIndex,
// then unpacks the newly selected row. FillThemes loads the rows from the store and BuildThemes
// turns them back into a set for Save. themeOrigin_ runs parallel to the rows and holds each
// theme's place in the stored set, counted from 1, or -1 for a new one. Every change to the rows
// must change it too, because ThemeAfterEdit uses it to renumber themes.
constexpr int32_t kNameColumn = 0;
constexpr int32_t kRecordColumn = 1;

// A well starts disabled because no row is selected yet to receive its colour; LstThemes_Change
// enables the wells together.
fw::Ref<SelectColorBevel> Well(const std::string& name, kit::Place f)
{
    auto w = kit::Made<SelectColorBevel>(name, f, PrefsWND::kAppearancePage);
    w->Enabled = false;
    w->Caption = std::string();
    w->IconAlign = 0;
    w->ButtonType = 0;
    w->Value = false;
    w->HasBackColor = false;
    w->MenuValue = 0;
    w->AcceptFocus = false;
    return w;
}

}   // namespace

void PrefsWND::MakeThemeEditor(std::vector<fw::Ref<fw::RectControl>>& out)
{
    // The page's controls write in the font's own size.
    const kit::Style p{.size = 0, .page = kAppearancePage};
    auto list =
        kit::Made<fw::Listbox>("LstThemes", {.left = 22, .top = 238, .width = 137, .height = 156, .tab = 18}, p.page);
    list->TextFont = std::string("smallSystem");
    list->ColumnCount = 2;
    list->ColumnWidths = std::string("100%");
    list->HasHeading = false;
    list->HeadingIndex = -1;
    list->Border = true;
    list->SelectionType = fw::Listbox::kSelectionSingle;
    list->RequiresSelection = true;
    list->ScrollBarVertical = true;
    list->AutoHideScrollbars = true;
    list->ScrollBarHorizontal = false;
    list->GridLinesHorizontal = 0;
    list->GridLinesVertical = 0;
    list->DefaultRowHeight = -1;
    list->Hierarchical = false;
    list->EnableDrag = false;
    list->EnableDragReorder = false;
    list->ColumnsResizable = false;
    list->UseFocusRing = true;
    list->Open = [this] { LstThemes_Open(); };
    list->Change = [this] { LstThemes_Change(); };
    list->CellLostFocus = [this](int32_t row, int32_t column) { LstThemes_CellLostFocus(row, column); };
    out.push_back(list);

    // Pairs each well with its Open handler as a pointer to member, so that one loop can build
    // them all.
    struct WellAt {
        const char* name;
        kit::Place frame;
        void (PrefsWND::*open)();
    };
    const WellAt wells[] = {
        {"ColorText", {.left = 257, .top = 238, .width = 60, .height = 22, .tab = 40}, &PrefsWND::ColorText_Open},
        {"ColorEvenRows",
         {.left = 257, .top = 271, .width = 60, .height = 22, .tab = 41},
         &PrefsWND::ColorEvenRows_Open},
        {"ColorOddRows", {.left = 257, .top = 304, .width = 60, .height = 22, .tab = 42}, &PrefsWND::ColorOddRows_Open},
        {"ColorHighlight",
         {.left = 257, .top = 336, .width = 60, .height = 22, .tab = 43},
         &PrefsWND::ColorHighlight_Open},
        {"ColorSelectedText",
         {.left = 257, .top = 369, .width = 60, .height = 22, .tab = 44},
         &PrefsWND::ColorSelectedText_Open}};
    for (const WellAt& w : wells) {
        auto well = Well(w.name, w.frame);
        // The pointer is copied into the lambda. Capturing w by reference would leave the handler
        // pointing into the local array, which is gone once this method returns.
        well->Open = [this, open = w.open] { (this->*open)(); };
        out.push_back(well);
    }

    out.push_back(kit::Label("LbltColor", {.left = 163, .top = 238, .width = 100, .height = 20, .tab = 21},
                             Localization::kTextColor(), p));
    out.push_back(kit::Label("LblEvenColor", {.left = 163, .top = 270, .width = 100, .height = 20, .tab = 22},
                             Localization::kPrefsEvenRows(), p));
    out.push_back(kit::Label("LblOddColor", {.left = 163, .top = 303, .width = 69, .height = 20, .tab = 23},
                             Localization::kPrefsOddRows(), p));
    out.push_back(kit::Label("LblHighlighColor", {.left = 163, .top = 336, .width = 100, .height = 20, .tab = 25},
                             Localization::kPrefsHighlight(), p));
    out.push_back(kit::Label("StaticText2", {.left = 163, .top = 370, .width = 113, .height = 17, .tab = 32},
                             Localization::kPrefsSelectedText(), p));

    // Laid out 46 x 24; the control takes its own size when it opens.
    auto addRemove = kit::Made<AddRemoveButtons>(
        "BtnAddRemove", {.left = 114, .top = 398, .width = 46, .height = 24, .tab = 36}, p.page);
    addRemove->AcceptFocus = false;
    addRemove->AcceptTabs = false;
    addRemove->DoubleBuffer = false;
    addRemove->EraseBackground = true;
    addRemove->Add = [this] { BtnAddRemove_Add(); };
    addRemove->Remove = [this] { BtnAddRemove_Remove(); };
    out.push_back(addRemove);
}

// The order here is the order of the colours in a record, since PackWells and UnpackIntoWells
// match them by index. Reordering would swap colours in themes already stored, and the list must
// not be shorter than ThemeRecord::Colours.
std::vector<fw::Ref<SelectColorBevel>> PrefsWND::Wells()
{
    return {ColorText(), ColorEvenRows(), ColorOddRows(), ColorHighlight(), ColorSelectedText()};
}

void PrefsWND::ColorText_Open() { ColorText()->SetColor(fw::Color(0, 0, 0)); }
void PrefsWND::ColorEvenRows_Open() { ColorEvenRows()->SetColor(fw::Color(255, 255, 255)); }
void PrefsWND::ColorOddRows_Open() { ColorOddRows()->SetColor(fw::Color(255, 255, 255)); }
void PrefsWND::ColorHighlight_Open() { ColorHighlight()->SetColor(Appearance::GetHighlightColor()); }
void PrefsWND::ColorSelectedText_Open() { ColorSelectedText()->SetColor(fw::Color(255, 255, 255)); }

std::string PrefsWND::PackWells()
{
    ThemeRecord::Colours colours;
    const auto wells = Wells();
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = wells[i]->GetColor();
    return ThemeRecord::Encode(colours);
}

void PrefsWND::UnpackIntoWells(const std::string& record)
{
    // A stored record shorter than a block reads as the block with zeros after it.
    std::string block = record.substr(0, ThemeRecord::kSize);
    // The substr has already cut off anything beyond kSize, so Decode gets a block of exactly that
    // length whether the stored record was too long or too short.
    block.resize(ThemeRecord::kSize, '\0');
    ThemeRecord::Colours colours;
    // A record that does not decode leaves the wells showing what they showed before.
    if (!ThemeRecord::Decode(block, colours)) return;
    const auto wells = Wells();
    for (size_t i = 0; i < colours.size(); ++i) wells[i]->SetColor(colours[i]);
}

void PrefsWND::LstThemes_Open()
{
    LastSelecttedIndex = -1;
    LstThemes()->SetColumnType(kNameColumn, fw::Listbox::kTypeEditable);
}

void PrefsWND::LstThemes_Change()
{
    auto list = LstThemes();
    const int32_t selected = list->ListIndex();
    for (const auto& well : Wells()) well->Enabled = selected > -1;
    // The old row is written before the new one is read, or its colours would be lost. Going from
    // row 1 to row 3 packs the wells into row 1, then unpacks row 3. When Save sets the selection
    // to -1, only the first half happens. The upper bound covers an index left over from a longer
    // list.
    if (LastSelecttedIndex > -1 && LastSelecttedIndex < list->ListCount())
        list->SetCell(LastSelecttedIndex, kRecordColumn, PackWells());
    if (selected > -1) UnpackIntoWells(list->Cell(selected, kRecordColumn));
    LastSelecttedIndex = selected;
}

void PrefsWND::LstThemes_CellLostFocus(int32_t, int32_t)
{
    // The typed name is already in the cell; the wells' colours go with it.
    auto list = LstThemes();
    // The row comes from LastSelecttedIndex; the handler's own arguments are not used.
    if (LastSelecttedIndex > -1 && LastSelecttedIndex < list->ListCount())
        list->SetCell(LastSelecttedIndex, kRecordColumn, PackWells());
}

void PrefsWND::BtnAddRemove_Add()
{
    auto list = LstThemes();
    LastSelecttedIndex = -1;
    // The count is taken before the row is added, so a list of three themes gets a new one
    // numbered 4.
    list->AddRow(Localization::kNewFlavor() + " " + std::to_string(list->ListCount() + 1));
    const int32_t row = list->ListCount() - 1;
    // The new theme starts with the colours the wells show now. They must be in the row before it
    // is selected, because LstThemes_Change then reads them back from it.
    list->SetCell(row, kRecordColumn, PackWells());
    // -1 never equals a stored place, which starts at 1, so ThemeAfterEdit cannot map an old theme
    // to this row.
    themeOrigin_.push_back(-1);
    list->ListIndex = row;
    list->EditCell(list->LastIndex(), kNameColumn);
}

void PrefsWND::BtnAddRemove_Remove()
{
    auto list = LstThemes();
    if (list->SelCount() != 1) return;
    // Without this, a Change brought on by the removal would pack the removed theme's colours into
    // its successor: after removing row 2 of five, the former row 3 stands at index 2 and would be
    // overwritten.
    LastSelecttedIndex = -1;
    const int32_t row = list->ListIndex();
    if (row >= 0 && row < static_cast<int32_t>(themeOrigin_.size())) themeOrigin_.erase(themeOrigin_.begin() + row);
    list->RemoveRow(row);
}

void PrefsWND::FillThemes()
{
    auto list = LstThemes();
    themeOrigin_.clear();
    const fw::Ref<TransportableThemes> themes = PreferenceKeys::ThemeSet();
    if (!themes) return;
    const int64_t count = themes->MyThemes.Count();
    for (int64_t i = 0; i < count; ++i) {
        const fw::Ref<TransportableArray> theme = themes->MyThemes[i];
        // An entry that is not a name and a record is passed over; the rest keep their bytes.
        auto name = theme ? theme->Item(0).As<TransportableString>() : nullptr;
        auto record = theme ? theme->Item(1).As<TransportableBinary>() : nullptr;
        if (name && record) {
            list->AddRow(name->Value);
            list->SetCell(list->LastIndex(), kRecordColumn, record->Value);
            // The place in the stored set is kept, not the row. If the second of four entries is
            // passed over, the three rows get origins 1, 3 and 4.
            themeOrigin_.push_back(static_cast<int32_t>(i + 1));
        }
        fw::YieldToEventLoop();
    }
}

// Reads the records from the list, not from the wells, so the selected row has to be committed
// first; p4_Action clears the selection for that. Name first and record second is the order
// FillThemes expects.
fw::Ref<TransportableThemes> PrefsWND::BuildThemes()
{
    auto list = LstThemes();
    auto themes = fw::New<TransportableThemes>();
    for (int32_t row = 0; row < list->ListCount(); ++row) {
        auto theme = fw::New<TransportableArray>();
        theme->Append(fw::New<TransportableString>(list->Cell(row, kNameColumn)));
        theme->Append(fw::New<TransportableBinary>(list->Cell(row, kRecordColumn)));
        themes->MyThemes.Append(theme);
        fw::YieldToEventLoop();
    }
    return themes;
}

int32_t PrefsWND::ThemeAfterEdit(int32_t theme) const
{
    // Numbers below 1 name no place in the set and pass through unchanged.
    if (theme < 1) return theme;
    const auto at = std::find(themeOrigin_.begin(), themeOrigin_.end(), theme);
    // With origins 1, 3 and -1, theme 3 is found at index 1 and becomes 2, while theme 2 is not
    // found and gives -1.
    return at == themeOrigin_.end() ? -1 : static_cast<int32_t>(at - themeOrigin_.begin()) + 1;
}
