#pragma once

// The older spelling of testfs::TempDir, for the suites not yet moved over to
// support/FileFixture.h. New tests use testfs::TempDir directly.

#include <string>

#include "support/FileFixture.h"

class TempTree : public testfs::TempDir {
public:
    const std::string& Root() const { return path(); }
    std::string Path(const std::string& rel) const { return *this / rel; }
};
