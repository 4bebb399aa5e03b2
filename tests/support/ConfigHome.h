#pragma once

// Points XDG_CONFIG_HOME at a folder for one test and puts it back afterwards; the
// preferences domains held in memory are forgotten both times, so each side reads its files.

#include <string>

#include "platform/corefoundation/CFPreferences.h"
#include "support/ScopedEnv.h"

namespace testfs {

class ConfigHome {
public:
    explicit ConfigHome(const std::string& path) : env_("XDG_CONFIG_HOME", path) { CFPreferencesResetForTesting(); }
    ~ConfigHome() { CFPreferencesResetForTesting(); }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    ScopedEnv env_;
};

}   // namespace testfs
