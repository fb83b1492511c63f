/*
 * Checks how QVArray stores, finds, removes and orders its elements, and above all who owns them.
 * Ownership is observed in two ways: through retainCount() on live objects, and through a global
 * counter that Probe's destructor raises. A new object starts with one reference, which a test
 * must release itself, while the array adds one for each slot holding the object. Probes carry a
 * number in tag, so the contents of an array can be compared as a plain vector of ints. The
 * table-driven tests cover growth, shrinking and ranges, and the rest walk through one behaviour
 * each.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/support/LogCapture.h"

namespace {

using testsupport::LogCapture;

// Shared by all tests in this process, so the fixtures set it to zero before each test; the checks
// compare absolute counts.
int gDestroyed = 0;

// Counts its destructions so tests can see when the array let go of the last reference.
class Probe : public QVObject {
public:
    explicit Probe(int id = 0) { tag = id; }
    ~Probe() override { ++gDestroyed; }
};

class QVArrayTest : public ::testing::Test {
protected:
    void SetUp() override { gDestroyed = 0; }
    // Gives each of these tests a pool of its own, which lives until the fixture is destroyed,
    // after the test body.
    QVAutoReleasePoolScope pool_;
};

// Reads tag through the base class and takes no references, so it leaves the retain counts as they
// were.
std::vector<int> tags(QVArray* array)
{
    std::vector<int> out;
    for (long i = 0; i < array->count(); ++i) {
        out.push_back(array->objectAtIndex(i)->tag);
    }
    return out;
}

// An array of n probes tagged 0..n-1, owned by the array alone.
QVArray* probes(int n)
{
    QVArray* array = new QVArray();
    for (int i = 0; i < n; ++i) {
        Probe* p = new Probe(i);
        array->addObject(p);
        // Gives up the creation reference: the count goes from 1 to 2 on adding and back to 1
        // here. Otherwise the probes would outlive the array and the destruction counts would be
        // wrong.
        p->release();
    }
    return array;
}

// Casts without checking, so the caller must know that the element is a QVString.
const char* text(QVObject* object)
{
    return static_cast<const char*>(*static_cast<QVString*>(object));
}

struct GrowthCase {
    int added;
    int64_t capacity;
};

// GoogleTest finds this overload by argument type and uses it to describe the case in its output,
// where it would otherwise print the raw bytes of the struct.
void PrintTo(const GrowthCase& c, std::ostream* os)
{
    *os << "added " << c.added;
}

// Counts destructions from zero whatever ran before in the same process.
template <typename Case> class ProbeCounting : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { gDestroyed = 0; }
};

class QVArrayGrowth : public ProbeCounting<GrowthCase> { };

struct ShrinkCase {
    int elements;
    int64_t capacityAfter;
};

void PrintTo(const ShrinkCase& c, std::ostream* os)
{
    *os << "elements " << c.elements;
}

class QVArrayShrink : public ProbeCounting<ShrinkCase> { };

// The name also becomes the suffix of the generated test, so it must be unique and made of letters
// and digits.
struct RangeCase {
    const char* name;
    int64_t location, length;
    std::vector<int> expected;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVArraySubarray : public ProbeCounting<RangeCase> { };

} // namespace

// Capacity starts at 8 and doubles when an element is added to a full array: 8 elements still fit,
// the ninth makes it 16, the 17th 32 and the 33rd 64. Releasing the array must destroy each probe,
// whichever growth step it went through.
TEST_P(QVArrayGrowth, CapacityDoublesWhenFull)
{
    QVArray* array = probes(GetParam().added);
    EXPECT_EQ(array->count(), GetParam().added);
    EXPECT_EQ(array->capacity(), GetParam().capacity);
    array->release();
    EXPECT_EQ(gDestroyed, GetParam().added);
}

INSTANTIATE_TEST_SUITE_P(Cases, QVArrayGrowth,
                         ::testing::Values(GrowthCase{0, 8}, GrowthCase{8, 8}, GrowthCase{9, 16},
                                           GrowthCase{17, 32}, GrowthCase{33, 64}));

// The second argument of the removal asks for shrinking. From 5 elements, 4 remain in 8 slots, so
// half are free and the capacity drops to 4. From 6, 5 remain with just 3 free, and it stays 8.
// From 1, none remain, yet the capacity is halved once to 4 and not further.
TEST_P(QVArrayShrink, RemovalWithShrinkHalvesWhenHalfIsFree)
{
    QVArray* array = probes(GetParam().elements);
    ASSERT_EQ(array->capacity(), 8);
    EXPECT_TRUE(array->removeObjectAtIndex(0, true));
    EXPECT_EQ(array->count(), GetParam().elements - 1);
    EXPECT_EQ(array->capacity(), GetParam().capacityAfter);
    EXPECT_EQ(gDestroyed, 1);
    // The one-element case leaves an empty array with nothing to look at.
    if (array->count() > 0) {
        EXPECT_EQ(array->objectAtIndex(0)->tag, 1);
    }
    array->release();
}

INSTANTIATE_TEST_SUITE_P(Cases, QVArrayShrink,
                         ::testing::Values(ShrinkCase{5, 4}, ShrinkCase{6, 8}, ShrinkCase{1, 4},
                                           ShrinkCase{8, 8}));

// The range is cut down to the indexes that exist. Location -2 with length 4 covers -2 to 1 and
// leaves 0 and 1. The huge cases guard the end computation: 1 + INT64_MAX does not fit in 64 bits,
// while INT64_MIN + 1 + INT64_MAX is exactly 0 and so yields nothing.
TEST_P(QVArraySubarray, TakesTheIndexesThatExist)
{
    QVArray* array = probes(5);
    QVArray* sub = array->subarrayWithRange(_QVRange{GetParam().location, GetParam().length});
    EXPECT_EQ(tags(sub), GetParam().expected);
    for (long i = 0; i < sub->count(); ++i) {
        // One reference belongs to the original array and one to the result.
        EXPECT_EQ(sub->objectAtIndex(i)->retainCount(), 2);
    }
    // The result is autoreleased: the pool owns it.
    EXPECT_EQ(sub->retainCount(), 1);
    array->release();
    // The result is still alive and keeps its elements, so only the others die with the original:
    // for PastTheEnd, 5 - 3 = 2.
    EXPECT_EQ(gDestroyed, 5 - static_cast<int>(GetParam().expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, QVArraySubarray,
                         ::testing::Values(RangeCase{"PastTheEnd", 2, 10, {2, 3, 4}},
                                           RangeCase{"Inside", 1, 2, {1, 2}},
                                           RangeCase{"StartsBeforeZero", -2, 4, {0, 1}},
                                           RangeCase{"ZeroLength", 0, 0, {}},
                                           RangeCase{"NegativeLength", 3, -1, {}},
                                           RangeCase{"StartsAtCount", 5, 1, {}},
                                           RangeCase{"HugeLength", 1, INT64_MAX, {1, 2, 3, 4}},
                                           RangeCase{"HugeLocation", INT64_MAX, INT64_MAX, {}},
                                           RangeCase{"VeryNegative", INT64_MIN + 1, INT64_MAX, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one probe's count through the operations: 1 when created, 2 after the add, 3 after the
// insert, 2 after a removal, 4 with two copies, 2 without them and 1 once the array is emptied.
TEST_F(QVArrayTest, ElementsAreRetainedAndReleased)
{
    Probe* p = new Probe(1);
    QVArray* array = new QVArray();
    array->addObject(p);
    // The cast selects the object overload, as a bare nullptr would also match the text one. A
    // null object is ignored, not stored.
    array->addObject(static_cast<QVObject*>(nullptr));
    EXPECT_EQ(array->count(), 1);
    EXPECT_EQ(p->retainCount(), 2);
    array->insertObjectAtIndex(0, p);
    EXPECT_EQ(p->retainCount(), 3);
    EXPECT_TRUE(array->removeObjectAtIndex(1, false));
    EXPECT_EQ(p->retainCount(), 2);
    // One element is left, so index 1 is now just past the end.
    EXPECT_FALSE(array->removeObjectAtIndex(1, false));
    EXPECT_FALSE(array->removeObjectAtIndex(-1, false));
    QVArray* copied = array->copy();
    QVArray* shallow = new QVArray(array);
    EXPECT_EQ(p->retainCount(), 4);
    EXPECT_EQ(copied->retainCount(), 1);
    copied->release();
    shallow->release();
    EXPECT_TRUE(array->removeAllObjects());
    // Emptying an array that is already empty answers false. The capacity stays 8 throughout.
    EXPECT_FALSE(array->removeAllObjects());
    EXPECT_EQ(array->capacity(), 8);
    EXPECT_EQ(p->retainCount(), 1);
    array->addObject(p);
    array->release();
    EXPECT_EQ(p->retainCount(), 1);
    EXPECT_EQ(gDestroyed, 0);
    p->release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QVArrayTest, AutoreleasedObjectOwnedByTheArraySurvivesThePool)
{
    QVArray* array = new QVArray();
    QVAutoReleasePoolManager::SharedInstance()->beginPool();
    Probe* p = new Probe();
    // The pool takes over the creation reference and drops it in endPool(). The array's own
    // reference, taken in between, is what keeps the probe alive.
    p->autorelease();
    array->addObject(p);
    QVAutoReleasePoolManager::SharedInstance()->endPool();
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(p->retainCount(), 1);
    array->release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QVArrayTest, AddingTheArrayToItselfAppendsItsElementsOnce)
{
    QVArray* array = probes(3);
    // The source grows while it is being read, so the copying has to stop at the original three
    // elements instead of chasing the new end.
    array->addObjectsFromArray(array);
    EXPECT_EQ(tags(array), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(array->objectAtIndex(0)->retainCount(), 2);
    // Each element is already present, so nothing is added.
    array->addUniqueObjectsFromArray(array);
    EXPECT_EQ(array->count(), 6);
    array->release();
    // Six slots but three objects, each held twice.
    EXPECT_EQ(gDestroyed, 3);
}

TEST_F(QVArrayTest, AddUniqueSkipsElementsAlreadyPresent)
{
    QVArray* array = probes(2);
    QVArray* other = new QVArray();
    Probe* fresh = new Probe(9);
    other->addObject(array->objectAtIndex(1));
    other->addObject(fresh);
    other->addObject(fresh);
    array->addUniqueObjectsFromArray(other);
    EXPECT_EQ(tags(array), (std::vector<int>{0, 1, 9}));
    // One creation reference, two from the slots in other and one from the array. The second
    // occurrence in other is skipped because the first has just been added.
    EXPECT_EQ(fresh->retainCount(), 4);
    other->release();
    array->release();
    fresh->release();
    EXPECT_EQ(gDestroyed, 3);
}

TEST_F(QVArrayTest, RemoveObjectRemovesEveryOccurrence)
{
    Probe* x = new Probe(7);
    QVArray* array = probes(2);
    array->addObject(x);
    array->insertObjectAtIndex(0, x);
    // Puts two occurrences side by side at the end, where a loop that advances after each removal
    // would miss the second.
    array->addObject(x);
    EXPECT_EQ(x->retainCount(), 4);
    // The result does not tell whether anything was removed: it is false here although three slots
    // were cleared.
    EXPECT_FALSE(array->removeObject(x, false, true));
    EXPECT_EQ(tags(array), (std::vector<int>{0, 1}));
    EXPECT_EQ(x->retainCount(), 1);
    x->release();
    array->release();
    EXPECT_EQ(gDestroyed, 3);
}

TEST_F(QVArrayTest, RemoveObjectWhoseOnlyOwnerIsTheArray)
{
    QVArray* array = probes(3);
    // Probe 1 now sits at indexes 1 and 3, and both of its references belong to the array.
    array->addObject(array->objectAtIndex(1));
    // The borrowed element's last reference goes with the second removal.
    EXPECT_FALSE(array->removeObject(array->objectAtIndex(1), false, false));
    EXPECT_EQ(tags(array), (std::vector<int>{0, 2}));
    EXPECT_EQ(gDestroyed, 1);
    array->release();
}

TEST_F(QVArrayTest, RemoveObjectsInArrayByIdentity)
{
    QVArray* array = probes(5);
    QVArray* other = new QVArray();
    other->addObject(array->objectAtIndex(1));
    other->addObject(array->objectAtIndex(3));
    Probe* stranger = new Probe(8);
    other->addObject(stranger);
    // The array is now 0, 1, 2, 3, 4, 3, so a single entry in other has to remove both occurrences
    // of probe 3.
    array->addObject(array->objectAtIndex(3));
    EXPECT_TRUE(array->removeObjectsInArray(other));
    EXPECT_EQ(tags(array), (std::vector<int>{0, 2, 4}));
    // Answers true just when something was removed: probes 1 and 3 are gone and the stranger was
    // never in the array.
    EXPECT_FALSE(array->removeObjectsInArray(other));
    EXPECT_FALSE(array->removeObjectsInArray(nullptr));
    // Here the list of objects to remove shrinks along with the array, and the array must still
    // end up empty.
    EXPECT_TRUE(array->removeObjectsInArray(array));
    EXPECT_EQ(array->count(), 0);
    other->release();
    stranger->release();
    array->release();
    EXPECT_EQ(gDestroyed, 6);
}

TEST_F(QVArrayTest, RemoveLastObject)
{
    QVArray* array = probes(2);
    EXPECT_TRUE(array->removeLastObject());
    EXPECT_EQ(tags(array), (std::vector<int>{0}));
    EXPECT_TRUE(array->removeLastObject());
    // Removing from an empty array also answers true, so the result cannot serve as a loop
    // condition.
    EXPECT_TRUE(array->removeLastObject());
    EXPECT_EQ(array->count(), 0);
    EXPECT_EQ(array->firstObject(), nullptr);
    EXPECT_EQ(array->lastObject(), nullptr);
    array->release();
}

TEST_F(QVArrayTest, InsertionClampsTheIndex)
{
    QVArray* array = probes(3);
    Probe* a = new Probe(10);
    Probe* b = new Probe(11);
    Probe* c = new Probe(12);
    // A negative index becomes 0 and one beyond the end becomes the count. Starting from 0, 1, 2
    // the steps give 10, 0, 1, 2, then 11 at the end, then 12 at index 2. The null is ignored.
    array->insertObjectAtIndex(-5, a);
    array->insertObjectAtIndex(array->count() + 3, b);
    array->insertObjectAtIndex(2, c);
    array->insertObjectAtIndex(1, nullptr);
    EXPECT_EQ(tags(array), (std::vector<int>{10, 0, 12, 1, 2, 11}));
    EXPECT_EQ(array->firstObject(), a);
    EXPECT_EQ(array->lastObject(), b);
    a->release();
    b->release();
    c->release();
    array->release();
    EXPECT_EQ(gDestroyed, 6);
}

TEST_F(QVArrayTest, BoxesTextAndNumbers)
{
    QVArray* array = new QVArray();
    // Empty and null texts add nothing, whether a length is given or not.
    array->addObject("");
    array->addObject(static_cast<const char*>(nullptr));
    array->addObject("", 3);
    EXPECT_EQ(array->count(), 0);
    // The text is stored as it stands; the percent sign is not taken as a format.
    array->addObject("a%sb");
    array->addObject("abc", 2);
    // A length beyond the terminator stops at the text's end and gives "abc".
    array->addObject("abc", 10);
    array->addObject(3);
    array->addObject(4L);
    array->addObject(true);
    array->addObject(1.5f);
    array->addObject(2.5);
    ASSERT_EQ(array->count(), 8);
    EXPECT_STREQ(text(array->objectAtIndex(0)), "a%sb");
    EXPECT_STREQ(text(array->objectAtIndex(1)), "ab");
    EXPECT_STREQ(text(array->objectAtIndex(2)), "abc");
    // Same order as the adds above: the C++ type of each argument decides the type recorded in the
    // box. The numbers start at index 3, after the three strings.
    const int32_t types[] = {QVNumber::kInt, QVNumber::kLong, QVNumber::kBool, QVNumber::kFloat,
                             QVNumber::kDouble};
    const double values[] = {3, 4, 1, 1.5, 2.5};
    for (int i = 0; i < 5; ++i) {
        QVObject* element = array->objectAtIndex(3 + i);
        ASSERT_TRUE(element->isKindOfClass(typeid(QVNumber)));
        EXPECT_EQ(static_cast<QVNumber*>(element)->type, types[i]);
        EXPECT_EQ(static_cast<QVNumber*>(element)->value, values[i]);
    }
    // The array is the only owner of what it boxed.
    for (long i = 0; i < array->count(); ++i) {
        EXPECT_EQ(array->objectAtIndex(i)->retainCount(), 1);
    }
    array->release();
}

// By identity, just the stored object itself matches. By value, the double 3.0 finds the boxed int
// 3, but the string "3" finds the string at index 2 and not the number at index 1, so text and
// numbers are never equal.
TEST_F(QVArrayTest, SearchByIdentityAndByValue)
{
    QVArray* array = new QVArray();
    array->addObject("abc");
    array->addObject(3);
    array->addObject("3");
    QVString* sameText = new QVString(-1L, "abc");
    QVString* number3Text = new QVString(-1L, "3");
    QVNumber* three = new QVNumber(3.0);
    QVNumber* four = new QVNumber(4);
    struct Case {
        QVObject* object;
        bool byValue;
        long index;
    } cases[] = {
        {array->objectAtIndex(1), false, 1},
        {sameText, false, -1},
        {sameText, true, 0},
        {three, false, -1},
        {three, true, 1},
        {four, true, -1},
        {number3Text, true, 2},
        {nullptr, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(array->indexOfObject(c.object, c.byValue), c.index);
        EXPECT_EQ(array->containsObject(c.object, c.byValue), c.index >= 0);
    }
    // The null argument is skipped and does not end the list, so both real objects are stored.
    QVArray* wanted = QVArray::NewArrayWithObjects(sameText, nullptr, three);
    EXPECT_EQ(wanted->count(), 2);
    EXPECT_TRUE(array->containsObjects(wanted, true));
    EXPECT_FALSE(array->containsObjects(wanted, false));
    // A null list asks for nothing and therefore counts as contained.
    EXPECT_TRUE(array->containsObjects(nullptr, false));
    // By value, removal takes every equal string and number.
    array->addObject("abc");
    array->removeObject(sameText, true, false);
    array->removeObject(three, true, false);
    EXPECT_EQ(array->count(), 1);
    EXPECT_STREQ(text(array->objectAtIndex(0)), "3");
    // The creation reference and the one held by wanted; removing equal strings from the array
    // does not touch the object used for the search.
    EXPECT_EQ(sameText->retainCount(), 2);
    wanted->release();
    EXPECT_EQ(sameText->retainCount(), 1);
    for (QVObject* o : {static_cast<QVObject*>(sameText), static_cast<QVObject*>(number3Text),
                        static_cast<QVObject*>(three), static_cast<QVObject*>(four)}) {
        o->release();
    }
    array->release();
}

TEST_F(QVArrayTest, NestedAccess)
{
    QVArray* inner = probes(2);
    QVArray* outer = QVArray::NewArrayWithObjects(inner, new Probe(5));
    // The probe was created inside the argument list, so its creation reference has to be released
    // through the array.
    outer->objectAtIndex(1)->release();
    // The first index selects the nested array and the second an element in it. Null comes back if
    // either index is outside or, as with the probe at index 1, the outer element is not an array.
    EXPECT_EQ(outer->objectAtIndex(0, 1), inner->objectAtIndex(1));
    EXPECT_EQ(outer->objectAtIndex(0, 2), nullptr);
    EXPECT_EQ(outer->objectAtIndex(1, 0), nullptr);
    EXPECT_EQ(outer->objectAtIndex(2, 0), nullptr);
    EXPECT_EQ(outer->objectAtIndex(-1), nullptr);
    inner->release();
    outer->release();
    EXPECT_EQ(gDestroyed, 3);
}

// A probe of a derived class, to see that the typed read accepts subclasses.
class DerivedProbe : public Probe {
public:
    explicit DerivedProbe(int id) : Probe(id) { }
};

TEST_F(QVArrayTest, TypedReadAnswersOnlyElementsOfThatClassInsideTheArray)
{
    QVArray* array = new QVArray();
    Probe* probe = new Probe(1);
    DerivedProbe* derived = new DerivedProbe(2);
    QVString* string = new QVString("s");
    for (QVObject* element : std::vector<QVObject*>{probe, derived, string}) {
        array->addObject(element);
        element->release();
    }
    // Reading through a const pointer shows that the typed read needs no mutable array.
    const QVArray* view = array;
    EXPECT_EQ(view->objectAtIndexAs<Probe>(0), probe);
    EXPECT_EQ(view->objectAtIndexAs<Probe>(1), derived);
    EXPECT_EQ(view->objectAtIndexAs<DerivedProbe>(1), derived);
    EXPECT_EQ(view->objectAtIndexAs<DerivedProbe>(0), nullptr);
    EXPECT_EQ(view->objectAtIndexAs<Probe>(2), nullptr);
    EXPECT_EQ(view->objectAtIndexAs<QVString>(2), string);
    EXPECT_EQ(view->objectAtIndexAs<QVObject>(2), string);
    // Index 3 is the first one past the end. The extreme values must be rejected by the range
    // check before any address is computed from them.
    for (int64_t outside : {int64_t(-1), int64_t(3), INT64_MAX, INT64_MIN}) {
        EXPECT_EQ(view->objectAtIndexAs<QVObject>(outside), nullptr) << outside;
    }
    array->release();
    // Just the two probes count; the string does not touch the counter.
    EXPECT_EQ(gDestroyed, 2);
}

namespace {

// Sorting passes the addresses of the slots, so each argument is a pointer to a QVNumber pointer
// and needs one dereference first. The largest-first order comes from compareWithNumber itself.
int descendingNumbers(const void* a, const void* b)
{
    QVNumber* x = *static_cast<QVNumber* const*>(a);
    QVNumber* y = *static_cast<QVNumber* const*>(b);
    return x->compareWithNumber(y);
}

} // namespace

TEST_F(QVArrayTest, SortAndReverse)
{
    QVArray* array = new QVArray();
    const double input[] = {2, -1, 7.5, 3, 3, 0};
    for (double v : input) {
        array->addObject(v);
    }
    array->sortUsingComparator(descendingNumbers);
    std::vector<double> sorted;
    for (long i = 0; i < array->count(); ++i) {
        sorted.push_back(static_cast<QVNumber*>(array->objectAtIndex(i))->value);
    }
    EXPECT_EQ(sorted, (std::vector<double>{7.5, 3, 3, 2, 0, -1}));
    array->reverseOrder();
    EXPECT_EQ(static_cast<QVNumber*>(array->firstObject())->value, -1);
    EXPECT_EQ(static_cast<QVNumber*>(array->lastObject())->value, 7.5);
    // A null comparator must be tolerated; the test needs no more than a normal return.
    array->sortUsingComparator(nullptr);
    array->release();
}

TEST_F(QVArrayTest, SubscriptOutsideLogsTheMessage)
{
    QVArray* array = probes(2);
    EXPECT_EQ((*array)[1]->tag, 1);
    LogCapture capture;
    // The operator returns a reference to a slot even for an index outside the array, where the
    // slot reads as null. Each such access logs one message, so two accesses give two lines.
    QVObject*& slot = (*array)[2];
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ((*array)[-1], nullptr);
    EXPECT_EQ(capture.finish(), "QVArray: Outof range\nQVArray: Outof range\n");
    array->release();
}

// Zero and negative requests fall back to 8, while positive ones are taken exactly. With 3, the
// fourth add forces growth, so the copy must take over the grown capacity and not the requested
// one.
TEST_F(QVArrayTest, ConstructionCapacities)
{
    struct Case {
        long requested;
        int64_t capacity;
    } cases[] = {{0, 8}, {-3, 8}, {3, 3}, {100, 100}};
    for (const Case& c : cases) {
        QVArray* array = new QVArray(c.requested);
        EXPECT_EQ(array->capacity(), c.capacity);
        for (int i = 0; i < 4; ++i) {
            array->addObject(i);
        }
        QVArray* shallow = new QVArray(array);
        EXPECT_EQ(shallow->capacity(), array->capacity());
        EXPECT_EQ(shallow->count(), 4);
        shallow->release();
        array->release();
    }
    QVArray* none = new QVArray(static_cast<const QVArray*>(nullptr));
    EXPECT_EQ(none->capacity(), 8);
    EXPECT_EQ(none->growStep(), 0);
    none->release();
}

// The class check does not accept the base class here, whereas objectAtIndexAs<QVObject> does
// accept a QVString.
TEST_F(QVArrayTest, IsNotKindOfPlainObject)
{
    QVArray* array = new QVArray();
    EXPECT_FALSE(array->isKindOfClass(typeid(QVObject)));
    array->release();
}

TEST(QVSortComparators, OrderTheirItems)
{
    int ints[] = {5, INT_MIN, 0, INT_MAX, -3, INT_MIN};
    std::qsort(ints, 6, sizeof(int), QVSortComparator_int);
    EXPECT_EQ(std::vector<int>(ints, ints + 6),
              (std::vector<int>{INT_MIN, INT_MIN, -3, 0, 5, INT_MAX}));
    int a = INT_MAX, b = -1;
    // INT_MAX - (-1) overflows an int, so the order cannot come from a plain subtraction.
    EXPECT_GT(QVSortComparator_int(&a, &b), 0);

    double x = 1.5, y = 1.5, z = 2.0;
    // Equal doubles answer -1 and never 0, so this comparator cannot be used to test for equality.
    EXPECT_EQ(QVSortComparator_double(&x, &y), -1);
    EXPECT_EQ(QVSortComparator_double(&z, &x), 1);
    EXPECT_EQ(QVSortComparator_double(&x, &z), -1);

    char c1 = 'a', c2 = static_cast<char>(-1);
    // The char comparator returns the difference and not just a sign: 'a' - (-1) is 'a' + 1.
    EXPECT_EQ(QVSortComparator_char(&c1, &c2), 'a' + 1);

    char words[3][8] = {"pear", "apple", "fig"};
    // The words lie in the array itself, 8 bytes apart, so the comparator receives the characters
    // directly and not a pointer to a pointer.
    std::qsort(words, 3, sizeof words[0], QVSortComparator_string);
    EXPECT_STREQ(words[0], "apple");
    EXPECT_STREQ(words[2], "pear");

    QVNumber five(5), two(2);
    // Takes the objects themselves, unlike descendingNumbers, which gets slots. The larger number
    // sorts first, so 5 against 2 gives -1.
    EXPECT_EQ(QVSortComparator_QVNumber(&five, &two), -1);
    QVString ab(-1L, "ab"), abc(-1L, "abc");
    // Strings sort in ascending order, and a prefix comes before the longer text.
    EXPECT_LT(QVSortComparator_QVString(&ab, &abc), 0);
    EXPECT_GT(QVSortComparator_QVString(&abc, &ab), 0);
}
