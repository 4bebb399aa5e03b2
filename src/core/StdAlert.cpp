/*
 * Builds and shows a Carbon standard alert and reduces its outcome to button 1, 2 or 3. The public
 * calls differ in the texts they pass and in which button answers Return; they all end in
 * ShowAlert, which splits the text, packs strings and a parameter record into memory blocks and
 * makes the system call. A block that cannot be made, an error status or an unexpected button
 * number comes back as Cancel.
 */
#include "core/StdAlert.h"

#include "platform/carbon/Alerts.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Text.h"

namespace StdAlert {

namespace {
const std::string kCR = "\r";

// A length-prefixed string holds at most 255 bytes: a longer text is cut at a character
// boundary and ends in "…" so the cut shows.
fw::Ref<fw::MemoryBlock> PString(const std::string& text)
{
    std::string s = text;
    if (s.size() > 255) {
        const std::string ellipsis = "\xE2\x80\xA6";
        // s[end] is the first byte dropped. A text of 300 ASCII bytes keeps 252 and gains the 3 of
        // the ellipsis, 255 in all; if s[252] continues a character, end steps back to that
        // character's first byte.
        size_t end = 255 - ellipsis.size();
        while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;   // not inside a character
        s = s.substr(0, end) + ellipsis;
    }
    // One byte more than the text, for the length in front of it.
    fw::Ref<fw::MemoryBlock> block = fw::NewMemoryBlock(static_cast<int64_t>(s.size()) + 1);
    if (block) block->SetPString(0, s);
    return block;
}

// The first non-empty CR-separated line of `rest`.
std::string FirstLine(const std::string& rest)
{
    size_t start = 0;
    while (start <= rest.size()) {
        // For "\r\rA\rB" the first two passes find empty lines and the third returns "A".
        size_t end = rest.find('\r', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) return rest.substr(start, end - start);
        start = end + 1;
    }
    return {};
}

int32_t ShowAlert(int32_t alertType, const std::string& text, const std::string& explanation,
                  const std::string& defaultText, const std::string& cancelText, const std::string& otherText,
                  bool movable, int16_t returnAnswers);
}   // namespace

int32_t StdAlert(int32_t alertType, const std::string& text, const std::string& explanation,
                 const std::string& defaultText, const std::string& cancelText, const std::string& otherText,
                 bool movable)
{
    return ShowAlert(alertType, text, explanation, defaultText, cancelText, otherText, movable,
                     carbon::kAlertStdAlertOKButton);
}

int32_t AskBeforeDestroying(const std::string& text, const std::string& actionText)
{
    return ShowAlert(carbon::kAlertCautionAlert, text, "", actionText, "D", "", true,
                     carbon::kAlertStdAlertCancelButton);
}

namespace {
int32_t ShowAlert(int32_t alertType, const std::string& text, const std::string& explanation,
                  const std::string& defaultText, const std::string& cancelText, const std::string& otherText,
                  bool movable, int16_t returnAnswers)
{
    const size_t cr = text.find('\r');
    const std::string message = cr == std::string::npos ? text : text.substr(0, cr);
    const std::string detail =
        !explanation.empty() ? explanation : (cr == std::string::npos ? std::string() : FirstLine(text.substr(cr + 1)));

    fw::Ref<fw::MemoryBlock> messageBlock = PString(message);
    fw::Ref<fw::MemoryBlock> detailBlock = PString(detail);
    fw::Ref<fw::MemoryBlock> record = fw::NewMemoryBlock(24);
    fw::Ref<fw::MemoryBlock> itemHit = fw::NewMemoryBlock(2);
    if (!messageBlock || !detailBlock || !record || !itemHit) return kCancelButton;

    // Button labels live in blocks of their own, registered while the alert is up.
    fw::Ref<fw::MemoryBlock> labels[3];
    const std::string* texts[3] = {&defaultText, &cancelText, &otherText};
    carbon::Ptr32 fields[3] = {carbon::kAlertNoButton, carbon::kAlertNoButton, carbon::kAlertNoButton};
    for (int i = 0; i < 3; ++i) {
        // "D" in either case asks for the system's label, so it cannot be a label itself.
        // Otherwise only the default slot gets a block for an empty text; empty cancel and other
        // texts keep kAlertNoButton.
        if (fw::EqualsCI(*texts[i], "D")) fields[i] = carbon::kAlertDefaultText;
        else if (!texts[i]->empty() || i == 0) {
            labels[i] = PString(*texts[i]);
            if (!labels[i]) return kCancelButton;
        }
    }
    // These are locals of the function, so the registrations and the label blocks last until
    // StandardAlert has returned; the record carries only their tokens.
    carbon::Ptr32Registration r0(labels[0]), r1(labels[1]), r2(labels[2]);
    const carbon::Ptr32Registration* registrations[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; ++i)
        if (labels[i]) fields[i] = registrations[i]->Token();

    // The offsets follow a packed record: two single bytes, four 4-byte fields from 2 to 17, then
    // three 2-byte fields from 18 to 23, which makes the 24 bytes allocated above.
    record->SetByte(0, movable ? 1 : 0);
    record->SetByte(1, 0);
    record->SetUInt32Value(2, 0);
    record->SetUInt32Value(6, fields[0]);
    record->SetUInt32Value(10, fields[1]);
    record->SetUInt32Value(14, fields[2]);
    record->SetShort(18, returnAnswers);
    record->SetShort(20, carbon::kAlertStdAlertCancelButton);
    record->SetUShort(22, 0);

    const carbon::OSStatus status =
        carbon::StandardAlert(static_cast<int16_t>(alertType), messageBlock->Data(), detailBlock->Data(),
                              reinterpret_cast<const carbon::AlertStdAlertParamRec*>(record->Data()),
                              reinterpret_cast<int16_t*>(itemHit->Data()));
    // A failure answers Cancel: callers act on the default button's answer.
    if (status != carbon::kNoErr) return kCancelButton;
    const int32_t hit = itemHit->Short(0);
    return hit >= kDefaultButton && hit <= kOtherButton ? hit : kCancelButton;
}
}   // namespace

void STDMsg(const std::string& text) { StdAlert(carbon::kAlertNoteAlert, text, "", "D", "", "", true); }

int32_t STDAsk(const std::string& text, int32_t noDefault, int32_t noCancel)
{
    // Taking field 2 is stricter than StdAlert's own split: "A\r\rB" gives the message "A" and no
    // explanation here, where StdAlert would show "B".
    const std::string message = fw::NthField(text, kCR, 1);
    const std::string explanation = fw::NthField(text, kCR, 2);
    return StdAlert(carbon::kAlertCautionAlert, message, explanation, noDefault == 0 ? "D" : "",
                    noCancel == 0 ? "D" : "", "", true);
}

}   // namespace StdAlert
