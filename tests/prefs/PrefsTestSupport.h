#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"
#include "support/FileFixture.h"

namespace prefstest {

// The names in a folder, without "." and "..".
inline std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") out.insert(n);
        }
        ::closedir(d);
    }
    return out;
}

// A file's bytes; "" when it cannot be read.
inline std::string Read(const std::string& path) { return testfs::ReadFile(path); }

// Points the store at `dir` and starts it afresh, its messages dropped: the set-up of a child
// run that saves there.
inline void StartQuietlyIn(const std::string& dir)
{
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    Preferences::ResetForTesting();
    Preferences::SetMessageHandler([](const std::string&) {});
}

}  // namespace prefstest

// Points the Preferences folder at a fresh temporary folder (never the user's own
// settings), starts the store afresh and records what it tells the user.
class PrefsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        folder_ = dir_.path();
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        Preferences::ResetForTesting();
        previous_ = Preferences::SetMessageHandler([this](const std::string& t) { messages_.push_back(t); });
    }
    void TearDown() override
    {
        Preferences::SetMessageHandler(previous_);
        Preferences::ResetForTesting();
        if (hadOld_) ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }

    std::string DocPath() const { return folder_ + "/com.quenbrook.trovex.xml"; }
    static std::string ReadFile(const std::string& path) { return prefstest::Read(path); }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static bool Exists(const std::string& path) { return std::ifstream(path).good(); }

    testfs::TempDir dir_;
    std::string folder_;
    std::vector<std::string> messages_;

private:
    bool hadOld_ = false;
    std::string old_;
    Preferences::MessageHandler previous_;
};
