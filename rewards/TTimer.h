#pragma once
// TTimer: a repeating millisecond timer that keeps its schedule unless there is a reason to restart
// it. Enabling a disabled timer counts a fresh interval, enabling a running one changes nothing;
// setting a different interval restarts the count of a running timer, setting the same one changes
// nothing. (QTimer restarts on every start() and setInterval(), which would let a quick second
// reward animation tick late.) An interval of 0 or less never ticks.
// Fire() is the seam for tests: it does what the next tick of a running timer does, at once.

#include <QObject>
#include <QTimer>

namespace qd {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    void SetEnabled(bool on);
    bool Enabled() const { return enabled; }
    void SetInterval(int ms);
    int Interval() const { return interval; }

    // Milliseconds until the next tick, -1 when the timer does not run.
    int RemainingTime() const;
    // Delivers a tick now, when the timer runs, and counts the next interval from here.
    // Returns whether a tick was delivered.
    bool Fire();

signals:
    void timeout();

private:
    void Restart();
    QTimer timer;
    bool enabled = false;
    int interval = 1000;
};

} // namespace qd
