// The mouse wheel over the main window: every wheel turn there is taken (text boxes
// keep theirs) and steps the browser list on view.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

constexpr int32_t kWheelNotch = 120;

// The step of one wheel event: +1 (towards the list's start) or -1 once the deltas of
// one direction add up to a notch, else 0. A change of direction starts the sum again;
// at most one step per event, whatever it carries; nothing with Shift or Ctrl held
// (shift mask) or with a mouse button down (button mask), which also clears the sum.
int32_t WheelStep(int32_t delta, int16_t shift, int16_t buttons, int32_t& accumulator);

// Takes the wheel events of window and its children: each step goes to subClassProc.
// Horizontal turns are taken without a step.
void MouseWheel_Hook(QWidget* window, std::function<void(int32_t)> subClassProc);
void MouseWheel_UnHook(QWidget* window);
