#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "foundation/core/QVAutoReleasePool.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVObject.h"

namespace {

std::atomic<int> gDestroyed{0};

// Counts its destructions so tests can see "destroyed exactly once".
class Probe : public QVObject {
public:
    ~Probe() override { gDestroyed.fetch_add(1); }
};

class Other : public QVObject { };

QVAutoReleasePoolManager* manager()
{
    return QVAutoReleasePoolManager::SharedInstance();
}

class QVObjectTest : public ::testing::Test {
protected:
    void SetUp() override { gDestroyed = 0; }
};

} // namespace

TEST_F(QVObjectTest, NewObjectHasCountOneAndTagZero)
{
    QVObject* o = QVObject::Init();
    EXPECT_EQ(o->retainCount(), 1);
    EXPECT_EQ(o->tag, 0);
    o->tag = 7;
    QVObject* c = o->copy();
    EXPECT_EQ(c->tag, 7);
    EXPECT_EQ(c->retainCount(), 1);
    EXPECT_FALSE(c->isEqual(o));
    EXPECT_TRUE(o->isEqual(o->self()));
    c->release();
    o->release();
}

TEST_F(QVObjectTest, RetainReleaseAndUnretain)
{
    Probe* p = new Probe();
    EXPECT_EQ(p->retain(), p);
    p->release();
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(p->retainCount(), 1);
    p->retain();
    p->unretain(); // never destroys
    EXPECT_EQ(p->retainCount(), 1);
    p->release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QVObjectTest, NestedPoolsReleaseTheirOwnObjects)
{
    QVAutoReleasePoolScope outer;
    Probe* a = new Probe();
    a->autorelease();
    manager()->beginPool();
    Probe* b = new Probe();
    b->autorelease();
    manager()->endPool();
    EXPECT_EQ(gDestroyed, 1); // b only
    EXPECT_EQ(a->retainCount(), 1);
    manager()->endPool();
    EXPECT_EQ(gDestroyed, 2);
    manager()->beginPool(); // balances the scope's end
}

TEST_F(QVObjectTest, RetainedByAnotherOwnerSurvivesThePool)
{
    Probe* p = new Probe();
    {
        QVAutoReleasePoolScope scope;
        p->autorelease();
        p->retain(); // as a container would
    }
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(p->retainCount(), 1);
    p->release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QVObjectTest, ReleasedToZeroWhileParkedIsDestroyedOnce)
{
    {
        QVAutoReleasePoolScope scope;
        Probe* p = new Probe();
        p->autorelease();
        p->release();
        EXPECT_EQ(gDestroyed, 1);
        EXPECT_EQ(manager()->currentPool()->count(), 0u);
    }
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QVObjectTest, ReleasedToZeroWhileParkedInALowerPool)
{
    QVAutoReleasePoolScope outer;
    QVAutoReleasePool* outerPool = manager()->currentPool();
    Probe* p = new Probe();
    p->autorelease();
    {
        QVAutoReleasePoolScope inner;
        p->release(); // current pool is the inner one, the object sits in the outer one
    }
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(outerPool->count(), 0u);
}

TEST_F(QVObjectTest, AutoreleasedTwiceIntoOnePoolIsReleasedOnce)
{
    Probe* p = new Probe();
    p->retain();
    {
        QVAutoReleasePoolScope scope;
        EXPECT_TRUE(p->autorelease());
        EXPECT_TRUE(p->autorelease());
        EXPECT_EQ(manager()->currentPool()->count(), 1u);
    }
    EXPECT_EQ(p->retainCount(), 1);
    EXPECT_EQ(gDestroyed, 0);
    p->release();
}

TEST_F(QVObjectTest, EndPoolWithoutPoolDoesNothing)
{
    std::thread([] {
        manager()->endPool();
        EXPECT_EQ(manager()->currentPool(), nullptr);
    }).join();
}

TEST_F(QVObjectTest, DestructorThatAutoreleasesDuringDrainIsHandled)
{
    struct Chain : public QVObject {
        ~Chain() override
        {
            Probe* late = new Probe();
            late->autorelease();
        }
    };
    {
        QVAutoReleasePoolScope scope;
        (new Chain())->autorelease();
    }
    EXPECT_EQ(gDestroyed, 1);
}

// The cases of pools across threads: each worker autoreleases; what it parked is released
// exactly once, when its pool ends or, at the latest, when the thread ends.
struct ThreadCase {
    const char* name;
    bool beginPool;
    bool endPool;
};

void PrintTo(const ThreadCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVObjectThreads : public ::testing::TestWithParam<ThreadCase> { };

TEST_P(QVObjectThreads, WorkerPoolReleasesExactlyOnce)
{
    gDestroyed = 0;
    const ThreadCase c = GetParam();
    const size_t threadsBefore = manager()->threadCount();
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) {
        workers.emplace_back([c] {
            if (c.beginPool) {
                manager()->beginPool();
            }
            for (int k = 0; k < 100; ++k) {
                (new Probe())->autorelease();
            }
            if (c.endPool) {
                manager()->endPool();
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_EQ(gDestroyed, 800);
    EXPECT_EQ(manager()->threadCount(), threadsBefore); // each thread's stack went with it
}

INSTANTIATE_TEST_SUITE_P(Cases, QVObjectThreads,
                         ::testing::Values(ThreadCase{"PairedPool", true, true},
                                           ThreadCase{"PoolLeftOpen", true, false},
                                           ThreadCase{"NoPoolBegun", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QVObjectTest, ReleasedToZeroOnAnotherThreadLeavesTheOwnersPool)
{
    QVAutoReleasePoolScope scope;
    QVAutoReleasePool* pool = manager()->currentPool();
    Probe* p = new Probe();
    p->autorelease();
    std::thread([p] { p->release(); }).join();
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(pool->count(), 0u);
}

TEST_F(QVObjectTest, TypeQueriesAreExact)
{
    QVObject* base = QVObject::Init();
    Other* other = new Other();
    EXPECT_TRUE(base->isKindOfClass(typeid(QVObject)));
    EXPECT_FALSE(other->isKindOfClass(typeid(QVObject)));
    EXPECT_TRUE(other->isKindOfClass(typeid(Other)));
    EXPECT_NE(base->hash(), other->hash());
    Other* other2 = new Other();
    EXPECT_EQ(other->hash(), other2->hash());
    other2->release();
    other->release();
    base->release();
}

TEST_F(QVObjectTest, TabSpaceAndClassName)
{
    struct Case {
        int level;
        const char* text;
    } cases[] = {{0, ""}, {1, "    "}, {2, "        "}, {-3, ""}};
    for (const Case& c : cases) {
        char* s = QVObject::_newTabSpace(c.level);
        EXPECT_STREQ(s, c.text) << c.level;
        std::free(s);
    }
    QVObject* o = QVObject::Init();
    EXPECT_STREQ(o->_className(), "8QVObject");
    o->release();
}
