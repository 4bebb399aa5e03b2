/*
 * Plays a file through one of two Qt players, chosen in the constructor by the path's ending.
 * Ready makes the player at the first play, so a Sound that is never played opens no audio output.
 * Play and PlayLooping go through Ready, while Stop, IsPlaying and SetVolume only touch a player
 * that already exists.
 */
#include "platform/fw/gui/Sound.h"

#include <algorithm>

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

#include <sys/stat.h>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/MediaBackend.h"

namespace fw {

struct Sound::Impl {
    QUrl url;
    bool wav = false;
    std::unique_ptr<QSoundEffect> effect;
    std::unique_ptr<QMediaPlayer> player;
    std::unique_ptr<QAudioOutput> audio;
    int volume = 100;

    // Answers False before making anything when there is no backend or output device, so a later
    // play asks again and can still succeed.
    bool Ready()
    {
        if (!MediaBackend::Available() || QMediaDevices::audioOutputs().isEmpty()) return false;
        if (wav) {
            if (!effect) {
                effect = std::make_unique<QSoundEffect>();
                effect->setSource(url);
                effect->setVolume(volume / 100.0f);
            }
        } else if (!player) {
            player = std::make_unique<QMediaPlayer>();
            // The player does not own its output, so both are kept here; without one a
            // QMediaPlayer plays silently.
            audio = std::make_unique<QAudioOutput>();
            audio->setVolume(volume / 100.0f);
            player->setAudioOutput(audio.get());
            player->setSource(url);
        }
        return true;
    }
};

Sound::Sound(const std::string& pathBytes) : d_(std::make_unique<Impl>())
{
    d_->url =
        QUrl::fromLocalFile(QFile::decodeName(QByteArray(pathBytes.data(), static_cast<qsizetype>(pathBytes.size()))));
    std::string lower = pathBytes;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // "a.WAV" counts as WAV after the lowering above; a path that is just ".wav" is not longer
    // than the ending and goes to the media player.
    d_->wav = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".wav") == 0;
}

Sound::~Sound() = default;

Ref<Sound> Sound::FromFile(const Ref<FolderItem>& file)
{
    if (!file) return nullptr;
    return FromPath(file->NativePath());
}

Ref<Sound> Sound::FromPath(const std::string& pathBytes)
{
    struct stat st {};
    if (::stat(pathBytes.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return fw::New<Sound>(pathBytes);
}

void Sound::Play()
{
    // Counted before Ready, so the count rises even where nothing can be heard.
    ++plays_;
    if (!d_->Ready()) return;
    if (d_->effect) {
        d_->effect->setLoopCount(1);
        d_->effect->play();
    } else if (d_->player) {
        // The player is reused, so the loop count from an earlier PlayLooping must be undone; the
        // rewind makes a repeated Play start from the beginning.
        d_->player->setLoops(1);
        d_->player->setPosition(0);
        d_->player->play();
    }
}

void Sound::PlayLooping()
{
    ++plays_;
    if (!d_->Ready()) return;
    if (d_->effect) {
        d_->effect->setLoopCount(QSoundEffect::Infinite);
        d_->effect->play();
    } else if (d_->player) {
        d_->player->setLoops(QMediaPlayer::Infinite);
        d_->player->play();
    }
}

void Sound::Stop()
{
    if (d_->effect) d_->effect->stop();
    if (d_->player) d_->player->stop();
}

bool Sound::IsPlaying() const
{
    if (d_->effect) return d_->effect->isPlaying();
    if (d_->player) return d_->player->playbackState() == QMediaPlayer::PlayingState;
    return false;
}

void Sound::SetVolume(int32_t volume)
{
    // Kept for Ready when no player exists yet. Qt takes 0.0 to 1.0: 40 becomes 0.4, and 150 is
    // first cut to 100.
    d_->volume = std::clamp(volume, 0, 100);
    if (d_->effect) d_->effect->setVolume(d_->volume / 100.0f);
    if (d_->audio) d_->audio->setVolume(d_->volume / 100.0f);
}

}   // namespace fw
