// The order in which sheets take their turns: a sheet waits for the lower sheets in flight,
// passes over numbers that never started after the grace time, and never waits outside range.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "xlsx/sheet/QVExcelSheetTurns.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(ExcelSheetTurns, ASheetWaitsForTheLowerSheetsInFlight)
{
    auto* turns = new QVExcelSheetTurns(3);
    turns->started(1);
    turns->started(2);
    turns->started(3);
    std::atomic<int> order{0};
    int thirdAt = 0;
    int secondAt = 0;
    std::thread third([&] {
        turns->begin(3);
        thirdAt = ++order;
        turns->end(3);
    });
    std::thread second([&] {
        turns->begin(2);
        secondAt = ++order;
        turns->end(2);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(order.load(), 0); // both wait for sheet 1
    turns->begin(1);
    turns->end(1);
    second.join();
    third.join();
    EXPECT_EQ(secondAt, 1);
    EXPECT_EQ(thirdAt, 2);
    turns->release();
}

TEST(ExcelSheetTurns, FailedOrUnannouncedSheetsAreNotWaitedForLong)
{
    auto* turns = new QVExcelSheetTurns(4);
    // Sheet 1 failed (its turn ended unused), sheet 2 was never announced.
    turns->started(1);
    turns->end(1);
    const auto before = Clock::now();
    turns->begin(3);
    const auto waited = Clock::now() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(QVExcelSheetTurns::kUnannouncedGraceMs - 50));
    turns->end(3);
    // Passed over for good: the next sheet does not wait again.
    const auto again = Clock::now();
    turns->begin(4);
    // Less than a grace period: it did not wait again (a bound that a loaded machine keeps).
    EXPECT_LT(Clock::now() - again,
              std::chrono::milliseconds(QVExcelSheetTurns::kUnannouncedGraceMs - 50));
    turns->end(4);
    turns->release();
}

TEST(ExcelSheetTurns, NumbersOutsideTheWorkbookNeverWait)
{
    auto* turns = new QVExcelSheetTurns(2);
    turns->started(1); // in flight, and never ended
    const auto before = Clock::now();
    for (int number : {0, -3, 3, 1000}) {
        turns->begin(number);
        turns->end(number);
    }
    turns->begin(1);
    EXPECT_LT(Clock::now() - before,
              std::chrono::milliseconds(QVExcelSheetTurns::kUnannouncedGraceMs - 50));
    turns->release();
}

} // namespace
