#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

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

}   // namespace prefstest

// Points the Preferences folder at a fresh temporary folder (never the user's own
// settings), starts the store afresh and records what it tells the user.
class PrefsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = dir_.path();
        config_.emplace("XDG_CONFIG_HOME", folder_);
        Preferences::ResetForTesting();
        previous_ = Preferences::SetMessageHandler([this](const std::string& t) { messages_.push_back(t); });
    }
    void TearDown() override
    {
        Preferences::SetMessageHandler(previous_);
        Preferences::ResetForTesting();
        config_.reset();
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
    std::optional<testfs::ScopedEnv> config_;
    Preferences::MessageHandler previous_;
};
