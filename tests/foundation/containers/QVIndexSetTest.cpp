#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/containers/QVIndexSet.h"

namespace {

std::vector<unsigned> gSeen;

void collect(unsigned index)
{
    gSeen.push_back(index);
}

std::vector<unsigned> contents(const QVIndexSet& set)
{
    gSeen.clear();
    set.enumerateIndexes(collect);
    return gSeen;
}

struct RangeCase {
    const char* name;
    unsigned first, last;
    std::vector<unsigned> expected;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

const RangeCase kRangeCases[] = {
    {"Ascending", 3, 5, {3, 4, 5}},
    {"Reversed", 5, 3, {}},
    {"Single", 9, 9, {9}},
    {"EndsAtLargestIndex", UINT_MAX - 2, UINT_MAX, {UINT_MAX - 2, UINT_MAX - 1, UINT_MAX}},
    {"StartsAtZero", 0, 1, {0, 1}},
};

class QVIndexSetRange : public ::testing::TestWithParam<RangeCase> { };

} // namespace

TEST_P(QVIndexSetRange, AddsEveryIndexInclusive)
{
    QVIndexSet set;
    set.addIndexesInRange(GetParam().first, GetParam().last);
    EXPECT_EQ(contents(set), GetParam().expected);
    EXPECT_EQ(set.count(), GetParam().expected.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, QVIndexSetRange, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QVIndexSetTest, EmptySet)
{
    QVIndexSet set;
    EXPECT_EQ(set.count(), 0u);
    EXPECT_EQ(set.firstIndex(), 0u);
    EXPECT_EQ(set.lastIndex(), 0u);
    EXPECT_FALSE(set.containsIndex(0));
    std::string text = set.description();
    EXPECT_EQ(text.substr(text.size() - 12), "count=0 { }\n");
    EXPECT_EQ(text.rfind("<P10QVIndexSet 0x", 0), 0u);
}

TEST(QVIndexSetTest, OrderedUniqueIndexesAndDescription)
{
    QVIndexSet set;
    set.addIndex(7);
    set.addIndex(2);
    set.addIndex(9);
    set.addIndex(7);
    EXPECT_EQ(contents(set), (std::vector<unsigned>{2, 7, 9}));
    EXPECT_EQ(set.firstIndex(), 2u);
    EXPECT_EQ(set.lastIndex(), 9u);
    std::string text = set.descriptionN(1);
    EXPECT_EQ(text.rfind("    <P10QVIndexSet 0x", 0), 0u);
    EXPECT_NE(text.find("> count=3 { 2, 7, 9 }\n"), std::string::npos);
    set.removeIndex(7);
    set.removeIndex(100);
    EXPECT_EQ(contents(set), (std::vector<unsigned>{2, 9}));
    set.removeAllIndexes();
    EXPECT_EQ(set.count(), 0u);
    set.addIndex(1);
    set.clear();
    EXPECT_EQ(set.count(), 0u);
}

TEST(QVIndexSetTest, DescriptionOfManyLargeIndexesFits)
{
    QVIndexSet set;
    set.addIndexesInRange(UINT_MAX - 999, UINT_MAX);
    std::string text = set.descriptionN(40);
    EXPECT_EQ(text.substr(0, 160), std::string(160, ' '));
    EXPECT_NE(text.find("{ 4294966296, 4294966297"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 15), ", 4294967295 }\n");
}

TEST(QVIndexSetTest, CopiesAndEquality)
{
    QVIndexSet* a = QVIndexSet::indexSetWithIndex(4);
    EXPECT_EQ(a->retainCount(), 1);
    a->addIndex(8);
    QVIndexSet b(a);
    QVIndexSet c(*a);
    QVIndexSet d;
    d = *a;
    d = d;
    EXPECT_TRUE(b.isEqual(a));
    EXPECT_TRUE(c.isEqual(*a));
    EXPECT_TRUE(d.isEqual(&c));
    EXPECT_FALSE(a->isEqual(static_cast<const QVIndexSet*>(nullptr)));
    // The object form stays identity.
    EXPECT_FALSE(a->isEqual(static_cast<QVObject*>(&b)));
    b.addIndex(5);
    EXPECT_FALSE(b.isEqual(a));
    QVIndexSet none(static_cast<const QVIndexSet*>(nullptr));
    EXPECT_EQ(none.count(), 0u);
    a->release();
}

TEST(QVIndexSetTest, EnumerateWithNullFunctionDoesNothing)
{
    QVIndexSet set;
    set.addIndex(1);
    set.enumerateIndexes(nullptr);
    EXPECT_EQ(set.count(), 1u);
}
