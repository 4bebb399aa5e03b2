#pragma once

// The start and end the file view's benchmark programs share: an offscreen application with
// the view's row colours, `prepare` before the benchmarks run and `cleanUp` after them.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include <QtWidgets/QApplication>

#include "core/Appearance.h"
#include "platform/fw/values/Color.h"

inline int RunViewBenchmarks(int argc, char** argv, const std::function<void()>& prepare,
                             const std::function<void()>& cleanUp)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Appearance::EvenRowsColor = fw::Color(255, 255, 255);
    Appearance::OddRowsColor = fw::Color::FromValue(0xEDF3FE);
    prepare();
    benchmark::Initialize(&argc, argv);
    const bool badArguments = benchmark::ReportUnrecognizedArguments(argc, argv);
    if (!badArguments) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cleanUp();
    return badArguments ? 1 : 0;
}
