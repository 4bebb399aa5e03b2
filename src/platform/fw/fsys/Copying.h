#pragma once

// Copying bytes: the one copy loop of the program (copy_file_range where the kernel can,
// read and write where it cannot).

#include <cstdint>
#include <functional>
#include <string>

namespace fw::fsys {

// Copies from `inFd`'s position to its end into `outFd`. `progress(bytes)` follows each
// chunk; answering False stops the copy with ECANCELED. `size`, when positive, is the size
// the source was seen with: once that many bytes are in, the copy ends without asking for
// more (a file shorter than that is still copied to its end). 0 or errno.
int CopyBytes(int inFd, int outFd, const std::function<bool(int64_t)>& progress = {}, int64_t size = 0);

// Copies a regular file's bytes, mode, times and Finder attributes to `to` (created
// exclusively; a partial copy is removed). 0 or errno.
int CopyRegularFile(const std::string& from, const std::string& to);

}   // namespace fw::fsys
