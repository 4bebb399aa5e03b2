/*
 * Captures the call stack of a framework exception and turns it into readable text on request.
 * TakeStack stores raw return addresses while the exception is being made; Stack() looks their
 * names up afresh on each call.
 */
#include "platform/fw/values/Exceptions.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>

namespace fw {

namespace {

// The frame of TakeStack itself is not part of the story.
constexpr int kOwnFrames = 1;

std::string Demangled(const char* name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below; a plain C name such as
    // main fails to demangle and is returned as it stands.
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !plain) return name;
    std::string out(plain);
    std::free(plain);
    return out;
}

std::string FrameText(void* address)
{
    char offset[64];
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname) {
        std::snprintf(offset, sizeof offset, "%p", address);
        return offset;
    }
    // A function missing from the dynamic symbols usually falls through to the module form, such
    // as libx.so+0x1a2f.
    if (info.dli_sname && info.dli_saddr) {
        std::snprintf(offset, sizeof offset, " + %td",
                      static_cast<const char*>(address) - static_cast<const char*>(info.dli_saddr));
        return Demangled(info.dli_sname) + offset;
    }
    std::string module = info.dli_fname;
    if (auto slash = module.rfind('/'); slash != std::string::npos) module.erase(0, slash + 1);
    std::snprintf(offset, sizeof offset, "+0x%tx",
                  static_cast<const char*>(address) - static_cast<const char*>(info.dli_fbase));
    return module + offset;
}

}   // namespace

void RuntimeException::TakeStack() noexcept
{
    try {
        void* raw[kMaxStackFrames + kOwnFrames];
        // One extra slot takes this function's own frame, so a full capture of 49 still leaves 48.
        const int n = ::backtrace(raw, kMaxStackFrames + kOwnFrames);
        if (n > kOwnFrames) frames_.assign(raw + kOwnFrames, raw + n);
    } catch (...) {
        frames_.clear();   // no memory for the addresses: the exception goes on without them
    }
}

std::vector<std::string> RuntimeException::Stack() const
{
    std::vector<std::string> texts;
    texts.reserve(frames_.size());
    for (void* address : frames_) texts.push_back(FrameText(address));
    return texts;
}

}   // namespace fw
