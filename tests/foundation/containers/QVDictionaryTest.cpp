#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVDictionary.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"

namespace {

int gDestroyed = 0;

class Probe : public QVObject {
public:
    explicit Probe(int id = 0) { tag = id; }
    ~Probe() override { ++gDestroyed; }
};

class QVDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override { gDestroyed = 0; }
    QVAutoReleasePoolScope pool_;
};

const char* text(QVObject* object)
{
    return object ? static_cast<const char*>(*static_cast<QVString*>(object)) : nullptr;
}

std::vector<std::string> keys(QVDictionary* d)
{
    std::vector<std::string> out;
    for (int i = 0; i < d->count(); ++i) {
        out.push_back(text(d->key(i)));
    }
    return out;
}

void setProbe(QVDictionary* d, const char* key, int id)
{
    Probe* p = new Probe(id);
    d->setObjectForKey(p, key);
    p->release();
}

} // namespace

TEST_F(QVDictionaryTest, CapacityStartsAtEightAndDoubles)
{
    QVDictionary* d = new QVDictionary();
    EXPECT_EQ(d->capacity(), 0);
    struct Step {
        int keys;
        int capacity;
    } steps[] = {{1, 8}, {8, 8}, {9, 16}, {17, 32}};
    int added = 0;
    for (const Step& s : steps) {
        for (; added < s.keys; ++added) {
            setProbe(d, std::to_string(added).c_str(), added);
        }
        EXPECT_EQ(d->count(), s.keys);
        EXPECT_EQ(d->capacity(), s.capacity);
    }
    d->release();
    EXPECT_EQ(gDestroyed, 17);
}

TEST_F(QVDictionaryTest, ReplacingKeepsThePositionAndTheRetainBalance)
{
    QVDictionary* d = new QVDictionary();
    Probe* v = new Probe(1);
    QVString* key = new QVString(-1L, "a");
    d->setObjectForKey(v, key);
    setProbe(d, "b", 2);
    EXPECT_EQ(v->retainCount(), 2);
    EXPECT_EQ(key->retainCount(), 2);
    // The same value under the same key again: retained before the old one is released.
    v->release();
    d->setObjectForKey(v, key);
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(v->retainCount(), 1);
    // Another key object with the same bytes replaces key and value in place.
    setProbe(d, "a", 3);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(key->retainCount(), 1);
    EXPECT_EQ(keys(d), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d->objectForKey("a")->tag, 3);
    key->release();
    d->release();
    EXPECT_EQ(gDestroyed, 3);
}

TEST_F(QVDictionaryTest, NullValueRemovesTheKey)
{
    QVDictionary* d = new QVDictionary();
    setProbe(d, "a", 1);
    d->setObjectForKey(static_cast<QVObject*>(nullptr), "a");
    EXPECT_EQ(d->count(), 0);
    EXPECT_FALSE(d->hasKey("a"));
    EXPECT_EQ(gDestroyed, 1);
    d->release();
}

TEST_F(QVDictionaryTest, TextKeysAndValuesAreStoredByteForByte)
{
    QVDictionary* d = new QVDictionary();
    d->setObjectForKey("100%s", "%d%n%s");
    d->setObjectForKey("x", "plain");
    EXPECT_STREQ(text(d->objectForKey("%d%n%s")), "100%s");
    EXPECT_TRUE(d->hasKey("plain"));
    EXPECT_FALSE(d->hasKey("plai"));
    EXPECT_EQ(d->objectForKey("%d"), nullptr);
    // The dictionary holds the only references of what it boxed.
    EXPECT_EQ(d->key(0)->retainCount(), 1);
    EXPECT_EQ(d->value(0)->retainCount(), 1);
    d->release();
}

TEST_F(QVDictionaryTest, RemovalMovesTheLastEntryIntoThePlace)
{
    QVDictionary* d = new QVDictionary();
    setProbe(d, "one", 1);
    setProbe(d, "two", 2);
    setProbe(d, "three", 3);
    d->removeObjectForKey("one");
    EXPECT_EQ(keys(d), (std::vector<std::string>{"three", "two"}));
    EXPECT_EQ(gDestroyed, 1);
    d->removeObjectForKey("missing");
    d->removeObjectForKey("two");
    EXPECT_EQ(keys(d), (std::vector<std::string>{"three"}));
    d->release();
    EXPECT_EQ(gDestroyed, 3);
}

TEST_F(QVDictionaryTest, DuplicateKeysFindTheNewestAndRemoveTheOldest)
{
    QVDictionary* d = new QVDictionary();
    Probe* older = new Probe(1);
    Probe* newer = new Probe(2);
    d->add("k", older);
    d->add("k", newer);
    d->add("k", nullptr);
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(d->objectForKey("k"), newer);
    d->removeObjectForKey("k");
    EXPECT_EQ(d->objectForKey("k"), newer);
    EXPECT_EQ(older->retainCount(), 1);
    older->release();
    newer->release();
    d->release();
    EXPECT_EQ(gDestroyed, 2);
}

TEST_F(QVDictionaryTest, KeysValuesAndCopies)
{
    QVDictionary* d = new QVDictionary();
    EXPECT_EQ(d->allKeys()->count(), 0);
    EXPECT_EQ(d->key(0), nullptr);
    setProbe(d, "x", 1);
    setProbe(d, "y", 2);
    QVArray* k = d->allKeys();
    QVArray* v = d->allValues();
    ASSERT_EQ(k->count(), 2);
    EXPECT_STREQ(text(k->objectAtIndex(1)), "y");
    EXPECT_EQ(v->objectAtIndex(0)->tag, 1);
    EXPECT_EQ(v->objectAtIndex(0)->retainCount(), 2);
    EXPECT_EQ(d->key(2), nullptr);
    EXPECT_EQ(d->value(-1), nullptr);
    QVDictionary* c = d->copy();
    QVDictionary* empty = new QVDictionary(static_cast<QVDictionary*>(nullptr));
    EXPECT_EQ(c->capacity(), 2);
    EXPECT_EQ(keys(c), keys(d));
    EXPECT_EQ(c->value(1), d->value(1));
    EXPECT_EQ(d->value(1)->retainCount(), 3);
    EXPECT_EQ(empty->count(), 0);
    d->release();
    c->release();
    empty->release();
    EXPECT_EQ(gDestroyed, 0); // the pool still holds the value array
}

TEST_F(QVDictionaryTest, SortedDictionaryKeepsOrderOnRemoval)
{
    QVDictionary* d = new QVDictionary();
    for (int i = 0; i < 31; ++i) {
        setProbe(d, std::to_string(100 - i).c_str(), i);
    }
    d->_sort();
    EXPECT_FALSE(d->sorted()); // fewer than 32 entries
    setProbe(d, "50", 31);
    d->_sort();
    ASSERT_TRUE(d->sorted());
    std::vector<std::string> k = keys(d);
    EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
    EXPECT_EQ(k.front(), "100");
    d->removeObjectForKey("75");
    k = keys(d);
    EXPECT_EQ(k.size(), 31u);
    EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
    EXPECT_EQ(d->objectForKey("90")->tag, 10);
    QVString* key = new QVString(-1L, "99");
    EXPECT_EQ(QVDictionary::_BinarySearch(key, nullptr, 0), -1);
    key->release();
    setProbe(d, "zzz", 40);
    EXPECT_FALSE(d->sorted());
    d->release();
    EXPECT_EQ(gDestroyed, 33);
}

TEST_F(QVDictionaryTest, EnumerationStopsAndSeesChanges)
{
    QVDictionary* d = new QVDictionary();
    for (int i = 0; i < 4; ++i) {
        setProbe(d, std::to_string(i).c_str(), i);
    }
    std::vector<int> seen;
    d->enumerateKeysAndObjectsUsingBlock([&](QVString*, QVObject* value, bool* stop) {
        seen.push_back(value->tag);
        if (value->tag == 2) {
            *stop = true;
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));

    // The callee removes the last entry; the count is read again, so it is never visited.
    seen.clear();
    d->enumerateKeysAndObjectsUsingBlock([&](QVString*, QVObject* value, bool*) {
        seen.push_back(value->tag);
        if (value->tag == 0) {
            d->removeObjectForKey("3");
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));

    static int plainCalls;
    plainCalls = 0;
    d->enumerateKeysAndObjectsUsingBlock([](QVString*, QVObject*, bool*) { ++plainCalls; });
    EXPECT_EQ(plainCalls, 3);
    d->enumerateKeysAndObjectsUsingBlock(static_cast<QVDictionary::Block>(nullptr));
    d->enumerateKeysAndObjectsUsingBlock(QVDictionary::BlockFunction());
    d->release();
}
