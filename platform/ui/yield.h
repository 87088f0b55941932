// The yield to the message loop of long operations, with its guard.
//
// Everything runs on one thread: an operation yields after every item so that the
// window repaints and its abort button works. Whatever must not happen while an
// operation is still on the stack (closing a window frees what the operation uses)
// is put off with RunWhenNotYielding until the operation has returned. A modal box
// or dialog counts as a yield: its handler is on the stack as well.
#pragma once

#include <functional>

// Handles the pending events (QCoreApplication::processEvents).
void DoEvents();

// Marks the own event loop of a modal box or dialog: the handler that opened it waits
// on the stack as in a yield.
class ModalLoop {
public:
    ModalLoop();
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;
};

// True while some DoEvents or modal loop is running.
bool Yield_Active();

// Runs the action now when no DoEvents is running, else once every operation that
// yields has returned to the message loop.
void RunWhenNotYielding(std::function<void()> action);
