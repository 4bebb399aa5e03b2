// Editing in the Get Info window: the name and comment guards, the date pop-ups and the
// extension box (written at once), and Update, Cancel and Revert.

#include "controls/EDateWND.h"
#include "fs/FileCommands.h"
#include "info/GetInfoWND.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace {

constexpr int32_t kVolumeNameLimit = 27;
constexpr int32_t kNameLimit = 255;
// Reported for type or creator text that is too long; no write is tried then, so there is no
// LastErrorCode to quote.
constexpr int32_t kParamErr = -50;

// Compares moments, not objects: two Date objects with equal TotalSeconds are the same date. Two
// nils match, and a nil never matches a date.
bool SameDate(const fw::Ref<fw::Date>& a, const fw::Ref<fw::Date>& b)
{
    if (!a || !b) return !a && !b;
    return a->TotalSeconds() == b->TotalSeconds();
}

// Tells the item's folder that the item changed.
void NotifyParent(const fw::Ref<fw::FolderItem>& item)
{
    if (fw::Ref<fw::FolderItem> parent = item->Parent()) FileCommands::NotifyFolderChange(parent);
}

// At most `limit` bytes of the text, never ending inside a character.
std::string CutAtCharacter(const std::string& text, size_t limit)
{
    if (text.size() <= limit) return text;
    // text[n] is the first byte dropped, so while it is a continuation byte the cut falls inside a
    // character and moves back. With limit 200 and a two-byte character at bytes 199 and 200, n
    // steps to 199 and 199 bytes are kept, without half the character.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}   // namespace

// ---- name and comment ------------------------------------------------------------------------

void GetInfoWND::FName_GotFocus()
{
    // As GetFileInfo read the item: focusing the field waits on no disk.
    FName()->LimitText = read_.volume ? kVolumeNameLimit : kNameLimit;
}

void GetInfoWND::FName_LostFocus()
{
    // An emptied field takes OldName back. A non-empty text becomes the new OldName even though
    // nothing is renamed before Update.
    if (FName()->Text().empty()) FName()->Text = OldName;
    else OldName = FName()->Text();
}

bool GetInfoWND::FName_KeyDown(const std::string& key)
{
    if (key != ":") return false;
    // Replaces the selection, or inserts at the cursor, in place of the colon; answering true
    // marks the key as handled.
    FName()->SelText = std::string("-");
    return true;
}

void GetInfoWND::fcomment_TextChange()
{
    // cutting_ stops the shortened text assigned below from entering this handler's work again;
    // loading_ lets GetFileInfo fill in a longer stored comment without a beep or a cut.
    if (cutting_ || loading_) return;
    const std::string text = fcomment()->Text();
    if (text.size() <= kCommentLimit) return;
    fw::Beep();
    const std::string cut = CutAtCharacter(text, kCommentLimit);
    cutting_ = true;
    fcomment()->Text = cut;
    // The cursor position comes from fw::Len, not from the byte count that the limit uses.
    fcomment()->SelStart = static_cast<int32_t>(fw::Len(cut));
    cutting_ = false;
}

// ---- codes ----------------------------------------------------------------------------------

void GetInfoWND::SCodesPop_Change()
{
    fw::OpenDialog dialog;
    dialog.PromptText = Localization::kSelectApplication();
    dialog.Filter = "APPL";
    fw::Ref<fw::FolderItem> app = dialog.ShowModalWithin(*this);
    if (FileCommands::FileIsOK(app)) {
        const std::string type = app->MacType();
        const std::string creator = app->MacCreator();
        // Row 0 takes the creator, row 1 the type and row 3 both. Only the fields change here;
        // Update writes the codes to the item.
        switch (SCodesPop()->ListIndex()) {
        case 0:
            fmaccreator()->Text = creator;
            break;
        case 1:
            Fmactype()->Text = type;
            break;
        case 3:
            Fmactype()->Text = type;
            fmaccreator()->Text = creator;
            break;
        default:
            break;
        }
    }
    SCodesPop()->ListIndex = -1;
}

// ---- dates ----------------------------------------------------------------------------------

void GetInfoWND::CPop_Change() { DateRowChosen(true); }
void GetInfoWND::MPOP_Change() { DateRowChosen(false); }

// The item must have passed FileIsOK, as DateRowChosen makes sure; a nil date writes nothing.
void GetInfoWND::WriteDateAtOnce(const fw::Ref<fw::FolderItem>& item, bool creation, const fw::Ref<fw::Date>& d)
{
    // The date already stored needs no write (and a creation date could not take one).
    if (!d || SameDate(d, creation ? item->CreationDate() : item->ModificationDate())) return;
    if (creation) item->CreationDate(d);
    else item->ModificationDate(d);
    // Taken before the date is read back, so that the code belongs to the write.
    const int32_t err = item->LastErrorCode();
    // read_ takes what the item now holds, not what was asked for, so Update compares against the
    // real state and does not repeat a write that succeeded.
    fw::Ref<fw::Date> stored = creation ? item->CreationDate() : item->ModificationDate();
    (creation ? read_.created : read_.modified) = stored;
    if (err != 0) {
        ShowDate(creation, stored);
        FileCommands::DisplayFSError(creation ? Localization::kCreated() : Localization::kModified(), err);
        return;
    }
    NotifyParent(item);
}

// The as-read, today and other-date rows change the label and write to the item at once. kRowOther
// changes the label alone and leaves the write to Update. With the item gone, the first three
// still change the label.
void GetInfoWND::DateRowChosen(bool creation)
{
    fw::Ref<fw::PopupMenu> pop = creation ? CPop() : MPOP();
    const int32_t row = pop->ListIndex();
    fw::Ref<fw::FolderItem> item = Item();
    const bool found = FileCommands::FileIsOK(item);
    switch (row) {
    case kRowAsRead:
        // An at-once write moves read_ but not these dates, so this row can take back an earlier
        // choice of today.
        if (fw::Ref<fw::Date> d = creation ? asReadCreated_ : asReadModified_) {
            ShowDate(creation, d);
            if (found) WriteDateAtOnce(item, creation, d);
        }
        break;
    case kRowToday: {
        auto now = fw::New<fw::Date>();
        ShowDate(creation, now);
        if (found) WriteDateAtOnce(item, creation, now);
        break;
    }
    case kRowOtherDate: {
        // The label copies the other label; the item gets its other date as stored.
        fw::Ref<fw::Date> otherShown = creation ? modified_ : created_;
        if (!otherShown) break;   // no birth time: nothing to copy
        ShowDate(creation, otherShown);
        if (!found) break;
        // Label and item can differ here: if the other label shows a date from kRowOther that is
        // not yet written, this label copies that pending date while the item gets the stored one.
        // Update then finds the label differing from read_ and writes it.
        fw::Ref<fw::Date> otherStored = creation ? item->ModificationDate() : item->CreationDate();
        WriteDateAtOnce(item, creation, otherStored);
        break;
    }
    case kRowOther:
        if (found) {
            fw::Ref<fw::Date> asked =
                EDateWND::Instance()->AskDate(creation ? item->CreationDate() : item->ModificationDate());
            // A nil answer leaves the label as it was.
            if (asked) ShowDate(creation, asked);
        }
        break;
    default:
        break;
    }
    // Clears the choice after every row; -1 matches no case above, so a Change raised by this
    // reset writes no date.
    pop->ListIndex = -1;
}

// ---- extension ------------------------------------------------------------------------------

void GetInfoWND::extvis_Action()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (!FileCommands::FileIsOK(item)) return;
    item->ExtensionVisible(extvis()->Value());
    // Keeps read_ in step with the item, so Update does not write the same setting a second time.
    read_.extensionVisible = item->ExtensionVisible();
    if (const int32_t err = item->LastErrorCode()) {
        extvis()->SetValueNoAction(read_.extensionVisible);
        FileCommands::DisplayFSError(Localization::kExtensionVisible(), err);
        return;
    }
    NotifyParent(item);
}

// ---- the buttons ------------------------------------------------------------------------------

void GetInfoWND::UnlockFirst(const fw::Ref<fw::FolderItem>& item)
{
    // A locked item refuses the other changes: it is unlocked before them and locked after
    // them (LockLast).
    if (!read_.directory && read_.locked && !flocked()->Value() && item->Locked()) {
        // Reached only when the item was locked at reading, its box is now cleared and it is still
        // locked.
        item->Locked(false);
        Failed(Localization::kLocked(), item->LastErrorCode());
    }
}

void GetInfoWND::SetFFlags(const fw::Ref<fw::FolderItem>& item)
{
    if (fvisible()->Value() != read_.visible) {
        item->Visible(fvisible()->Value());
        Failed(Localization::kVisible(), item->LastErrorCode());
    }
}

void GetInfoWND::LockLast(const fw::Ref<fw::FolderItem>& item)
{
    // Only a newly set box leads to a write; an item already locked when read is left alone.
    if (read_.directory || read_.locked || !flocked()->Value()) return;
    item->Locked(true);
    Failed(Localization::kLocked(), item->LastErrorCode());
}

// Collects instead of alerting, so one refused write does not stop the later ones and the user
// gets a single message.
void GetInfoWND::Failed(const std::string& field, int32_t code)
{
    if (code != 0) failures_.push_back(field + ": " + FileCommands::GetFileSystemError(code));
}

// Each setting is compared with read_ and written only where it differs. The order matters:
// unlock, show, rename, extension, codes, hide, comment, dates, lock.
void GetInfoWND::PushButton1_Action()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (!FileCommands::FileIsOK(item)) {
        fw::MsgBox(Localization::kCantModifyInfoFileNotFound());
        Close();
        return;
    }
    failures_.clear();
    const bool file = !read_.directory;
    UnlockFirst(item);
    // The folder's hidden list knows the item by name: an item made visible leaves it under
    // its old name, before the rename; one made invisible enters it under its new name, after.
    const bool visible = fvisible()->Value();
    if (visible) SetFFlags(item);

    // Stays true when no rename was needed; only a failed rename makes it false, and then the
    // extension setting is not written.
    bool renamed = true;
    const std::string name = FName()->Text();
    // An empty name field counts as no rename.
    if (!name.empty() && name != read_.name) {
        const int32_t err = FileCommands::FSRenameWithoutNotice(item, name);
        Failed(kCommonStrings::kName(), err);
        renamed = err == 0;
    }
    if (file && renamed && extvis()->Value() != read_.extensionVisible) {
        item->ExtensionVisible(extvis()->Value());
        Failed(Localization::kExtensionVisible(), item->LastErrorCode());
    }
    if (file) {
        // The pointer's type takes a string, which picks the setter among the functions named
        // MacType and MacCreator.
        struct Code {
            std::string text, asRead, label;
            void (fw::FolderItem::*set)(const std::string&);
        };
        for (const Code& c :
             {Code{Fmactype()->Text(), read_.type, Localization::kMacType(), &fw::FolderItem::MacType},
              Code{fmaccreator()->Text(), read_.creator, Localization::kMacCreator(), &fw::FolderItem::MacCreator}}) {
            if (c.text == c.asRead) continue;
            // A code is four bytes: text that does not fit is refused, never cut mid-character.
            if (c.text.size() > 4) {
                // The size is in bytes: "abcé" has four characters but five bytes in UTF-8, so it
                // is refused. The loop still goes on to the other code.
                Failed(c.label, kParamErr);
                continue;
            }
            ((*item).*c.set)(c.text);
            Failed(c.label, item->LastErrorCode());
        }
    }
    if (!visible) SetFFlags(item);
    if (fcomment()->Text() != read_.comment) Failed(Localization::kComment(), item->SetComment(fcomment()->Text()));
    // A date already written at once matches read_ and is skipped; one chosen through kRowOther is
    // still pending and is written here. A nil date means there is nothing to write.
    if (created_ && !SameDate(created_, read_.created)) {
        item->CreationDate(created_);
        Failed(Localization::kCreated(), item->LastErrorCode());
    }
    if (modified_ && !SameDate(modified_, read_.modified)) {
        item->ModificationDate(modified_);
        Failed(Localization::kModified(), item->LastErrorCode());
    }
    LockLast(item);
    // Sent even after failures, since other writes may have succeeded.
    NotifyParent(item);

    if (!failures_.empty()) {
        std::string lines = Localization::kSystemReportedError();
        for (const std::string& f : failures_) lines += fw::EndOfLine() + f;
        fw::MsgBox(lines);
    }
    // The window closes after failures too, once the message has listed them.
    Close();
}

// Drops only what waits for Update; dates and the extension setting written at once stay on the
// item.
void GetInfoWND::PushButton2_Action() { Close(); }

void GetInfoWND::PushButton3_Action()
{
    // Set around the refill, as ToolbarItem6_Action does, and cleared afterwards. The item is read
    // as it is now, so changes written at once are shown, not undone.
    UpdateInfo = true;
    GetFileInfo(Item());
    UpdateInfo = false;
}
