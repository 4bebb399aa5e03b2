#pragma once

// Points XDG_CONFIG_HOME at a folder for one test and puts it back afterwards; the
// preferences domains held in memory are forgotten both times, so each side reads its files.

#include <cstdlib>
#include <string>

#include "platform/corefoundation/CFPreferences.h"

namespace testfs {

class ConfigHome {
public:
    explicit ConfigHome(const std::string& path)
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old, had_ = true;
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        CFPreferencesResetForTesting();
    }
    ~ConfigHome()
    {
        if (had_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        CFPreferencesResetForTesting();
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

}  // namespace testfs
