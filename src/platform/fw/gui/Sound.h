#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fw/values/Ref.h"

namespace fw {

class FolderItem;

// A sound from a file (WAV through QSoundEffect, other formats through the media player).
// Without an audio device or a media backend that can play (fw::MediaBackend), or for a file
// that cannot be played, Play does nothing.
class Sound {
public:
    explicit Sound(const std::string& pathBytes);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // nil when the file does not exist.
    static Ref<Sound> FromFile(const Ref<FolderItem>& file);
    static Ref<Sound> FromPath(const std::string& pathBytes);

    void Play();
    void PlayLooping();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(int32_t volume);   // 0..100

    int32_t PlayCount() const { return plays_; }   // for tests: how often Play ran

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    int32_t plays_ = 0;
};

}   // namespace fw
