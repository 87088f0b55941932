/*
 * Keeps a table of callbacks with due times and runs them from a single-shot Qt timer, or from
 * Clock_Advance while time is manual. An IntervalTimer owns one entry of the table; the hover
 * timers share another, which HoverPoller starts and stops as they need it. Callbacks may start,
 * stop or remove entries, even their own, so after each call the entry is looked up again by id.
 * Nothing here locks, so all of it belongs to the interface thread.
 */
#include "platform/ui/timers.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

namespace {

// due is on the scale of Now() and counts only while interval is above 0. While running is set the
// entry is passed over, which keeps a handler that enters an event loop from being called inside
// itself.
struct Entry {
    uint64_t due = 0;
    int32_t interval = 0; // 0: stopped
    std::function<void()> fn;
    bool running = false;
};

// All timers of the program share one Qt timer, armed for the earliest one due;
// manual time runs them from Clock_Advance instead.
class Scheduler {
public:
    static Scheduler& Get()
    {
        static Scheduler* s = new Scheduler; // lives to the end, past static destruction
        return *s;
    }

    uint64_t Now()
    {
        if (manual_)
            return manualNow_;
        // Real time counts from the first question, so it starts near 0.
        if (!clock_.isValid())
            clock_.start();
        return static_cast<uint64_t>(clock_.elapsed());
    }

    void SetManual(bool manual)
    {
        manual_ = manual;
        // Switching either way sets manual time back to 100000; due times already stored are not
        // converted.
        manualNow_ = 100000;
        Arm();
    }

    void Advance(uint32_t ms)
    {
        const uint64_t target = manualNow_ + ms;
        // Time stops at each due moment, so a handler reads its own due time from the clock. From
        // 100000 with intervals 30 and 50, Advance(100) runs them at 100030, 100050, 100060,
        // 100090 and 100100.
        while (true) {
            uint64_t due = 0;
            if (!NextDue(due) || due > target)
                break;
            // An entry already overdue must not turn the clock back.
            manualNow_ = std::max(manualNow_, due);
            RunDue();
        }
        manualNow_ = target;
    }

    uint64_t Add(std::function<void()> fn)
    {
        // Ids are not used again, so an id still held in RunDue's list cannot reach a newer entry.
        // The new entry has interval 0 and needs no arming.
        const uint64_t id = nextId_++;
        entries_[id].fn = std::move(fn);
        return id;
    }

    void Remove(uint64_t id)
    {
        entries_.erase(id);
        Arm();
    }

    // interval 0 stops the entry.
    void Start(uint64_t id, int32_t interval)
    {
        auto it = entries_.find(id);
        if (it == entries_.end())
            return;
        // A negative interval would become a huge due time in the unsigned sum below.
        it->second.interval = std::max(interval, 0);
        it->second.due = Now() + static_cast<uint64_t>(it->second.interval);
        Arm();
    }

private:
    bool NextDue(uint64_t& due) const
    {
        bool any = false;
        // The first match is taken whatever due held before; without a match due stays untouched.
        for (const auto& [id, e] : entries_)
            if (e.interval > 0 && !e.running && (!any || e.due < due)) {
                due = e.due;
                any = true;
            }
        return any;
    }

    void RunDue()
    {
        const uint64_t now = Now();
        // Ids are listed instead of iterators because callbacks may erase entries. Equal due times
        // run in order of creation.
        std::vector<std::pair<uint64_t, uint64_t>> due; // (due, id), earliest first
        for (const auto& [id, e] : entries_)
            if (e.interval > 0 && !e.running && e.due <= now)
                due.emplace_back(e.due, id);
        std::sort(due.begin(), due.end());
        for (const auto& [when, id] : due) {
            auto it = entries_.find(id);
            // An earlier callback of this round may have removed, stopped or restarted this entry,
            // so it is checked again.
            if (it == entries_.end() || it->second.interval == 0 || it->second.running || it->second.due > now)
                continue;
            it->second.running = true;
            auto fn = it->second.fn; // the entry may go while it runs
            fn();
            it = entries_.find(id);
            if (it == entries_.end())
                continue;
            it->second.running = false;
            // The next count begins when the handler returns, which drops missed ticks: due at
            // 1000 with interval 100 and finished at 1250, it runs next at 1350. A restart in the
            // handler has already put due past now and is kept.
            if (it->second.due <= now) // not restarted by the handler
                it->second.due = Now() + static_cast<uint64_t>(it->second.interval);
        }
        Arm();
    }

    void Arm()
    {
        if (!timer_) {
            timer_ = new QTimer;
            timer_->setSingleShot(true);
            timer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer_, &QTimer::timeout, [this] { RunDue(); });
        }
        uint64_t due = 0;
        if (manual_ || !NextDue(due)) {
            timer_->stop();
            return;
        }
        const uint64_t now = Now();
        // An overdue entry gets 0 and runs on the next pass of the loop. The cap of about 12 days
        // keeps the value within int; waking early is harmless, since RunDue then finds nothing
        // due and arms again.
        timer_->start(static_cast<int>(std::min<uint64_t>(due > now ? due - now : 0, 1u << 30)));
    }

    std::map<uint64_t, Entry> entries_;
    uint64_t nextId_ = 1;
    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    bool manual_ = false;
    uint64_t manualNow_ = 100000;
};

// The enabled hover timers, polled together by one scheduler entry.
class HoverPoller {
public:
    static HoverPoller& Get()
    {
        static HoverPoller* p = new HoverPoller;
        return *p;
    }

    void SetEnabled(HoverTimer* t, bool enabled)
    {
        auto it = std::find(timers_.begin(), timers_.end(), t);
        if (enabled && it == timers_.end()) {
            timers_.push_back(t);
            // Counts as a wake, so the new timer is ticked at the next poll even if it is resting.
            woken_ = true;
        } else if (!enabled && it != timers_.end()) {
            timers_.erase(it);
        }
        Update();
    }

    bool Due() const { return running_; }

    void Wake()
    {
        woken_ = true;
        Update();
    }

    // The poll runs while a timer is due at it: every timer after a wake, else the ones not resting.
    void Update()
    {
        const bool run = std::any_of(timers_.begin(), timers_.end(),
                                     [this](const HoverTimer* t) { return woken_ || !t->Resting(); });
        // Start only on a change: it sets the due time anew, so calling it on every wake could
        // push the poll off for as long as wakes keep coming.
        if (run != running_) {
            running_ = run;
            Scheduler::Get().Start(id_, run ? kHoverPollMs : 0);
        }
    }

private:
    HoverPoller() : id_(Scheduler::Get().Add([this] { Poll(); })) {}

    void Poll()
    {
        // Cleared before the ticks, so a wake raised by one of them counts for the next poll.
        const bool woken = woken_;
        woken_ = false;
        // A tick may switch timers on or off, or destroy them.
        const std::vector<HoverTimer*> now = timers_;
        // Looking the pointer up in the live list comes before any use of it, as the timer may be
        // destroyed by now. One enabled during this poll is not in the copy and waits for the
        // next.
        for (HoverTimer* t : now)
            if (std::find(timers_.begin(), timers_.end(), t) != timers_.end() && (woken || !t->Resting()))
                t->Tick();
        // After a wake with only resting timers, this stops the poll again once each has had its
        // tick.
        Update();
    }

    std::vector<HoverTimer*> timers_;
    uint64_t id_;
    bool running_ = false;
    bool woken_ = false;
};

} // namespace

// Wraps after about 49.7 days; unsigned differences between two readings stay right across the
// wrap.
uint32_t timeGetTime() { return static_cast<uint32_t>(Scheduler::Get().Now()); }

void Clock_SetManual(bool manual) { Scheduler::Get().SetManual(manual); }

void Clock_Advance(uint32_t ms) { Scheduler::Get().Advance(ms); }

IntervalTimer::IntervalTimer(QObject* parent) : QObject(parent), id_(Scheduler::Get().Add([this] { emit Timer(); }))
{
}

// The entry's callback holds this object's address, so it must go with it.
IntervalTimer::~IntervalTimer() { Scheduler::Get().Remove(id_); }

void IntervalTimer::SetInterval(int32_t ms)
{
    interval_ = std::max(ms, 0);
    Reschedule();
}

void IntervalTimer::SetEnabled(bool enabled)
{
    // Enabling an enabled timer does not restart its count, whereas SetInterval does so even with
    // the same value.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Reschedule();
}

void IntervalTimer::Reschedule() { Scheduler::Get().Start(id_, enabled_ ? interval_ : 0); }

HoverTimer::HoverTimer(std::function<void()> tick) : tick_(std::move(tick)) {}

// The poller keeps a plain pointer to this timer, which has to leave its list first.
HoverTimer::~HoverTimer() { SetEnabled(false); }

void HoverTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    HoverPoller::Get().SetEnabled(this, enabled);
}

void HoverTimer::SetResting(bool resting)
{
    resting_ = resting;
    HoverPoller::Get().Update();
}

void HoverPoll_Wake() { HoverPoller::Get().Wake(); }

bool HoverPoll_Due() { return HoverPoller::Get().Due(); }
