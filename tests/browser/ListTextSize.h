#pragma once

// The list font size as a user sets it: chosen in the preferences' pop-up and saved. The browser
// host applies it to the lists (a test registers one, as the program does at start-up).

#include <gtest/gtest.h>

#include <string>

#include "core/MGlobals.h"
#include "prefswindow/PrefsWND.h"

inline void ChooseListTextSize(const std::string& size)
{
    auto prefs = PrefsWND::Instance();
    const auto menu = prefs->fsize();
    for (int32_t i = 0; i < menu->ListCount(); ++i)
        if (menu->List(i) == size) menu->ListIndex = i;
    prefs->p4()->Push();
    ASSERT_FALSE(prefs->IsOpen());
    ASSERT_EQ(MGlobals::ListTextSize, std::stoi(size));
}
