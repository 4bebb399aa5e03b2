// Responsiveness while a file view makes thumbnails: the largest gap between the ticks of a
// 10 ms timer while 250 large JPEGs get their thumbnails (decoded fitted on a worker), and,
// in the same run, the same gap when a few of them are decoded whole on the GUI thread, as
// a view without the worker would.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchGoal.h"
#include "fileview/DragCanvas.h"
#include "fileview/threads/ThumbnailThread.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/gui/Picture.h"

namespace {

constexpr int kFiles = 250;
constexpr int32_t kSide = 128;

std::string gFolder;
std::string gError;

// One 4000 x 3000 photo-like JPEG (about 12 megapixels), hard-linked under 250 names: each
// name is decoded on its own, as different photos would be.
void MakeFolder()
{
    gFolder = std::filesystem::temp_directory_path().string() + "/trovex-thumb-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(gFolder);
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, ((x * y) >> 6) & 0xFF);
    }
    const std::string first = gFolder + "/photo0000.jpg";
    QImageWriter writer(QString::fromStdString(first), "JPEG");
    writer.setQuality(90);
    if (!writer.write(image)) {
        gError = "cannot write the JPEG";
        return;
    }
    for (int i = 1; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
        if (::link(first.c_str(), (gFolder + name).c_str()) != 0) gError = "cannot link the JPEGs";
    }
}

fw::Ref<DragCanvas> MakeView()
{
    auto view = fw::New<DragCanvas>();
    view->Width = 800;
    view->Height = 600;
    view->IconSize = kSide;
    view->SetView(3);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
        view->AddFile(fw::New<FastFolderItem>(fw::FolderItem::FromPath(gFolder + name)), 0);
    }
    return view;
}

// Runs the event loop until `done`, with a 10 ms timer; answers the largest gap between its
// ticks in milliseconds, or no figure when `done` did not come within `limitSeconds`.
double LargestTickGap(const std::function<bool()>& done, double& seconds, double limitSeconds = 300)
{
    bool finished = false;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, largest = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        largest = std::max(largest, now - last);
        last = now;
        finished = done();
        if (finished || now / 1e9 > limitSeconds) loop.quit();
    });
    last = clock.nsecsElapsed();
    tick.start();
    loop.exec();
    seconds = clock.nsecsElapsed() / 1e9;
    return finished ? largest / 1e6 : kNoFigure;
}

void BM_ThumbnailsOnWorker(benchmark::State& state)
{
    if (!gError.empty()) return state.SkipWithError(gError.c_str());
    for (auto _ : state) {
        auto view = MakeView();
        view->StartThumbnailThread();
        auto thread = view->Thumbnails;
        double seconds = 0;
        const double gap = LargestTickGap([&] { return thread->State() == fw::Thread::NotRunning; }, seconds);
        int made = 0;
        for (int32_t i = 0; i <= view->ListCount(); ++i) made += view->Item(i)->GetThumbnailPic() ? 1 : 0;
        state.SetIterationTime(seconds);
        state.counters["largest_gap_ms"] = gap;
        state.counters["thumbnails"] = made;
        state.counters["per_thumbnail_ms"] = made ? seconds * 1000 / made : 0;
        std::printf("%d thumbnails of %d made on the worker in %.1f s\n", made, kFiles, seconds);
        PrintGoal("thumbnails of 250 large JPEGs: largest loop stall", made == kFiles ? gap : kNoFigure, 100, "ms");
    }
}

// The baseline: whole decodes on the GUI thread between ticks (only the first files: each
// one blocks the loop for its whole decode).
void BM_WholeDecodeOnGuiThread(benchmark::State& state)
{
    if (!gError.empty()) return state.SkipWithError(gError.c_str());
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto view = MakeView();
        int next = 0;
        QTimer work;
        work.setInterval(0);
        QObject::connect(&work, &QTimer::timeout, [&] {
            if (next >= files) return;
            auto item = view->Item(next);
            item->SetThumbnailPic(fw::OpenPictureFile(gFolder + "/" + item->GetNativeFileRecord()->Name));
            ++next;
        });
        work.start();
        double seconds = 0;
        const double gap = LargestTickGap([&] { return next >= files; }, seconds);
        state.SetIterationTime(seconds);
        state.counters["largest_gap_ms"] = gap;
        state.counters["per_thumbnail_ms"] = seconds * 1000 / files;
    }
}

}   // namespace

BENCHMARK(BM_ThumbnailsOnWorker)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeDecodeOnGuiThread)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    MakeFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    return 0;
}
