#pragma once
// The program's main queue: a thread-safe first-in, first-out queue of closures that one
// thread drains (the desktop program's event loop, the command-line front end, or a test).
// Any thread may post; closures run one at a time, in posting order, on the draining thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class QVMainQueue {
public:
    QVMainQueue() = default;
    QVMainQueue(const QVMainQueue&) = delete;
    QVMainQueue& operator=(const QVMainQueue&) = delete;

    // The process-wide queue, built on first use and never destroyed (engine threads may post
    // to it until the process ends).
    static QVMainQueue* mainQueue();

    // Appends the closure; an empty closure is ignored. Wakes a waiting drainer, then calls the
    // post hook (if any) on the posting thread, so that an event loop can schedule a drain.
    void post(std::function<void()> closure);

    // Sets the closure called after every accepted post (an empty one removes it). The hook runs
    // under the queue's hook lock: once setPostHook returns, the previous hook is not running
    // and never runs again, so its owner may go away. The hook must therefore not post to this
    // queue or set the hook itself (it would wait for its own lock).
    void setPostHook(std::function<void()> hook);

    // Runs every closure queued at the time of the call and those they post in turn, until the
    // queue is empty. Answers how many ran. A closure that throws is dropped; the exception
    // goes on to the caller after the queue lock is released.
    size_t drain();

    // Runs closures as they arrive until done() answers true (checked before waiting and after
    // each closure) or the timeout passes. Answers done()'s last answer.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Number of closures waiting.
    size_t pendingCount();

private:
    // Takes the first closure, waiting up to `until` when wait is true; false when none came.
    bool takeNext(std::function<void()>& out, bool wait,
                  std::chrono::steady_clock::time_point until);

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> closures_;
    std::mutex hookMutex_;
    std::function<void()> postHook_;
};
