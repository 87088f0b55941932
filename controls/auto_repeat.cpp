/*
 * The first tick after Start() shortens the interval from 500 to 50 ms; a tick that finds the left
 * button up stops the timer without a step.
 */
#include "controls/auto_repeat.h"

#include "platform/ui/input.h"

AutoRepeat::AutoRepeat(std::function<void()> step, QObject* parent) : QObject(parent), step_(std::move(step))
{
    timer_.SetInterval(kRepeatFirstMs);
    connect(&timer_, &IntervalTimer::Timer, this, &AutoRepeat::Tick);
}

void AutoRepeat::Start()
{
    timer_.SetInterval(kRepeatFirstMs);
    timer_.SetEnabled(true);
}

void AutoRepeat::Stop()
{
    timer_.SetEnabled(false);
    timer_.SetInterval(kRepeatFirstMs);
}

void AutoRepeat::Tick()
{
    if (!(Pointer_Buttons() & vbLeftButton)) {
        Stop();
        return;
    }
    if (timer_.Interval() != kRepeatNextMs)
        timer_.SetInterval(kRepeatNextMs);
    // Runs last, so a Stop() called from within the step stays in force.
    step_();
}
