#include "platform/mainqueue/QVMainQueue.h"

#include <utility>

QVMainQueue* QVMainQueue::mainQueue()
{
    // Deliberately leaked: detached engine threads may still post while the process exits.
    static QVMainQueue* queue = new QVMainQueue();
    return queue;
}

void QVMainQueue::post(std::function<void()> closure)
{
    if (!closure) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closures_.push_back(std::move(closure));
    }
    arrived_.notify_all();
    std::lock_guard<std::mutex> hookLock(hookMutex_);
    if (postHook_) {
        postHook_();
    }
}

void QVMainQueue::setPostHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> hookLock(hookMutex_);
    postHook_ = std::move(hook);
}

bool QVMainQueue::takeNext(std::function<void()>& out, bool wait,
                           std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) {
        arrived_.wait_until(lock, until, [this] { return !closures_.empty(); });
    }
    if (closures_.empty()) {
        return false;
    }
    out = std::move(closures_.front());
    closures_.pop_front();
    return true;
}

size_t QVMainQueue::drain()
{
    size_t ran = 0;
    std::function<void()> closure;
    while (takeNext(closure, false, {})) {
        // Released before the call so that a closure may post again.
        std::function<void()> current = std::move(closure);
        closure = nullptr;
        ++ran;
        current();
    }
    return ran;
}

bool QVMainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        std::function<void()> closure;
        if (!takeNext(closure, true, until)) {
            if (std::chrono::steady_clock::now() >= until) {
                return done();
            }
            continue;
        }
        closure();
    }
    return true;
}

size_t QVMainQueue::pendingCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return closures_.size();
}
