// Texts that several windows share.
#include "strings/TextTable.h"

// Lists the shared texts once and expands the list into the kCommonStrings accessors and into the
// table behind CommonStrings(). The first argument is the module part of the key, so these keys
// begin with "kCommonStrings." and may reuse member names found in Localization.
#define TROVEX_COMMON_STRINGS(X) \
    X(kCommonStrings, kCancel, "Cancel") \
    X(kCommonStrings, KDelete, "Delete") \
    X(kCommonStrings, kDisable, "Disable") \
    X(kCommonStrings, kSave, "Save") \
    X(kCommonStrings, kOpenInWebMsg, "Would you like to open, ^0 in your web browser?") \
    X(kCommonStrings, kOpenInWeb, "Would You Like to Open the following URL in your Web browser?") \
    X(kCommonStrings, kOK, "OK") \
    X(kCommonStrings, kSelect, "Select") \
    X(kCommonStrings, kShort, "Short") \
    X(kCommonStrings, kLong, "Long") \
    X(kCommonStrings, kPreferences, "Preferences") \
    X(kCommonStrings, kName, "Name") \
    X(kCommonStrings, kNone, "None") \
    X(kCommonStrings, kUpdate, "Update") \
    X(kCommonStrings, kRevert, "Revert") \
    X(kCommonStrings, kOther, "Other") \
    X(kCommonStrings, kType, "Type") \
    X(kCommonStrings, kWith, "With") \
    X(kCommonStrings, kCopy, "Copy") \
    X(kCommonStrings, kKnowledgeBase, "Knowledge Base") \
    X(kCommonStrings, kOnlineDiscussionForum, "Online Discussion Forum") \
    X(kCommonStrings, kGo, "Go")

// Stays outside LocalizedTexts::detail so that the functions land in the global namespace
// kCommonStrings.
TROVEX_COMMON_STRINGS(TROVEX_DEFINE_TEXT_ACCESSOR)

namespace LocalizedTexts::detail {

std::span<const Entry> CommonStrings()
{
    // Static, because the returned span points into this array.
    static constexpr Entry table[] = {TROVEX_COMMON_STRINGS(TROVEX_TEXT_ENTRY)};
    return table;
}

}   // namespace LocalizedTexts::detail
