#pragma once
// Calls made a little later on the program's main thread (the list's 0.6-second steps). The
// program uses a timer of its toolkit; tests use QVManualDelayedCalls and move its clock.
#include <functional>

class QVDelayedCalls {
public:
    virtual ~QVDelayedCalls() = default;
    // Runs call once, on the main thread, about seconds from now. A call is never run inside
    // callAfter itself, even for 0 seconds.
    virtual void callAfter(double seconds, std::function<void()> call) = 0;
};
