#include "platform/fw/runtime/Timer.h"

#include <QTimer>

#include <algorithm>
#include <exception>

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Exceptions.h"

namespace fw {

Timer::Timer() : Timer(ModeMultiple, 1000) {}

Timer::Timer(int32_t mode, int32_t periodMs) : alive_(std::make_shared<bool>(true))
{
    timer_ = new QTimer;
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [this] { Fire(); });
    mode_ = std::clamp<int32_t>(mode, ModeOff, ModeMultiple);
    period_ = std::max<int32_t>(periodMs, 1);
    Mode.Bind([this] { return mode_; }, [this](const int32_t& m) { SetMode(m); });
    Period.Bind([this] { return period_; }, [this](const int32_t& p) { SetPeriod(p); });
    Restart();
}

Timer::~Timer()
{
    *alive_ = false;
    timer_->stop();
    QObject::disconnect(timer_, nullptr, nullptr, nullptr);
    // Inside our own timeout the QTimer is still being used by Qt: let the loop free it.
    if (firing_ > 0) timer_->deleteLater();
    else delete timer_;
}

void Timer::SetMode(int32_t mode)
{
    mode = std::clamp<int32_t>(mode, ModeOff, ModeMultiple);
    if (mode == mode_) return;
    mode_ = mode;
    Restart();
}

void Timer::SetPeriod(int32_t periodMs)
{
    periodMs = std::max<int32_t>(periodMs, 1);
    if (periodMs == period_) return;
    period_ = periodMs;
    if (mode_ != ModeOff) Restart();
}

void Timer::Reset()
{
    if (mode_ != ModeOff) Restart();
}

void Timer::Restart()
{
    timer_->stop();
    if (mode_ == ModeOff) return;
    timer_->setInterval(period_);
    timer_->start();
    startedAt_ = Ticks();
}

void Timer::Fire()
{
    if (mode_ == ModeOff) {
        timer_->stop();
        return;
    }
    if (mode_ == ModeSingle) {
        mode_ = ModeOff;
        timer_->stop();
    } else {
        startedAt_ = Ticks();   // the next period counts from here
    }
    std::shared_ptr<bool> alive = alive_;
    ++firing_;
    try {
        Event_Action();
    } catch (const ThreadEndException&) {
        // The cooperative thread whose nested event loop ran us is being killed; its next
        // yield ends it, so the end is not an error to report.
        if (*alive) --firing_;
        return;
    } catch (...) {
        if (*alive) --firing_;
        ReportUnhandledException(std::current_exception());
        return;
    }
    // The handler may have destroyed this timer.
    if (*alive) --firing_;
}

}   // namespace fw
