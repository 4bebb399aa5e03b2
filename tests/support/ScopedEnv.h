#pragma once

// Sets (or unsets) one environment variable for a scope and puts back what was there (or its
// absence); ScopedEnvList does the same for any number of settings, the last put back first.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace testfs {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) { ::setenv(name, value.c_str(), 1); }
    // Unsets the variable for the scope.
    explicit ScopedEnv(const char* name) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

class ScopedEnvList {
public:
    ScopedEnvList() = default;
    ~ScopedEnvList() { Restore(); }
    ScopedEnvList(const ScopedEnvList&) = delete;
    ScopedEnvList& operator=(const ScopedEnvList&) = delete;

    void Set(const std::string& name, const std::string& value)
    {
        settings_.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
    }
    void Unset(const std::string& name) { settings_.push_back(std::make_unique<ScopedEnv>(name.c_str())); }
    // Puts every variable back as it was before the first setting.
    void Restore()
    {
        while (!settings_.empty()) settings_.pop_back();
    }

private:
    std::vector<std::unique_ptr<ScopedEnv>> settings_;
};

}   // namespace testfs
