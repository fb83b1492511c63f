#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/base/GHash.h"
#include "pdf/document/base/GString.h"

namespace {

std::vector<std::string> iterationOrder(GHash& h)
{
    std::vector<std::string> keys;
    GHashIter* iter;
    GString* key;
    int val;
    h.startIter(&iter);
    while (h.getNext(&iter, &key, &val)) {
        keys.push_back(std::string(key->getCString()) + "=" + std::to_string(val));
    }
    EXPECT_EQ(iter, nullptr);
    return keys;
}

} // namespace

TEST(GHash, HashIsTimes17PlusByteModuloBuckets)
{
    GHash h;
    // "ab": 97 * 17 + 98 = 1747; 1747 % 7 = 4.
    EXPECT_EQ(h.hash("ab"), 4);
    GString key("ab");
    EXPECT_EQ(h.hash(&key), 4);
}

TEST(GHash, EighthEntryGrowsToFifteenBucketsFirst)
{
    GHash h(1);
    for (int i = 0; i < 7; ++i) {
        h.add(new GString(std::string(1, static_cast<char>('a' + i)).c_str()), i);
    }
    EXPECT_EQ(h.getBucketCount(), 7);
    h.add(new GString("h"), 7);
    EXPECT_EQ(h.getBucketCount(), 15);
    EXPECT_EQ(h.getLength(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(h.lookupInt(std::string(1, static_cast<char>('a' + i)).c_str()), i);
    }
}

TEST(GHash, IterationVisitsBucketsInOrderNewestFirstWithinABucket)
{
    GHash h(1);
    // 'a' = 97 -> bucket 6, 'h' = 104 -> bucket 6, 'b' = 98 -> bucket 0 (of 7).
    h.add(new GString("a"), 1);
    h.add(new GString("h"), 2);
    h.add(new GString("b"), 3);
    EXPECT_EQ(iterationOrder(h), (std::vector<std::string>{"b=3", "h=2", "a=1"}));
}

TEST(GHash, IterationOrderAfterGrowth)
{
    GHash h(1);
    const char* keys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "o", "v"};
    for (int i = 0; i < 10; ++i) {
        h.add(new GString(keys[i]), i);
    }
    // 15 buckets after the 8th add: a=97%15=7, b=8, c=9, d=10, e=11, f=12, g=13, h=14, o=111%15=6,
    // v=118%15=13 (added after g, so it comes first in bucket 13).
    EXPECT_EQ(iterationOrder(h), (std::vector<std::string>{"o=8", "a=0", "b=1", "c=2", "d=3", "e=4",
                                                           "f=5", "v=9", "g=6", "h=7"}));
}

TEST(GHash, DuplicateKeysMakeTwoEntriesRemovedNewestFirst)
{
    GHash h(1);
    h.add(new GString("k"), 1);
    h.add(new GString("k"), 2);
    EXPECT_EQ(h.getLength(), 2);
    EXPECT_EQ(h.lookupInt("k"), 2);
    EXPECT_EQ(h.removeInt("k"), 2);
    EXPECT_EQ(h.lookupInt("k"), 1);
    EXPECT_EQ(h.removeInt("k"), 1);
    EXPECT_EQ(h.getLength(), 0);
    EXPECT_EQ(h.removeInt("k"), 0);
    EXPECT_EQ(h.lookup("k"), nullptr);
}

TEST(GHash, ReplaceKeepsTheStoredKeyAndDeletesThePassedOne)
{
    GHash h(1);
    GString* stored = new GString("key");
    h.add(stored, 1);
    h.replace(new GString("key"), 5); // the passed key is deleted (the leak checker watches)
    EXPECT_EQ(h.getLength(), 1);
    EXPECT_EQ(h.lookupInt("key"), 5);
    GHashIter* iter;
    GString* key;
    int val;
    h.startIter(&iter);
    ASSERT_TRUE(h.getNext(&iter, &key, &val));
    EXPECT_EQ(key, stored);
    h.killIter(&iter);
    EXPECT_EQ(iter, nullptr);
    h.replace(new GString("other"), 9); // absent: added
    EXPECT_EQ(h.lookupInt("other"), 9);
}

TEST(GHash, PointerValuesAndKeysNotOwned)
{
    GString k1("one");
    GString k2("two");
    int a = 1;
    int b = 2;
    {
        GHash h; // does not delete keys
        h.add(&k1, &a);
        h.add(&k2, static_cast<void*>(&b));
        EXPECT_EQ(h.lookup(&k1), &a);
        EXPECT_EQ(h.lookup("two"), &b);
        EXPECT_EQ(h.remove("one"), &a);
        EXPECT_EQ(h.remove(&k1), nullptr);
    }
    EXPECT_STREQ(k1.getCString(), "one");
}

TEST(GHash, GetNextAfterTheEndStaysFalse)
{
    GHash h(1);
    h.add(new GString("x"), 1);
    GHashIter* iter;
    GString* key;
    void* val;
    h.startIter(&iter);
    EXPECT_TRUE(h.getNext(&iter, &key, &val));
    EXPECT_FALSE(h.getNext(&iter, &key, &val));
    EXPECT_EQ(iter, nullptr);
    EXPECT_FALSE(h.getNext(&iter, &key, &val));
}
