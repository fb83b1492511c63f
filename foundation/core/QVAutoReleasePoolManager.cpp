#include "foundation/core/QVAutoReleasePoolManager.h"

#include "foundation/core/QVAutoReleasePool.h"

// Ties a thread's stack to the thread's lifetime: the stack is drained when the thread ends.
struct QVThreadPoolStackHandle {
    QVAutoReleasePoolManager::PoolStack* stack = nullptr;
    ~QVThreadPoolStackHandle()
    {
        if (stack) {
            QVAutoReleasePoolManager::SharedInstance()->drainAndForgetCurrentThread(stack);
        }
        stack = nullptr;
    }
};

namespace {
thread_local QVThreadPoolStackHandle tlsStack;
}

QVAutoReleasePoolManager* QVAutoReleasePoolManager::SharedInstance()
{
    // Never destroyed: threads still running at exit may still reach it.
    static QVAutoReleasePoolManager* instance = new QVAutoReleasePoolManager();
    return instance;
}

QVAutoReleasePoolManager::PoolStack& QVAutoReleasePoolManager::getPoolStackForCurrentThread()
{
    if (!tlsStack.stack) {
        auto* stack = new PoolStack();
        std::lock_guard<std::mutex> lock(mutex_);
        stacks_[std::this_thread::get_id()] = stack;
        tlsStack.stack = stack;
    }
    return *tlsStack.stack;
}

void QVAutoReleasePoolManager::beginPool()
{
    getPoolStackForCurrentThread().push_back(new QVAutoReleasePool());
}

void QVAutoReleasePoolManager::endPool()
{
    PoolStack& stack = getPoolStackForCurrentThread();
    if (stack.empty()) {
        return;
    }
    QVAutoReleasePool* pool = stack.back();
    // Drain while the pool is still current: objects autoreleased by destructors land in it.
    pool->releaseObjects();
    stack.pop_back();
    delete pool;
}

QVAutoReleasePool* QVAutoReleasePoolManager::currentPool()
{
    PoolStack& stack = getPoolStackForCurrentThread();
    return stack.empty() ? nullptr : stack.back();
}

size_t QVAutoReleasePoolManager::threadCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stacks_.size();
}

void QVAutoReleasePoolManager::drainAndForgetCurrentThread(PoolStack* stack)
{
    while (!stack->empty()) {
        endPool();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stacks_.erase(std::this_thread::get_id());
    }
    delete stack;
}

QVAutoReleasePoolScope::QVAutoReleasePoolScope()
{
    QVAutoReleasePoolManager::SharedInstance()->beginPool();
}

QVAutoReleasePoolScope::~QVAutoReleasePoolScope()
{
    QVAutoReleasePoolManager::SharedInstance()->endPool();
}
