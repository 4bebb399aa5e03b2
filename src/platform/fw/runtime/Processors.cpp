/*
 * Binds threads to a single processor through Linux affinity masks, and puts the calling thread's
 * former mask back afterwards.
 */
#include "platform/fw/runtime/Processors.h"

#include <pthread.h>

namespace fw {

namespace {
cpu_set_t OnlyProcessor(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return one;
}
}   // namespace

void PinThread(std::thread& thread, int cpu)
{
    const cpu_set_t one = OnlyProcessor(cpu);
    ::pthread_setaffinity_np(thread.native_handle(), sizeof one, &one);
}

OnProcessor::OnProcessor(int cpu)
{
    // Without a saved mask nothing is changed, since the destructor would have nothing to restore.
    if (cpu < 0 || ::sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    const cpu_set_t one = OnlyProcessor(cpu);
    pinned_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
}

OnProcessor::~OnProcessor()
{
    if (pinned_) ::sched_setaffinity(0, sizeof saved_, &saved_);
}

}   // namespace fw
