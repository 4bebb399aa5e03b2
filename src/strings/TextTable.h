#pragma once

// Shared by the text table files: one X-macro row per text, X(module, member, english), expands both
// into the accessor and into the table entry, so each English text is written once.

#include "platform/fw/files/Localization.h"
#include "strings/Localization.h"
#include "strings/LocalizedTexts.h"

#define TROVEX_DEFINE_TEXT_ACCESSOR(module, member, english) \
    std::string module::member() { return fw::SystemGetLocalizedString(#module "." #member, english); }

#define TROVEX_TEXT_ENTRY(module, member, english) LocalizedTexts::Entry{#module "." #member, english, &module::member},
