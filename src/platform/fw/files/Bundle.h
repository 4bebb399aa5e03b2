#pragma once

#include <string>

namespace fw {

// The running program's own file (/proc/self/exe) as raw path bytes; empty when it can't be read.
std::string ExecutablePath();

// The application bundle beside the executable: <exe dir>/../share/trovex/Contents, as
// raw bytes, canonical when it exists. The build tree mirrors this layout.
std::string BundleContentsPath();
// <Contents>/Resources.
std::string BundleResourcesPath();

// Test seam: a Contents folder to use instead; empty goes back to the real one.
void SetBundleContentsPathForTesting(const std::string& contentsPath);

}   // namespace fw
