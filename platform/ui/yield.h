// The yield to the message loop of long operations, with its guard.
//
// Everything runs on one thread: an operation yields after every item so that the
// window repaints and its abort button works. Whatever must not happen while an
// operation is still on the stack (closing a window frees what the operation uses)
// is put off with RunWhenNotYielding until the operation has returned.
#pragma once

#include <functional>

// Handles the pending events (QCoreApplication::processEvents).
void DoEvents();

// True while some DoEvents is running.
bool Yield_Active();

// Runs the action now when no DoEvents is running, else once every operation that
// yields has returned to the message loop.
void RunWhenNotYielding(std::function<void()> action);
