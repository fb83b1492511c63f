#pragma once
// An ordered array of object pointers. The array retains every element it stores and
// releases it when it leaves (removal, replacement, destruction); getters never retain.
#include <cstdint>
#include <vector>

#include "foundation/containers/QVRange.h"
#include "foundation/core/QVObject.h"

class QVArray : public QVObject {
public:
    // A qsort comparator: receives the addresses of two element slots (QVObject**).
    using Comparator = int (*)(const void*, const void*);

    // Empty, capacity 8.
    QVArray();
    // Empty with that capacity (0 or less: 8).
    explicit QVArray(long capacity);
    // Shallow copy: same capacity and elements, each retained. A null source or one without
    // capacity gives the default empty array.
    explicit QVArray(const QVArray* other);
    ~QVArray() override;

    // A new array owned by the caller holding the non-null ones of a, b and c in order,
    // each retained.
    static QVArray* NewArrayWithObjects(QVObject* a, QVObject* b = nullptr, QVObject* c = nullptr);

    // A new array owned by the caller with the same elements, each retained.
    QVArray* copy() override;
    QVArray* retain() override;
    const char* idClassName() override;
    const char* className() override;
    // Debug text while logging is on, else idClassName(); owned by the array and valid until
    // the next call or its destruction.
    const char* descriptionN(int level) override;

    int64_t count() const { return count_; }
    int64_t capacity() const { return capacity_; }
    // Slots added when the buffer is full and removed when it shrinks; 0 means doubling and
    // halving.
    int64_t growStep() const { return growStep_; }

    // Appends and retains; null is ignored.
    void addObject(QVObject* object);
    // A null or empty character string adds nothing; otherwise a new QVString of the text
    // (at most n bytes; n < 0: up to the terminator) is appended, owned only by the array.
    void addObject(const char* text);
    void addObject(const char* text, long n);
    // A new QVNumber of the matching type is appended, owned only by the array.
    void addObject(int v);
    void addObject(long v);
    void addObject(bool v);
    void addObject(float v);
    void addObject(double v);
    // Appends every element of other (the elements it held when the call began, so other may
    // be this array), retained. Null or empty does nothing.
    void addObjectsFromArray(QVArray* other);
    // Appends each element of other that is not yet in this array by identity (elements
    // appended earlier in the same call count), retained.
    void addUniqueObjectsFromArray(QVArray* other);
    // Inserts at index (below 0: first; above count: last), retained; null is ignored.
    void insertObjectAtIndex(long index, QVObject* object);

    // The element (not retained), or null outside 0..count-1.
    QVObject* objectAtIndex(long index);
    // The element at index when it is a T (or a class derived from T); null for an element of
    // another class and for an index outside 0..count-1. Borrowed: not retained, valid while
    // the array holds it.
    template <typename T> T* objectAtIndexAs(int64_t index) const
    {
        if (index < 0 || index >= count_) {
            return nullptr;
        }
        return dynamic_cast<T*>(items_[index]);
    }
    // When the element at i is exactly a QVArray, its element at j (not retained); else null.
    QVObject* objectAtIndex(long i, long j);
    // Null when empty; not retained.
    QVObject* firstObject();
    QVObject* lastObject();
    // An autoreleased new array of the elements at range.location .. location+length-1 that
    // exist (others are skipped), each retained. A length of 0 or less gives an empty array.
    QVArray* subarrayWithRange(_QVRange range);

    // The first index holding object itself; with byValue, failing that, the first exact
    // QVString with the same bytes (when object is a QVString) or the first exact QVNumber of
    // equal value (when object is a QVNumber). -1 when absent or for null.
    long indexOfObject(QVObject* object, bool byValue);
    bool containsObject(QVObject* object, bool byValue);
    // True when every element of other is contained; null or empty other gives true.
    bool containsObjects(QVArray* other, bool byValue);

    // Removes EVERY element that indexOfObject(object, byValue) finds, one after the other,
    // each as removeObjectAtIndex(index, shrink). object stays alive during the call even when
    // the array held its last reference. Always answers false.
    bool removeObject(QVObject* object, bool byValue, bool shrink);
    // Releases the element and closes the gap; with shrink, takes one shrink step when
    // capacity - count is at least the step. False for an index outside the array.
    bool removeObjectAtIndex(long index, bool shrink);
    // Removes the last element with shrinking; answers true, also for an empty array.
    bool removeLastObject();
    // Removes every element that is, by identity, an element of other; one shrink step
    // afterwards when the room allows. True when something was removed.
    bool removeObjectsInArray(QVArray* other);
    // Releases every element and starts a new buffer of capacity 8; false when it was empty.
    bool removeAllObjects();

    // C library qsort over the element slots; fewer than two elements: no change.
    void sortUsingComparator(Comparator cmp);
    void reverseOrder();

    // The slot of element i for i in 0..count-1. Any other index writes "QVArray: Outof range"
    // to the log and answers a scratch slot holding null that no element uses.
    QVObject*& operator[](long i) const;

    // One growth step (growStep slots, or doubling) and one shrink step (growStep slots, or
    // half); the buffer keeps at least one slot.
    void _expand();
    void _shrink();

private:
    int64_t shrinkStep() const;
    void reserveFor(int64_t total);
    void append(QVObject* object);

    int64_t count_ = 0;
    int64_t capacity_ = 0;
    QVObject** items_ = nullptr;
    int64_t growStep_ = 0;
    char* description_ = nullptr;
};

// The elements of array (null: none) that are a T, in order; borrowed, valid while the array
// holds them.
template <typename T> std::vector<T*> QVArrayObjectsAs(const QVArray* array)
{
    std::vector<T*> out;
    for (int64_t i = 0; array != nullptr && i < array->count(); ++i) {
        if (T* object = array->objectAtIndexAs<T>(i)) {
            out.push_back(object);
        }
    }
    return out;
}

// Comparators for the C library qsort; each receives the addresses of the two items.
// Integers: -1, 0 or 1 by their order.
int QVSortComparator_int(const void* a, const void* b);
// 1 when the first double is greater, otherwise -1 (also for equal values).
int QVSortComparator_double(const void* a, const void* b);
// First signed byte minus the second.
int QVSortComparator_char(const void* a, const void* b);
// strcmp of the two NUL-terminated strings stored at the addresses.
int QVSortComparator_string(const void* a, const void* b);
// compareWithNumber of the two numbers; the addresses are the QVNumber objects themselves, so
// these two do not serve sortUsingComparator, whose comparator receives slot addresses.
int QVSortComparator_QVNumber(const void* a, const void* b);
// compareString of the two strings; the addresses are the QVString objects themselves.
int QVSortComparator_QVString(const void* a, const void* b);
