#pragma once

// Names the cases of a parameterised test after their `what`: each character that is no letter
// or digit becomes '_', since a test name may hold nothing else.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

struct NamedByWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    }
};

}   // namespace testsupport
