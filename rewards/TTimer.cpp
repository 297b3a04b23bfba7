#include "rewards/TTimer.h"

namespace qd {

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &TTimer::timeout);
}

void TTimer::Restart()
{
    if (enabled && interval > 0)
        timer.start(interval);
    else
        timer.stop();
}

void TTimer::SetEnabled(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    Restart();
}

void TTimer::SetInterval(int ms)
{
    if (ms == interval)
        return;
    interval = ms;
    Restart();
}

int TTimer::RemainingTime() const
{
    return timer.isActive() ? timer.remainingTime() : -1;
}

bool TTimer::Fire()
{
    if (!timer.isActive())
        return false;
    // The next interval is counted before the handler runs, as after a real tick; the handler may
    // then stop or change the timer.
    timer.start(interval);
    emit timeout();
    return true;
}

} // namespace qd
