#pragma once
// How vellumcore-cli answers SIGINT, SIGTERM and SIGHUP while a SignalWatcher lives: a signal
// always ends the run, within kGracePeriod and a little more.
// - The first signal asks the target wrapper to cancel at once (an interrupt during packaging
//   then reaches the engine before the finished archive would replace an earlier file). A run
//   that stops by itself removes what it made, and the program exits with 128 + the signal.
// - When the program is still running kGracePeriod after that signal (a page that never looks at
//   its cancel flag), or when a second signal comes (a quarter of a second or more after the
//   first: sooner, it is the first delivered twice), the watcher ends the process itself: it
//   removes every path on the process's QVPDFUnfinishedPaths (work folders, outputs under
//   temporary names, the files of a folder output not yet complete), says so on err, and exits
//   at once with 128 + the last signal's number, without destructors or exit handlers.
//
// Threads: the constructor blocks the three signals in the calling thread and so in every thread
// started after it (the engine's); a watcher thread of its own takes them with sigtimedwait.
// Make it before the engine starts any thread; one at a time. target() from any thread.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

class QVPDF2AllConverterWrapper;

class SignalWatcher {
public:
    // Time for a cancelled run to end by itself; with the removal after it, the program is
    // gone well within 5 seconds of the first signal.
    static constexpr std::chrono::milliseconds kGracePeriod{3000};

    // err (borrowed, outlives the watcher) receives the line of a forced end.
    explicit SignalWatcher(FILE* err);
    // Stops the watcher (a signal after this is not taken) and restores the signal mask.
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // The wrapper a signal cancels from now on; null for none.
    void target(QVPDF2AllConverterWrapper* wrapper);

    // The signal caught, or 0.
    static int caught();
    // The shell's convention: 128 + the signal's number.
    static int exitStatus();

private:
    void watch();
    void cancel();
    [[noreturn]] void endNow(int signal);

    FILE* err_;
    sigset_t set_;
    sigset_t oldMask_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QVPDF2AllConverterWrapper* wrapper_ = nullptr;
    std::thread watcher_;
};
