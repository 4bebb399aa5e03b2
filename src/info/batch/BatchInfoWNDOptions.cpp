// The batch info changer's options while the user works them: the rows of its menus, what a
// choice enables or fills in, the date menus' questions to the date editor, and the colon
// filter of the two name fields.

#include "controls/EDateWND.h"
#include "info/batch/BatchInfoWND.h"
#include "strings/Localization.h"

namespace {
constexpr int32_t kTodaysDateRow = 2;
constexpr int32_t kOtherRow = 4;
}   // namespace

void BatchInfoWND::spop_Open()
{
    fw::PopupMenu& menu = *spop();
    menu.AddRow(Localization::kFilesAndFolders());
    menu.AddRow(Localization::kFiles());
    menu.AddRow(Localization::kFolders());
    menu.AddRow(Localization::kSelectedItemsOnly());
    menu.ListIndex = 0;
}

void BatchInfoWND::pop2_Open()
{
    fw::PopupMenu& menu = *pop2();
    menu.AddRow(Localization::kReplaceFirst());
    menu.AddRow(Localization::kReplaceAll());
    menu.AddRow(Localization::kAppend());
    menu.AddRow("Prepend");
    menu.AddRow(Localization::kRemoveFirst());
    menu.AddRow(Localization::kRemoveAll());
    menu.ListIndex = 0;
}

void BatchInfoWND::pop2_Change()
{
    // The replacement only serves the two Replace operations; its text is kept meanwhile.
    const int32_t row = pop2()->ListIndex();
    rfield()->Enabled = row == 0 || row == 1;
}

void BatchInfoWND::DateMenuOpen(fw::PopupMenu& menu)
{
    menu.AddRow(Localization::kUnchanged());
    menu.AddSeparator();
    menu.AddRow(Localization::kTodaysDate());
    menu.AddSeparator();
    menu.AddRow(kCommonStrings::kOther());
    menu.ListIndex = 0;
}

void BatchInfoWND::DateMenuChange(fw::PopupMenu& menu, fw::Ref<fw::Date>& date)
{
    const int32_t row = menu.ListIndex();
    if (row == kTodaysDateRow) {
        date = fw::New<fw::Date>();
    } else if (row == kOtherRow) {
        // Always on the current date and time, never on an earlier pick.
        date = EDateWND::Instance()->AskDate(nullptr);
        if (!date) menu.ListIndex = 0;
    }
}

void BatchInfoWND::mpop_Open() { DateMenuOpen(*mpop()); }
void BatchInfoWND::cpop_Open() { DateMenuOpen(*cpop()); }
void BatchInfoWND::mpop_Change() { DateMenuChange(*mpop(), moddate); }
void BatchInfoWND::cpop_Change() { DateMenuChange(*cpop(), createdate); }

void BatchInfoWND::c1_Action()
{
    const bool on = c1()->Value();
    flocked()->Enabled = on;
    fvisible()->Enabled = on;
}

void BatchInfoWND::ChangeTypeCHk_Action()
{
    const bool on = ChangeTypeCHk()->Value();
    Fmactype()->Enabled = on;
    fmaccreator()->Enabled = on;
}

bool BatchInfoWND::ColonFilter(SelectAllField& field, const std::string& key)
{
    if (key != ":") return false;
    field.SelText = std::string("-");
    return true;
}

bool BatchInfoWND::fName_KeyDown(const std::string& key) { return ColonFilter(*fName(), key); }
bool BatchInfoWND::rfield_KeyDown(const std::string& key) { return ColonFilter(*rfield(), key); }
