// Time as the controls see it: a millisecond clock, interval timers and the hover
// poller. Tests switch the clock to manual and move time themselves, which runs the
// timers that fall due in their order, without sleeping.
#pragma once

#include <cstdint>
#include <functional>

#include <QObject>

// Milliseconds since an arbitrary start (timeGetTime).
uint32_t timeGetTime();

// Manual: time stands still but for Clock_Advance (it starts at 100000 ms).
void Clock_SetManual(bool manual);
// Moves manual time forward, running every timer that falls due on the way.
void Clock_Advance(uint32_t ms);

// The timer control: raises Timer every Interval milliseconds while Enabled. An
// Interval of 0 never fires; assigning Interval or switching it on starts the count
// again. Ticks that fall due while one is handled are not queued up, and a tick does
// not run again inside itself (a handler that yields to the message loop).
class IntervalTimer : public QObject {
    Q_OBJECT
public:
    explicit IntervalTimer(QObject* parent = nullptr);
    ~IntervalTimer() override;

    int32_t Interval() const { return interval_; }
    void SetInterval(int32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

signals:
    void Timer();

private:
    void Reschedule();

    uint64_t id_;
    int32_t interval_ = 0;
    bool enabled_ = false;
};

// The one hover poller shared by all controls, in place of their own 1 ms and 10 ms
// hover timers: every enabled HoverTimer is called on each poll.
constexpr int32_t kHoverPollMs = 5;

class HoverTimer {
public:
    explicit HoverTimer(std::function<void()> tick);
    ~HoverTimer();
    HoverTimer(const HoverTimer&) = delete;
    HoverTimer& operator=(const HoverTimer&) = delete;

    bool Enabled() const { return enabled_; }
    // Switched on, it is ticked at the next poll.
    void SetEnabled(bool enabled);
    // A resting timer only watches for the pointer to leave: it is ticked at the poll after
    // HoverPoll_Wake, not at every poll, so while the pointer rests nothing runs.
    bool Resting() const { return resting_; }
    void SetResting(bool resting);
    void Tick() { tick_(); }

private:
    std::function<void()> tick_;
    bool enabled_ = false;
    bool resting_ = false;
};

// The pointer, or a window under it, may have moved: the next poll ticks the resting timers too.
void HoverPoll_Wake();
// Whether a poll is due (tests).
bool HoverPoll_Due();
