#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QThread>

#include "app/qt/QVQtMainQueueBridge.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/app/qt/QtTestApplication.h"

namespace {

TEST(QVQtMainQueueBridgeTest, WorkerPostsRunInOrderOnTheGuiThreadWhileTheLoopTurns)
{
    QVMainQueue queue;
    QVQtMainQueueBridge bridge(&queue);
    QThread* gui = QThread::currentThread();

    std::vector<int> order;
    std::atomic<int> offThread{0};
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i) {
            queue.post([&, i] {
                if (QThread::currentThread() != gui) {
                    offThread.fetch_add(1);
                }
                order.push_back(i);
            });
        }
    });
    worker.join();
    // Nothing drains the queue but the Qt loop.
    EXPECT_TRUE(qttest::spinUntil([&] { return order.size() == 300; }));
    EXPECT_EQ(offThread.load(), 0);
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        ASSERT_EQ(order[i], i);
    }
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(QVQtMainQueueBridgeTest, ClosuresWaitingBeforeTheBridgeRunAndAThrowDoesNotStopTheRest)
{
    QVMainQueue queue;
    std::vector<std::string> ran;
    queue.post([&] { ran.push_back("early"); });
    queue.post([&] {
        ran.push_back("throws");
        throw std::runtime_error("closure failed");
    });
    queue.post([&] { ran.push_back("after"); });
    QVQtMainQueueBridge bridge(&queue);
    EXPECT_TRUE(qttest::spinUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "throws", "after"}));

    // The loop still answers posts after the failure.
    bool later = false;
    std::thread([&] { queue.post([&] { later = true; }); }).join();
    EXPECT_TRUE(qttest::spinUntil([&] { return later; }));
}

// A bridge that goes away with a drain scheduled must leave the queue alone: the scheduled
// call is dropped, the closures stay queued for whoever drains next.
TEST(QVQtMainQueueBridgeTest, DestroyedBridgeDropsItsScheduledDrainAndKeepsTheClosures)
{
    QVMainQueue queue;
    bool ran = false;
    {
        auto bridge = std::make_unique<QVQtMainQueueBridge>(&queue);
        queue.post([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(queue.pendingCount(), 1u);
    // A new bridge picks the waiting closure up.
    QVQtMainQueueBridge next(&queue);
    EXPECT_TRUE(qttest::spinUntil([&] { return ran; }));
}

} // namespace
