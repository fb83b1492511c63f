#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/mainqueue/QVMainQueue.h"

namespace {

TEST(QVMainQueueTest, RunsClosuresInPostingOrderOnTheDrainingThread)
{
    QVMainQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 5; ++i) {
        queue.post([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    }
    EXPECT_EQ(queue.pendingCount(), 5u);
    EXPECT_EQ(queue.drain(), 5u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (std::thread::id id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(QVMainQueueTest, ClosuresPostedWhileDrainingRunInTheSameDrain)
{
    QVMainQueue queue;
    std::vector<int> order;
    queue.post([&] {
        order.push_back(1);
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(QVMainQueueTest, PostsFromManyThreadsAllRunOnce)
{
    QVMainQueue queue;
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                queue.post([&] { ran.fetch_add(1); });
            }
        });
    }
    EXPECT_TRUE(queue.runUntil([&] { return ran.load() == 1000; }, std::chrono::seconds(10)));
    for (std::thread& t : posters) {
        t.join();
    }
    queue.drain();
    EXPECT_EQ(ran.load(), 1000);
}

TEST(QVMainQueueTest, RunUntilWaitsForALatePostAndTimesOutWithout)
{
    QVMainQueue queue;
    bool done = false;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queue.post([&] { done = true; });
    });
    EXPECT_TRUE(queue.runUntil([&] { return done; }, std::chrono::seconds(10)));
    late.join();
    EXPECT_FALSE(queue.runUntil([] { return false; }, std::chrono::milliseconds(5)));
}

TEST(QVMainQueueTest, EmptyClosuresAreIgnoredAndTheMainQueueIsOne)
{
    QVMainQueue queue;
    queue.post(nullptr);
    EXPECT_EQ(queue.pendingCount(), 0u);
    EXPECT_EQ(QVMainQueue::mainQueue(), QVMainQueue::mainQueue());
}

} // namespace
