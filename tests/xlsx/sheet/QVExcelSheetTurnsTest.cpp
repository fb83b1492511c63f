// The order in which sheets fill their values: a built page is parked without keeping its
// worker, pages are filled strictly in sheet order by whichever worker moves the turns on,
// failed sheets and numbers that never started are passed over, and the end of a run lets
// every parked page go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "xlsx/sheet/QVExcelSheetTurns.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pages are strings holding their sheet number; the fill step records the order.
struct Recorder {
    std::mutex mutex;
    std::vector<int> filled;
    QVExcelSheetTurns::FillStep step()
    {
        return [this](QVObject* page) {
            std::lock_guard<std::mutex> lock(mutex);
            filled.push_back(std::stoi(QVString::CharsOf(static_cast<QVString*>(page))));
        };
    }
};

QVString* newPage(int sheet)
{
    return new QVString(-1, std::to_string(sheet).c_str());
}

// Sheet numbers of the pages handed back, each released.
std::vector<int> numbersOf(std::vector<QVObject*> pages)
{
    std::vector<int> numbers;
    for (QVObject* page : pages) {
        numbers.push_back(std::stoi(QVString::CharsOf(static_cast<QVString*>(page))));
        page->release();
    }
    return numbers;
}

std::vector<int> arrive(QVExcelSheetTurns* turns, int sheet, Recorder* recorder)
{
    QVString* page = newPage(sheet);
    std::vector<int> done = numbersOf(turns->arrive(sheet, page, recorder->step()));
    page->release();
    return done;
}

TEST(ExcelSheetTurns, ABuiltPageIsParkedUntilTheLowerSheetsAreFilled)
{
    auto* turns = new QVExcelSheetTurns(3);
    Recorder recorder;
    for (int sheet : {1, 2, 3}) {
        turns->started(sheet);
    }
    // Sheet 1 is still being built: the later pages are parked, and their workers go on.
    const auto before = Clock::now();
    EXPECT_TRUE(arrive(turns, 3, &recorder).empty());
    EXPECT_TRUE(arrive(turns, 2, &recorder).empty());
    EXPECT_LT(Clock::now() - before,
              std::chrono::milliseconds(QVExcelSheetTurns::kUnannouncedGraceMs / 2));
    EXPECT_TRUE(recorder.filled.empty());
    // Sheet 1 arrives: its worker fills all three, in sheet order, and gets them to write.
    EXPECT_EQ(arrive(turns, 1, &recorder), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recorder.filled, (std::vector<int>{1, 2, 3}));
    turns->release();
}

TEST(ExcelSheetTurns, FailedUnannouncedAndOutsideSheetsAreNotWaitedFor)
{
    Recorder recorder;
    {
        // Sheet 1 failed: the pages behind it go on once the turns move.
        auto* turns = new QVExcelSheetTurns(3);
        turns->started(1);
        turns->started(2);
        EXPECT_TRUE(arrive(turns, 2, &recorder).empty());
        turns->end(1);
        EXPECT_EQ(numbersOf(turns->advance(recorder.step())), (std::vector<int>{2}));
        turns->release();
    }
    {
        // Sheet 1 was never announced: passed over after the grace time, for good.
        auto* turns = new QVExcelSheetTurns(4);
        EXPECT_TRUE(arrive(turns, 2, &recorder).empty());
        EXPECT_TRUE(numbersOf(turns->advance(recorder.step())).empty());
        std::this_thread::sleep_for(
            std::chrono::milliseconds(QVExcelSheetTurns::kUnannouncedGraceMs + 50));
        EXPECT_EQ(numbersOf(turns->advance(recorder.step())), (std::vector<int>{2}));
        turns->started(3);
        EXPECT_EQ(arrive(turns, 3, &recorder), (std::vector<int>{3}));
        turns->release();
    }
    {
        // Numbers outside the workbook are filled at once, whatever is in flight.
        auto* turns = new QVExcelSheetTurns(2);
        turns->started(1);
        for (int sheet : {0, -3, 3, 1000}) {
            EXPECT_EQ(arrive(turns, sheet, &recorder), (std::vector<int>{sheet}));
        }
        turns->release();
    }
}

TEST(ExcelSheetTurns, TheEndOfTheRunFillsEveryParkedPageAndClearLetsThemGo)
{
    Recorder recorder;
    auto* turns = new QVExcelSheetTurns(5);
    turns->started(1);
    turns->started(4);
    EXPECT_TRUE(arrive(turns, 5, &recorder).empty());
    EXPECT_TRUE(arrive(turns, 3, &recorder).empty());
    // Sheet 1 started and never came back, sheet 2 never started, sheet 4 is still in flight.
    EXPECT_EQ(numbersOf(turns->advance(recorder.step(), true)), (std::vector<int>{3, 5}));
    EXPECT_EQ(recorder.filled, (std::vector<int>{3, 5}));
    turns->release();

    // A run that ends without a package lets its parked pages go unfilled.
    auto* again = new QVExcelSheetTurns(2);
    again->started(1);
    EXPECT_TRUE(arrive(again, 2, &recorder).empty());
    again->clear();
    EXPECT_TRUE(numbersOf(again->advance(recorder.step(), true)).empty());
    EXPECT_EQ(recorder.filled, (std::vector<int>{3, 5}));
    again->release();
}

TEST(ExcelSheetTurns, WorkersArrivingAtOnceFillEverySheetOnceInOrder)
{
    constexpr int kSheets = 400;
    constexpr int kWorkers = 8;
    auto* turns = new QVExcelSheetTurns(kSheets);
    Recorder recorder;
    std::vector<int> order(kSheets);
    for (int i = 0; i < kSheets; ++i) {
        order[size_t(i)] = i + 1;
    }
    // Later sheets may finish first, as on real workers.
    std::mt19937 random(7);
    for (size_t i = 0; i + 4 < order.size(); i += 4) {
        std::shuffle(order.begin() + long(i), order.begin() + long(i + 4), random);
    }
    std::atomic<size_t> next{0};
    std::mutex handedMutex;
    std::vector<int> handed;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            QVAutoReleasePoolScope pool;
            for (size_t at = next++; at < order.size(); at = next++) {
                const int sheet = order[at];
                turns->started(sheet);
                std::vector<int> done = arrive(turns, sheet, &recorder);
                std::lock_guard<std::mutex> lock(handedMutex);
                handed.insert(handed.end(), done.begin(), done.end());
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::vector<int> expected(kSheets);
    for (int i = 0; i < kSheets; ++i) {
        expected[size_t(i)] = i + 1;
    }
    EXPECT_EQ(recorder.filled, expected);
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(handed, expected);
    turns->release();
}

} // namespace
