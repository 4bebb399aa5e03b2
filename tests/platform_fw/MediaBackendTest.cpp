#include "support/GuiFixture.h"

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <map>

#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/MediaBackend.h"
#include "platform/fw/gui/Sound.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "MediaFixtures.h"

using namespace fw;
using mediatest::Au;
using mediatest::Wav;
using mediatest::Y4m;
using testsupport::RunEventsFor;
using testsupport::WaitUntil;

namespace {

// The file's path, "" when it could not be made.
std::string Write(const testfs::TempDir& dir, const std::string& name, const QByteArray& bytes)
{
    dir.File(name, bytes.toStdString());
    return dir.Exists(name) ? dir / name : std::string();
}

// Media backends read their settings once: cases with other settings run in a fresh process.
using testfs::InChild;

// A PulseAudio daemon of our own with one null sink: a real audio device that needs no hardware.
class NullSink {
public:
    NullSink()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty()) return;
        const QString home = QString::fromStdString(dir_.path());
        const QString socket = QString::fromStdString(dir_ / "native");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", home);
        e.insert("XDG_RUNTIME_DIR", home);
        daemon_.setProcessEnvironment(e);
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                     "--log-target=stderr", "-L", "module-null-sink sink_name=trovex_test", "-L",
                                     "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (daemon_.waitForStarted() && WaitUntil([&] { return QFileInfo::exists(socket); }, 10000))
            server_ = "unix:" + socket;
    }
    ~NullSink()
    {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill();
    }
    QString Server() const { return server_; }
    QString Log() { return QString::fromLocal8Bit(daemon_.readAll()); }

private:
    testfs::TempDir dir_;
    QProcess daemon_;
    QString server_;
};

// A window holding one movie control, as the preview shows it.
Ref<MoviePlayer> MovieIn(EmptyWindow& w)
{
    auto movie = Put<MoviePlayer>(w, 10, 10, 160, 120);
    movie->Border = false;
    return movie;
}

QColor Centre(MoviePlayer& m)
{
    QImage img = m.widget()->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

class MediaTest : public GuiTest {
protected:
    testfs::TempDir dir;
};

}   // namespace

TEST(MediaBackendTest, TheProgramChoosesABackendThatCanPlayAndTellsQt)
{
    ASSERT_TRUE(MediaBackend::Available()) << "missing: " << MediaBackend::MissingElements().size();
    EXPECT_FALSE(MediaBackend::Name().empty());
    EXPECT_EQ(qEnvironmentVariable("QT_MEDIA_BACKEND").toStdString(), MediaBackend::Name());
    EXPECT_TRUE(MediaBackend::MissingElements().empty());
}

TEST_F(MediaTest, AMoviePlaysToItsEndShowingItsFrames)
{
    const std::string path = Write(dir, "grey.y4m", Y4m(10, 200));
    ASSERT_FALSE(path.empty());
    auto w = fw::New<EmptyWindow>(200, 160);
    auto movie = MovieIn(*w);
    MoviePlayer& m = *movie;
    int plays = 0, stops = 0;
    m.PlayEvent = [&] { ++plays; };
    m.StopEvent = [&] { ++stops; };
    EXPECT_EQ(Centre(m), QColor(Qt::black));
    m.Movie = FolderItem::FromPath(path);
    m.Play();
    ASSERT_TRUE(WaitUntil([&] { return m.Position >= 0.3; })) << "playback does not advance";
    EXPECT_TRUE(m.IsPlaying());
    // Flat luma 200 shows as a light grey, not the empty black screen.
    QColor c = Centre(m);
    EXPECT_GT(c.red(), 150);
    EXPECT_EQ(c.red(), c.blue());
    ASSERT_TRUE(WaitUntil([&] { return stops > 0; })) << "the movie never ends";
    EXPECT_FALSE(m.IsPlaying());
    EXPECT_EQ(plays, 1);
    EXPECT_GE(m.Position, 0.9);
}

TEST(MediaBackendTest, SoundsPlayToTheirEndOnAnAudioDevice)
{
    if (!InChild()) {
        NullSink sink;
        if (sink.Server().isEmpty())
            GTEST_FAIL() << "no PulseAudio null sink (scripts/deps.sh installs pulseaudio)\n"
                         << sink.Log().toStdString();
        return testfs::RunInChild({}, {{"PULSE_SERVER", sink.Server().toStdString()}}, false);
    }
    ASSERT_FALSE(QMediaDevices::audioOutputs().isEmpty());
    testfs::TempDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // 600 ms each: the WAV goes through the sound effect, the other format through the media player.
    for (const Case& c : {Case{"tone.wav", Wav(600)}, Case{"tone.au", Au(600)}}) {
        SCOPED_TRACE(c.name);
        Ref<Sound> s = Sound::FromPath(Write(dir, c.name, c.bytes));
        ASSERT_TRUE(s);
        s->Play();
        ASSERT_TRUE(WaitUntil([&] { return s->IsPlaying(); })) << "never starts";
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(WaitUntil([&] { return !s->IsPlaying(); })) << "never ends";
        // Played out rather than dropped at once (a lower bound only: devices add latency).
        EXPECT_GE(t.elapsed(), 300);
    }
}

// GStreamer's player crashes in its constructor when base elements are missing; with no
// plug-ins at all the players must answer "cannot play" instead. GStreamer reads these
// settings once, so each case runs in a fresh process.
TEST_F(MediaTest, AnIncompleteBackendLeavesSoundsSilentAndMoviesBlank)
{
    if (!InChild()) {
        testfs::TempDir empty;
        const std::map<std::string, std::string> noPlugins = {{"GST_PLUGIN_SYSTEM_PATH_1_0", empty.path()},
                                                              {"GST_PLUGIN_PATH_1_0", empty.path()},
                                                              {"GST_REGISTRY_1_0", empty / "registry.bin"}};
        struct Case {
            const char* name;
            const char* backend;   // "" leaves the choice to the program
            const char* expect;    // "play" or "silent"
        };
        for (const Case& c : {Case{"GStreamer without plug-ins", "gstreamer", "silent"},
                              Case{"an unknown backend", "no-such-backend", "silent"},
                              Case{"the program's choice without GStreamer plug-ins", "", "play"}}) {
            SCOPED_TRACE(c.name);
            auto env = noPlugins;
            env["TROVEX_MEDIA_EXPECT"] = c.expect;
            if (*c.backend) env["QT_MEDIA_BACKEND"] = c.backend;
            std::string out;
            testfs::RunInChild({"env", "-u", "QT_MEDIA_BACKEND"}, env, false, &out);
            // The user learns why there is no sound.
            EXPECT_EQ(out.find("Sounds and movies are off") != std::string::npos, std::string(c.expect) == "silent")
                << out;
        }
        return;
    }
    const bool canPlay = qEnvironmentVariable("TROVEX_MEDIA_EXPECT") == "play";
    EXPECT_EQ(MediaBackend::Available(), canPlay);
    if (qEnvironmentVariable("QT_MEDIA_BACKEND") == "gstreamer") {
        auto missing = MediaBackend::MissingElements();
        EXPECT_NE(std::find(missing.begin(), missing.end(), "decodebin"), missing.end());
    }
    auto w = fw::New<EmptyWindow>(200, 160);
    auto movie = MovieIn(*w);
    MoviePlayer& m = *movie;
    int plays = 0, stops = 0;
    m.PlayEvent = [&] { ++plays; };
    m.StopEvent = [&] { ++stops; };
    m.AutoPlay = true;
    m.Movie = FolderItem::FromPath(Write(dir, "grey.y4m", Y4m(5, 200)));
    m.Play();
    Ref<Sound> s = Sound::FromPath(Write(dir, "tone.wav", Wav(200)));
    ASSERT_TRUE(s);
    s->Play();
    s->PlayLooping();
    s->SetVolume(50);
    if (canPlay) {
        EXPECT_TRUE(WaitUntil([&] { return stops > 0; })) << "the movie never ends";
        EXPECT_EQ(plays, 1);
    } else {
        RunEventsFor(300);
        EXPECT_EQ(plays, 0);
        EXPECT_FALSE(m.IsPlaying());
        EXPECT_EQ(m.Position, 0.0);
        EXPECT_EQ(Centre(m), QColor(Qt::black));
        EXPECT_FALSE(s->IsPlaying());
    }
    s->Stop();
    m.Stop();
    m.Movie = nullptr;
}

// A window that shows no movie does not wait for the media backend to load: the program
// chooses one (and tells Qt) for the first movie a control is given.
TEST_F(MediaTest, TheBackendIsChosenForTheFirstMovieOnly)
{
    if (!InChild()) return testfs::RunInChild({"env", "-u", "QT_MEDIA_BACKEND"});
    auto w = fw::New<EmptyWindow>(200, 160);
    auto movie = MovieIn(*w);
    MoviePlayer& m = *movie;
    w->Show();
    m.Volume = 128;
    m.Movie = nullptr;
    RunEventsFor(50);
    EXPECT_TRUE(qEnvironmentVariable("QT_MEDIA_BACKEND").isEmpty());
    EXPECT_EQ(Centre(m), QColor(Qt::black));

    m.AutoPlay = true;
    m.Movie = FolderItem::FromPath(Write(dir, "grey.y4m", Y4m(10, 200)));
    EXPECT_EQ(qEnvironmentVariable("QT_MEDIA_BACKEND").toStdString(), MediaBackend::Name());
    ASSERT_TRUE(MediaBackend::Available());
    ASSERT_TRUE(WaitUntil([&] { return Centre(m).red() > 150; })) << "the movie never shows";
    m.Stop();
    m.Movie = nullptr;
}
