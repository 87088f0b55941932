// The auto-repeat of a held press shared by the slider and the scroll bars: the first
// repeat 500 ms after the press, then every 50 ms. It stops when asked (release,
// cancel, hide, disable) and by itself as soon as the left button is no longer held,
// so a release swallowed by a modal box cannot leave it running.
#pragma once

#include <functional>

#include <QObject>

#include "platform/ui/timers.h"

constexpr int32_t kRepeatFirstMs = 500;
constexpr int32_t kRepeatNextMs = 50;

class AutoRepeat : public QObject {
    Q_OBJECT
public:
    // step: one repeat; called from the timer only.
    explicit AutoRepeat(std::function<void()> step, QObject* parent = nullptr);

    void Start();  // the timer at 500 ms
    void Stop();   // off, interval back to 500 ms
    bool Running() const { return timer_.Enabled(); }
    int32_t Interval() const { return timer_.Interval(); }

private:
    void Tick();

    std::function<void()> step_;
    IntervalTimer timer_;
};

// 1 for True, 0 for False.
inline int32_t BoolToLong(bool value) { return value ? 1 : 0; }
