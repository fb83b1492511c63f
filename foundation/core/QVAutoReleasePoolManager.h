#pragma once
// The process-wide keeper of every thread's stack of autorelease pools. The top of a thread's
// stack is that thread's current pool. A thread's stack is drained and forgotten when the
// thread ends. The manager itself is never destroyed, so no thread can outlive it.
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class QVAutoReleasePool;

class QVAutoReleasePoolManager {
public:
    using PoolStack = std::vector<QVAutoReleasePool*>;

    // The process-wide instance, built on first use (thread-safe).
    static QVAutoReleasePoolManager* SharedInstance();

    void beginPool();
    // Pops and destroys the calling thread's top pool; an empty stack is left alone.
    void endPool();
    // The calling thread's top pool, or null. The pool stays owned by the manager.
    QVAutoReleasePool* currentPool();
    // The calling thread's stack, made empty on first use.
    PoolStack& getPoolStackForCurrentThread();
    // Number of threads that currently have a stack.
    size_t threadCount();

private:
    QVAutoReleasePoolManager() = default;
    friend struct QVThreadPoolStackHandle;
    void drainAndForgetCurrentThread(PoolStack* stack);

    std::mutex mutex_;
    std::unordered_map<std::thread::id, PoolStack*> stacks_;
};

// Begins a pool on construction and ends it on destruction, on the calling thread.
class QVAutoReleasePoolScope {
public:
    QVAutoReleasePoolScope();
    ~QVAutoReleasePoolScope();
    QVAutoReleasePoolScope(const QVAutoReleasePoolScope&) = delete;
    QVAutoReleasePoolScope& operator=(const QVAutoReleasePoolScope&) = delete;
};
