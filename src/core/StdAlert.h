#pragma once

#include <cstdint>
#include <string>

// The standard alert, and its two common forms.
namespace StdAlert {

// Button answers.
inline constexpr int32_t kDefaultButton = 1;
inline constexpr int32_t kCancelButton = 2;
inline constexpr int32_t kOtherButton = 3;

// The message is `text` up to its first carriage return; the explanation is
// `explanation` when not empty, else the first non-empty line of `text` after the
// message. Button text "D" gives the system's label; an empty cancel or other text gives
// no button (an empty default text still shows a default button, unlabelled).
// Answers 1, 2 or 3 for the button pressed. When the alert cannot be shown it answers 2,
// as if Cancel had been pressed, so no caller ever takes a failure for the default.
int32_t StdAlert(int32_t alertType, const std::string& text, const std::string& explanation,
                 const std::string& defaultText, const std::string& cancelText, const std::string& otherText,
                 bool movable);

// A caution alert before an act that cannot be undone: the button `actionText` (answers 1)
// and Cancel (answers 2), Cancel answering Return as well as Escape.
int32_t AskBeforeDestroying(const std::string& text, const std::string& actionText);

// A note alert with one OK button.
void STDMsg(const std::string& text);

// A caution alert: the first line of `text` is the message, the second the explanation.
// noDefault / noCancel 0 show the OK / Cancel button. Answers 1 for OK, 2 for Cancel.
int32_t STDAsk(const std::string& text, int32_t noDefault, int32_t noCancel);

}   // namespace StdAlert
