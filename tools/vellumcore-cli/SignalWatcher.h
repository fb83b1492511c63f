#pragma once
// SIGINT and SIGTERM cancel the conversion while a SignalWatcher lives. They are blocked in the
// constructing thread and in every thread started after it (the engine's), and taken by a
// watcher thread of their own, which asks the wrapper to cancel at once: an interrupt during
// packaging then reaches the engine before the finished archive would replace an earlier file.
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

class QVPDF2AllConverterWrapper;

class SignalWatcher {
public:
    SignalWatcher();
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

    sigset_t set_;
    sigset_t oldMask_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QVPDF2AllConverterWrapper* wrapper_ = nullptr;
    std::thread watcher_;
};
