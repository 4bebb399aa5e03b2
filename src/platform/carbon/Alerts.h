#pragma once

// The standard alert: a modal message box with a message, an explanation and up to three
// buttons, built from the Carbon alert parameter record. All texts are plain text.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/carbon/Memory32.h"
#include "platform/carbon/QuickDraw.h"

namespace carbon {

enum : int16_t { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };

// Item numbers of the buttons (what the alert answers).
enum : int16_t { kAlertStdAlertOKButton = 1, kAlertStdAlertCancelButton = 2, kAlertStdAlertOtherButton = 3 };

// Button text fields: the system's own label, or no button.
inline constexpr Ptr32 kAlertDefaultText = 0xFFFFFFFFu;   // -1
inline constexpr Ptr32 kAlertNoButton = 0;

#pragma pack(push, 2)
// AlertStdAlertParamRec, 24 bytes. The text fields hold Ptr32 tokens of length-prefixed
// strings (UTF-8), kAlertDefaultText or kAlertNoButton.
struct AlertStdAlertParamRec {
    uint8_t movable;         // 0
    uint8_t helpButton;      // 1
    Ptr32 filterProc;        // 2
    Ptr32 defaultText;       // 6
    Ptr32 cancelText;        // 10
    Ptr32 otherText;         // 14
    int16_t defaultButton;   // 18: item that answers Return
    int16_t cancelButton;    // 20: item that answers Escape (0: none)
    uint16_t position;       // 22
};
#pragma pack(pop)
static_assert(sizeof(AlertStdAlertParamRec) == 24);

// Shows the alert and waits for a button. `error` and `explanation` are length-prefixed
// strings (nil or empty: none). Answers noErr with the item hit, or a non-zero status
// when no answer could be had (bad arguments, no application to show it in, the alert
// ending without a button); the status is also logged, so a failure never goes unseen.
// A record without any button gets an OK button, so the alert can always be answered.
OSStatus StandardAlert(int16_t alertType, const uint8_t* error, const uint8_t* explanation,
                       const AlertStdAlertParamRec* param, int16_t* outItemHit);

// What an alert asks, as the test seam sees it: resolved labels, "" for no button.
struct AlertRequest {
    int16_t alertType = 0;
    std::string message;
    std::string explanation;
    std::string buttons[3];   // items 1, 2, 3 ("OK", "Cancel", "Don't Save" for the standard labels)
    bool present[3] = {false, false, false};
    int16_t defaultItem = 0;   // the item Return answers
    int16_t escapeItem = 0;    // the item Escape answers, 0 when none
};
struct AlertAnswer {
    int16_t itemHit = kAlertStdAlertOKButton;
    OSStatus status = kNoErr;   // non-zero: the alert "failed" with that status
};
// Test seam: answers every alert instead of a user; nil shows the real alerts again.
// Without it, an answerer of the framework's dialogs (fw::SetDialogAnswererForTesting)
// answers alerts as DialogRequest::Kind::Alert with the three button labels ("" for none).
using AlertAnswerer = std::function<AlertAnswer(const AlertRequest&)>;
AlertAnswerer SetAlertAnswererForTesting(AlertAnswerer answerer);   // answers the previous one

}   // namespace carbon
