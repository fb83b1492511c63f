/*
 * Drives the ordered merge with pages that become ready or fail in arbitrary order and checks that
 * they are handed over in ascending order, each at most once. The table cases replay a list of
 * events, taking whatever is available after every event and recording it as text. The separate
 * tests cover settling a page twice or outside the range, and a step that throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "converter/base/package/QVPDFOrderedMerge.h"

namespace {

// Events as words: "R3" page 3 is ready, "F2" page 2 failed, "E" the end (past what waits).
struct MergeCase {
    const char* name;
    int count;
    std::vector<std::string> events;
    // What each event handed over, in order, as "1,2;;3" (one field per event).
    std::string takenPerEvent;
};

// Replays the events on a fresh merge and returns what each one released; the position reached
// goes out through nextAtEnd.
std::string run(const MergeCase& c, int* nextAtEnd)
{
    QVPDFOrderedMerge merge(c.count);
    std::string out;
    for (size_t i = 0; i < c.events.size(); ++i) {
        const std::string& event = c.events[i];
        // "E" has no number and gets 0, which is never used because that event marks no page.
        const int ordinal = event.size() > 1 ? std::stoi(event.substr(1)) : 0;
        if (event[0] == 'R') {
            merge.markReady(ordinal);
        } else if (event[0] == 'F') {
            merge.markFailed(ordinal);
        }
        std::string taken;
        int steps = 0;
        // Taking after every event shows when a page is released, not just in which order. The
        // second argument is true only for "E" and lets the merge pass pages that are still
        // waiting.
        const int count = merge.take(
            [&](int n) {
                taken += (taken.empty() ? "" : ",") + std::to_string(n);
                ++steps;
            },
            event[0] == 'E');
        EXPECT_EQ(count, steps);
        // An event that releases nothing still adds its separator, so the fields stay aligned with
        // the events.
        out += (i == 0 ? "" : ";") + taken;
    }
    *nextAtEnd = merge.nextOrdinal();
    return out;
}

class QVPDFOrderedMergeCases : public ::testing::TestWithParam<MergeCase> { };

TEST_P(QVPDFOrderedMergeCases, HandsPagesOverStrictlyInOrder)
{
    const MergeCase& c = GetParam();
    int next = 0;
    EXPECT_EQ(run(c, &next), c.takenPerEvent);
    // Every case ends with all pages passed, failed and missing ones included, so the next ordinal
    // is one past the last; with no pages it is 1.
    EXPECT_EQ(next, c.count + 1);
}

// In Shuffled, R3 waits for page 1, R1 releases 1, R5 waits, R2 releases 2 and the waiting 3, and
// R4 releases 4 and 5, giving ";1;;2,3;4,5".
INSTANTIATE_TEST_SUITE_P(
    Orders, QVPDFOrderedMergeCases,
    ::testing::Values(MergeCase{"InOrder", 3, {"R1", "R2", "R3"}, "1;2;3"},
                      MergeCase{"Reversed", 4, {"R4", "R3", "R2", "R1"}, ";;;1,2,3,4"},
                      MergeCase{"Shuffled", 5, {"R3", "R1", "R5", "R2", "R4"}, ";1;;2,3;4,5"},
                      // A failed page is stepped over and the pages behind it go on.
                      MergeCase{"FirstFails", 3, {"R3", "R2", "F1"}, ";;2,3"},
                      MergeCase{"MiddleFails", 4, {"R1", "R3", "F2", "R4"}, "1;;3;4"},
                      MergeCase{"LastFails", 3, {"R1", "R2", "F3"}, "1;2;"},
                      MergeCase{"EveryPageFails", 3, {"F2", "F3", "F1"}, ";;"},
                      // At the end a page that never came no longer holds back the ones behind it.
                      MergeCase{"NeverArrivedAtTheEnd", 4, {"R2", "R4", "E"}, ";;2,4"},
                      MergeCase{"NoPages", 0, {"E"}, ""}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(QVPDFOrderedMerge, APageIsSettledOnceAndOnlyInsideItsRange)
{
    QVPDFOrderedMerge merge(3);
    // The first mark wins: a later one, of either kind, returns false and leaves the state as it
    // was.
    EXPECT_TRUE(merge.markReady(1));
    EXPECT_FALSE(merge.markFailed(1));
    EXPECT_FALSE(merge.markReady(1));
    EXPECT_TRUE(merge.markFailed(2));
    EXPECT_FALSE(merge.markReady(2));
    // Both neighbours of the range 1 to 3 and a negative number are refused, and asking for their
    // state is still allowed.
    for (int outside : {0, -1, 4}) {
        EXPECT_FALSE(merge.markReady(outside)) << outside;
        EXPECT_FALSE(merge.markFailed(outside)) << outside;
        EXPECT_EQ(merge.state(outside), QVPDFOrderedMerge::State::Waiting) << outside;
    }
    EXPECT_EQ(merge.state(1), QVPDFOrderedMerge::State::Ready);
    EXPECT_EQ(merge.state(2), QVPDFOrderedMerge::State::Failed);
    // Page 1 once, page 2 stepped over, page 3 still awaited.
    std::vector<int> taken;
    EXPECT_EQ(merge.take([&taken](int n) { taken.push_back(n); }), 1);
    EXPECT_EQ(taken, std::vector<int>{1});
    EXPECT_EQ(merge.take([&taken](int n) { taken.push_back(n); }), 0);
    EXPECT_EQ(merge.nextOrdinal(), 3);
}

TEST(QVPDFOrderedMerge, AStepThatThrowsDoesNotHandItsPageOverAgain)
{
    QVPDFOrderedMerge merge(2);
    merge.markReady(1);
    merge.markReady(2);
    std::vector<int> taken;
    // The throw comes while page 1 is handed over. The exception reaches the caller, yet page 1
    // counts as taken, so the next call starts at page 2.
    EXPECT_THROW(merge.take([](int) { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    merge.take([&taken](int n) { taken.push_back(n); });
    EXPECT_EQ(taken, std::vector<int>{2});
}

} // namespace
