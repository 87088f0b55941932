// The termination signals (SIGTERM, SIGINT, SIGHUP) as requests on the interface thread.
#pragma once

#include <functional>

// From now on each of the signals runs request with its number, from the event loop
// (a modal box's loop too). The handler itself only writes the number into a pipe the
// loop reads. A signal ignored when the program started (nohup, a background job) stays
// ignored. A second call replaces the request.
void Termination_Watch(std::function<void(int signo)> request);
// The signals' handling before Termination_Watch comes back.
void Termination_Unwatch();

// Cancels every modal box and dialog open, so that no event handler waits for a person.
void Termination_CancelModals();
