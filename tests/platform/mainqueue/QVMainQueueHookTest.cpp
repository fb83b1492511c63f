#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mainqueue/QVMainQueue.h"

namespace {

TEST(QVMainQueueHookTest, HookRunsAfterEveryAcceptedPostWithTheClosureAlreadyQueued)
{
    QVMainQueue queue;
    std::vector<size_t> pendingSeenByHook;
    queue.setPostHook([&] { pendingSeenByHook.push_back(queue.pendingCount()); });

    queue.post([] {});
    queue.post(nullptr); // refused: no hook call
    queue.post([] {});
    EXPECT_EQ(pendingSeenByHook, (std::vector<size_t>{1, 2}));

    queue.setPostHook(nullptr);
    queue.post([] {});
    EXPECT_EQ(pendingSeenByHook.size(), 2u);
    EXPECT_EQ(queue.drain(), 3u);
}

// An event loop removes its hook when it goes away while engine threads keep posting: once
// setPostHook returns, the old hook (and what it points at) must never be touched again.
TEST(QVMainQueueHookTest, RemovedHookNeverRunsAgainWhileOthersPost)
{
    QVMainQueue queue;
    struct Loop {
        std::atomic<int> wakes{0};
    };
    auto* loop = new Loop;
    queue.setPostHook([loop] {
        loop->wakes.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    });

    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&] {
            while (!stop.load()) {
                queue.post([] {});
            }
        });
    }
    while (loop->wakes.load() < 20) {
        std::this_thread::yield();
    }
    queue.setPostHook(nullptr);
    delete loop; // AddressSanitizer reports any later use by a hook still running
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.store(true);
    for (std::thread& t : posters) {
        t.join();
    }
    queue.drain();
}

// The shape of the desktop loop, headless: the hook only wakes a loop thread, which drains;
// closures posted by workers run there, in order, and none is left behind.
TEST(QVMainQueueHookTest, WakingALoopThreadDrainsEveryWorkerPost)
{
    QVMainQueue queue;
    std::mutex m;
    std::condition_variable wake;
    bool scheduled = false;
    bool quit = false;
    queue.setPostHook([&] {
        std::lock_guard<std::mutex> lock(m);
        scheduled = true;
        wake.notify_one();
    });

    std::atomic<int> ran{0};
    std::atomic<bool> wrongThread{false};
    std::thread loopThread([&] {
        std::unique_lock<std::mutex> lock(m);
        while (true) {
            wake.wait(lock, [&] { return scheduled || quit; });
            if (quit && !scheduled) {
                return;
            }
            scheduled = false;
            lock.unlock();
            queue.post(nullptr); // harmless from inside the loop
            queue.drain();
            lock.lock();
        }
    });

    const std::thread::id loopId = loopThread.get_id();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                queue.post([&] {
                    if (std::this_thread::get_id() != loopId) {
                        wrongThread.store(true);
                    }
                    ran.fetch_add(1);
                });
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ran.load() < 800 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        std::lock_guard<std::mutex> lock(m);
        quit = true;
        wake.notify_one();
    }
    loopThread.join();
    queue.setPostHook(nullptr);
    EXPECT_EQ(ran.load(), 800);
    EXPECT_FALSE(wrongThread.load());
    EXPECT_EQ(queue.pendingCount(), 0u);
}

} // namespace
