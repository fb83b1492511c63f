#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pdf/document/base/GList.h"

namespace {

void* P(intptr_t i)
{
    return reinterpret_cast<void*>(i);
}

std::vector<intptr_t> contents(GList& list)
{
    std::vector<intptr_t> v;
    for (int i = 0; i < list.getLength(); ++i) {
        v.push_back(reinterpret_cast<intptr_t>(list.get(i)));
    }
    return v;
}

int compareSlots(const void* a, const void* b)
{
    intptr_t x = reinterpret_cast<intptr_t>(*static_cast<void* const*>(a));
    intptr_t y = reinterpret_cast<intptr_t>(*static_cast<void* const*>(b));
    return (x > y) - (x < y);
}

} // namespace

TEST(GList, GrowthDoublesOrStepsByTheIncrement)
{
    GList doubling;
    EXPECT_EQ(doubling.getCapacity(), 8);
    for (int i = 1; i <= 9; ++i) {
        doubling.append(P(i));
    }
    EXPECT_EQ(doubling.getCapacity(), 16);
    EXPECT_EQ(contents(doubling), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    GList stepped;
    stepped.setAllocIncr(4);
    for (int i = 1; i <= 9; ++i) {
        stepped.append(P(i));
    }
    EXPECT_EQ(stepped.getCapacity(), 12);
}

TEST(GList, DeleteShrinksByHalfWhenHalfIsFree)
{
    GList list;
    for (int i = 1; i <= 9; ++i) {
        list.append(P(i));
    }
    ASSERT_EQ(list.getCapacity(), 16);
    EXPECT_EQ(list.del(0), P(1));
    EXPECT_EQ(list.getLength(), 8);
    EXPECT_EQ(list.getCapacity(), 8);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    while (list.getLength() > 0) {
        list.del(list.getLength() - 1);
    }
    EXPECT_EQ(list.getCapacity(), 1); // half of 1 is 0: it stays at 1
    list.append(P(5));
    list.append(P(6));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{5, 6}));
}

TEST(GList, ListShrunkToNothingStillGrows)
{
    GList list(4);
    list.setAllocIncr(4);
    list.append(P(1));
    list.del(0); // capacity 4 - 4 = 0
    list.setAllocIncr(0);
    list.append(P(2));
    list.insert(0, P(3));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{3, 2}));
}

TEST(GList, InsertAppendListSortReverseCopy)
{
    GList list;
    list.append(P(2));
    list.insert(-3, P(1)); // a negative index puts it first
    list.insert(2, P(4));
    list.insert(2, P(3));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2, 3, 4}));

    GList other;
    for (int i = 0; i < 20; ++i) {
        other.append(P(100 + i));
    }
    list.append(&other);
    EXPECT_EQ(list.getLength(), 24);
    EXPECT_EQ(list.get(23), P(119));

    list.reverse();
    EXPECT_EQ(list.get(0), P(119));
    list.sort(compareSlots);
    EXPECT_EQ(list.get(0), P(1));
    EXPECT_EQ(list.get(23), P(119));

    GList* copy = list.copy();
    EXPECT_EQ(copy->getCapacity(), 24);
    EXPECT_EQ(contents(*copy), contents(list));
    delete copy;
    GList empty;
    GList* emptyCopy = empty.copy();
    EXPECT_EQ(emptyCopy->getCapacity(), 8);
    delete emptyCopy;
}
