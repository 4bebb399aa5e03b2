#pragma once

#include <cstdint>
#include <memory>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/values/Ref.h"

namespace fw {

class FolderItem;

// Plays a movie file in the control (Qt Multimedia). Without an audio device it plays
// silently; a file it cannot play, or a media backend that cannot play at all
// (fw::MediaBackend), shows nothing and raises no error.
class MoviePlayer : public RectControl {
public:
    MoviePlayer();
    ~MoviePlayer() override;

    Property<Ref<fw::FolderItem>> Movie;   // nil: no movie
    Property<int32_t> Controller;          // 0 none, 1 badge, 2 controller bar
    Property<bool> Border;
    Property<bool> AutoResize;
    Property<bool> AutoPlay;
    Property<bool> Looping;
    Property<bool> Palindrome;
    Property<int32_t> PlayerType;
    Property<bool> HasStep;
    Property<bool> Speaker;
    Property<int32_t> Volume;    // 0..256
    Property<double> Position;   // seconds

    void Play();
    void Stop();
    bool IsPlaying() const;

    Event<void()> PlayEvent;   // playing started
    Event<void()> StopEvent;   // playing stopped

private:
    // Makes the media player; False where no backend can play.
    bool MakePlayer();
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}   // namespace fw
