#pragma once

// The plug-in kit's application events: the ones a browser window listens to are volumes
// being mounted and unmounted. The mount table of this process (/proc/self/mountinfo)
// signals every change; after Listen the table is read again at each signal, and every
// volume that came or went is reported with its volume reference number
// (fw::fsys::VRefNumForDevice), one event per volume, on the GUI thread.

#include <cstdint>
#include <memory>

#include "platform/fw/values/Event.h"

namespace pluginkit {

class CarbonApplicationEventsMBS {
public:
    CarbonApplicationEventsMBS();
    virtual ~CarbonApplicationEventsMBS();
    CarbonApplicationEventsMBS(const CarbonApplicationEventsMBS&) = delete;
    CarbonApplicationEventsMBS& operator=(const CarbonApplicationEventsMBS&) = delete;

    // Starts delivering the events; answers False when the mount table cannot be watched.
    // Listening again changes nothing.
    bool Listen();
    bool IsListening() const { return static_cast<bool>(watch_); }

    // Subclasses override the Event_ methods; otherwise the events are raised.
    fw::Event<void(int32_t vRefNum)> VolumeMounted;
    fw::Event<void(int32_t vRefNum)> VolumeUnmounted;

protected:
    virtual void Event_VolumeMounted(int32_t vRefNum) { VolumeMounted(vRefNum); }
    virtual void Event_VolumeUnmounted(int32_t vRefNum) { VolumeUnmounted(vRefNum); }

private:
    class Watch;
    friend class Watch;
    std::unique_ptr<Watch> watch_;
};

}   // namespace pluginkit
