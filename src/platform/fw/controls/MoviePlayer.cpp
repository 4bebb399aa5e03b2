/*
 * Shows a movie by painting its decoded frames onto a plain widget. Setting Movie makes the player
 * on first need, hands it the file and, with AutoPlay, starts it; the video sink then delivers
 * frames, which the screen keeps and repaints. Changes of the playback state come back through
 * Raise as PlayEvent or StopEvent. Until a player exists, setting Volume or Position only stores
 * the value.
 */
#include "platform/fw/controls/MoviePlayer.h"

#include <algorithm>

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/MediaBackend.h"

namespace fw {

namespace {
class Screen : public QWidget {
public:
    QImage frame;
    bool border = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (!frame.isNull()) {
            // Fits the frame inside the control with its proportions kept: a 640x480 frame in a
            // 320x320 control becomes 320x240, with about 40 black rows above and below.
            QSize s = frame.size().scaled(size(), Qt::KeepAspectRatio);
            QRect r(QPoint(0, 0), s);
            r.moveCenter(rect().center());
            p.drawImage(r, frame);
        }
        if (border) {
            p.setPen(QColor(90, 90, 90));
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so the
            // shrink keeps the right and bottom edges inside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};
}   // namespace

struct MoviePlayer::Impl {
    Screen* screen = nullptr;
    QMediaPlayer* player = nullptr;
    QAudioOutput* audio = nullptr;
    QVideoSink* sink = nullptr;
    bool playing = false;
};

MoviePlayer::MoviePlayer() : d_(std::make_unique<Impl>())
{
    d_->screen = new Screen;
    SetWidget(d_->screen);
    Border.Store(true);
    Volume.Store(256);
    Border.Bind(nullptr, [this](const bool& v) {
        Border.Store(v);
        d_->screen->border = v;
        d_->screen->update();
    });
    // The player is made for the first movie: most windows that have the control never
    // show one, and the media backend is costly to load.
    Movie.Bind(nullptr, [this](const Ref<fw::FolderItem>& f) {
        Movie.Store(f);
        if (d_->player) {
            d_->player->stop();
            // Without this the old movie's last picture would stay up until the new one delivers a
            // frame.
            d_->screen->frame = QImage();
            d_->screen->update();
            if (!f) d_->player->setSource(QUrl());
        }
        if (!f || !MakePlayer()) return;
        const std::string& p = f->NativePath();
        d_->player->setSource(
            QUrl::fromLocalFile(QFile::decodeName(QByteArray(p.data(), static_cast<qsizetype>(p.size())))));
        if (AutoPlay.Stored()) d_->player->play();
    });
    Volume.Bind(nullptr, [this](const int32_t& v) {
        Volume.Store(v);
        if (d_->audio) d_->audio->setVolume(std::clamp(v, 0, 256) / 256.0f);
    });
    // Qt counts in milliseconds, the property in seconds: 2.5 is sent as 2500, and 2500 reads back
    // as 2.5.
    Position.Bind([this] { return d_->player ? d_->player->position() / 1000.0 : Position.Stored(); },
                  [this](const double& s) {
                      Position.Store(s);
                      if (d_->player) d_->player->setPosition(static_cast<qint64>(s * 1000));
                  });
}

bool MoviePlayer::MakePlayer()
{
    if (d_->player) return true;
    // Without a complete media backend the control stays an empty screen.
    if (!MediaBackend::Available()) return false;
    // Player, sink and audio output are children of the screen, so Qt deletes them with it.
    d_->player = new QMediaPlayer(d_->screen);
    d_->sink = new QVideoSink(d_->screen);
    d_->player->setVideoSink(d_->sink);
    // Sound only where there is somewhere to play it.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        d_->audio = new QAudioOutput(d_->screen);
        // Picks up a Volume set before the player existed: 128 gives 0.5, and values outside
        // 0..256 are clamped.
        d_->audio->setVolume(std::clamp(Volume.Stored(), 0, 256) / 256.0f);
        d_->player->setAudioOutput(d_->audio);
    }
    QObject::connect(d_->sink, &QVideoSink::videoFrameChanged, d_->screen, [this](const QVideoFrame& f) {
        d_->screen->frame = f.toImage();
        d_->screen->update();
    });
    QObject::connect(d_->player, &QMediaPlayer::playbackStateChanged, d_->screen,
                     [this](QMediaPlayer::PlaybackState s) {
                         bool now = s == QMediaPlayer::PlayingState;
                         // Only a switch between playing and not playing counts: a paused movie
                         // that then stops raises no second StopEvent.
                         if (now == d_->playing) return;
                         d_->playing = now;
                         Raise([this, now] {
                             if (now) PlayEvent();
                             else StopEvent();
                         });
                     });
    QObject::connect(d_->player, &QMediaPlayer::mediaStatusChanged, d_->screen, [this](QMediaPlayer::MediaStatus st) {
        if (st == QMediaPlayer::EndOfMedia && Looping.Stored()) {
            d_->player->setPosition(0);
            d_->player->play();
        }
    });
    return true;
}

MoviePlayer::~MoviePlayer()
{
    if (d_->player) d_->player->stop();
}

void MoviePlayer::Play()
{
    if (d_->player && Movie.Stored()) d_->player->play();
}

void MoviePlayer::Stop()
{
    // Pauses instead of stopping, so the position is kept and Play goes on from there.
    if (d_->player) d_->player->pause();
}

bool MoviePlayer::IsPlaying() const { return d_->playing; }

}   // namespace fw
