/*
 * Keeps an ordered, growable array of object pointers in which each filled slot stands for one
 * reference. Adding retains the object, or takes over a freshly created one; removing closes the
 * slot before the release, so count_ and items_ agree when an element's destructor runs. Room
 * comes from _expand and goes back through _shrink, which move by growStep_ or, without one, by
 * doubling and halving. Lookups hand out borrowed pointers, while copies and subarrays are new
 * arrays that share the same elements.
 */
#include "foundation/containers/QVArray.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVLog.h"
#include "foundation/core/QVMemory.h"
#include "foundation/text/QVString.h"

namespace {

constexpr int64_t kDefaultCapacity = 8;

QVObject** newBuffer(int64_t capacity)
{
    return static_cast<QVObject**>(qvmallocn(capacity, static_cast<int>(sizeof(QVObject*))));
}

bool isExactly(QVObject* object, const std::type_info& type)
{
    return object && object->isKindOfClass(type);
}

} // namespace

QVArray::QVArray() : capacity_(kDefaultCapacity), items_(newBuffer(kDefaultCapacity))
{ }

// newBuffer reads capacity_, so the class must declare capacity_ before items_. A capacity of 0 or
// less becomes 8.
QVArray::QVArray(long capacity)
    : capacity_(capacity > 0 ? capacity : kDefaultCapacity), items_(newBuffer(capacity_))
{ }

// Takes over the source's capacity as well, unlike copy(), which starts at 8 slots and grows. A
// null source gives an empty array.
QVArray::QVArray(const QVArray* other)
{
    if (!other || other->capacity_ <= 0) {
        capacity_ = kDefaultCapacity;
        items_ = newBuffer(capacity_);
        return;
    }
    capacity_ = other->capacity_;
    items_ = newBuffer(capacity_);
    for (int64_t i = 0; i < other->count_; ++i) {
        items_[i] = other->items_[i]->retain();
    }
    count_ = other->count_;
}

QVArray::~QVArray()
{
    for (int64_t i = 0; i < count_; ++i) {
        if (!IsDestroy(items_[i])) {
            items_[i]->release(true);
        }
    }
    qvfree(items_);
    std::free(description_);
}

QVArray* QVArray::NewArrayWithObjects(QVObject* a, QVObject* b, QVObject* c)
{
    QVArray* array = new QVArray();
    array->addObject(a);
    array->addObject(b);
    array->addObject(c);
    return array;
}

QVArray* QVArray::copy()
{
    QVArray* array = new QVArray();
    array->addObjectsFromArray(this);
    return array;
}

QVArray* QVArray::retain()
{
    QVObject::retain();
    return this;
}

const char* QVArray::idClassName()
{
    return typeid(QVArray*).name();
}

const char* QVArray::className()
{
    return "QVArray";
}

const char* QVArray::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    char* indent = _newTabSpace(level);
    char* inner = _newTabSpace(level + 1);
    const char* ind = indent ? indent : "";
    const char* ind1 = inner ? inner : "";
    char head[256];
    std::snprintf(head, sizeof head, "<%s 0x%p> = %d,\n", idClassName(), static_cast<void*>(this),
                  static_cast<int>(count_));
    std::string text = std::string(ind) + head + ind1 + "(\n";
    for (int64_t i = 0; i < count_; ++i) {
        if (i > 0) {
            text += ",\n";
        }
        text += "    ";
        const char* element =
            IsDestroy(items_[i]) ? "(Error::IsDestroy)" : items_[i]->descriptionN(level + 1);
        // Copied at once: if the same object sits in the array twice, its next descriptionN may
        // free the text returned here.
        text += element ? element : "";
    }
    text += "\n";
    text += ind1;
    text += ")";
    std::free(indent);
    std::free(inner);
    std::free(description_);
    // The array owns the result, which lasts until the next call or the array's end. It is null
    // when this allocation fails.
    description_ = static_cast<char*>(std::malloc(text.size() + 1));
    if (description_) {
        std::memcpy(description_, text.c_str(), text.size() + 1);
    }
    return description_;
}

void QVArray::_expand()
{
    // Without a step, 8 slots become 16, then 32; with a growStep_ of 5, 8 become 13. The fallback
    // adds 8 when doubling gains nothing, as from capacity 0.
    int64_t grown = growStep_ > 0 ? capacity_ + growStep_ : capacity_ * 2;
    if (grown <= capacity_) {
        grown = capacity_ + kDefaultCapacity;
    }
    items_ =
        static_cast<QVObject**>(qvreallocn(items_, grown, static_cast<int>(sizeof(QVObject*))));
    capacity_ = grown;
}

int64_t QVArray::shrinkStep() const
{
    return growStep_ > 0 ? growStep_ : capacity_ / 2;
}

void QVArray::_shrink()
{
    // Without a growStep_ half is given up: 32 slots holding 16 elements become 16. At capacity 1
    // the half is 0 and nothing changes.
    const int64_t shrunk = capacity_ - shrinkStep();
    // Never below one slot, nor below the elements held.
    if (shrunk < 1 || shrunk < count_ || shrunk == capacity_) {
        return;
    }
    items_ =
        static_cast<QVObject**>(qvreallocn(items_, shrunk, static_cast<int>(sizeof(QVObject*))));
    capacity_ = shrunk;
}

void QVArray::reserveFor(int64_t total)
{
    while (capacity_ < total) {
        _expand();
    }
}

void QVArray::append(QVObject* object)
{
    if (count_ >= capacity_) {
        _expand();
    }
    // Takes over the caller's reference without retaining, so a borrowed object must be retained
    // first, while a new one can be passed directly.
    items_[count_++] = object;
}

void QVArray::addObject(QVObject* object)
{
    if (!object) {
        return;
    }
    append(object->retain());
}

void QVArray::addObject(const char* text)
{
    addObject(text, -1);
}

void QVArray::addObject(const char* text, long n)
{
    // Empty text adds no element, so callers cannot count on one per call. For the text "abc", n =
    // 2 adds "ab" and n = 0 adds an empty string.
    if (!text || !*text) {
        return;
    }
    append(new QVString(n, text));
}

void QVArray::addObject(int v)
{
    append(new QVNumber(v));
}

void QVArray::addObject(long v)
{
    append(new QVNumber(v));
}

void QVArray::addObject(bool v)
{
    append(new QVNumber(v));
}

void QVArray::addObject(float v)
{
    append(new QVNumber(v));
}

void QVArray::addObject(double v)
{
    append(new QVNumber(v));
}

void QVArray::addObjectsFromArray(QVArray* other)
{
    if (!other || other->count_ == 0) {
        return;
    }
    // Fixed before the loop, because adding an array to itself raises other->count_ at each step
    // and the loop would not end. So [a, b] becomes [a, b, a, b].
    const int64_t n = other->count_;
    reserveFor(count_ + n);
    // Indexes, not pointers: when other is this array the buffer is the one being filled.
    for (int64_t i = 0; i < n; ++i) {
        items_[count_++] = other->items_[i]->retain();
    }
}

void QVArray::addUniqueObjectsFromArray(QVArray* other)
{
    if (!other || other->count_ == 0) {
        return;
    }
    const int64_t n = other->count_;
    reserveFor(count_ + n);
    for (int64_t i = 0; i < n; ++i) {
        QVObject* object = other->items_[i];
        // Compares identity and also sees elements this loop has added: [a] with [b, b] gives [a,
        // b], yet two distinct strings with equal text are both kept.
        if (indexOfObject(object, false) < 0) {
            items_[count_++] = object->retain();
        }
    }
}

void QVArray::insertObjectAtIndex(long index, QVObject* object)
{
    if (!object) {
        return;
    }
    // Positions outside the array are clamped: with 3 elements, -1 inserts at the front and 9 at
    // the end.
    int64_t at = index < 0 ? 0 : (index > count_ ? count_ : index);
    if (count_ >= capacity_) {
        _expand();
    }
    std::memmove(items_ + at + 1, items_ + at,
                 static_cast<size_t>(count_ - at) * sizeof(QVObject*));
    items_[at] = object->retain();
    ++count_;
}

QVObject* QVArray::objectAtIndex(long index)
{
    if (index < 0 || index >= count_) {
        return nullptr;
    }
    // Borrowed: a caller that needs the object for longer than the array holds it must retain it.
    return items_[index];
}

QVObject* QVArray::objectAtIndex(long i, long j)
{
    QVObject* inner = objectAtIndex(i);
    if (!isExactly(inner, typeid(QVArray))) {
        return nullptr;
    }
    return static_cast<QVArray*>(inner)->objectAtIndex(j);
}

QVObject* QVArray::firstObject()
{
    return count_ > 0 ? items_[0] : nullptr;
}

QVObject* QVArray::lastObject()
{
    return count_ > 0 ? items_[count_ - 1] : nullptr;
}

QVArray* QVArray::subarrayWithRange(_QVRange range)
{
    QVArray* array = new QVArray();
    // With 4 elements, location -2 and length 5 become first 0 and length 3, which gives the first
    // three elements.
    int64_t first = range.location;
    int64_t length = range.length;
    if (first < 0 && length > 0) {
        // The indexes below 0 do not exist; location and length have opposite signs here, so
        // the sum cannot overflow.
        length += first;
        first = 0;
    }
    if (length > 0 && first < count_) {
        // Compared by subtraction, since first + length could overflow for a huge length; such a
        // length simply runs to the end.
        const int64_t end = length >= count_ - first ? count_ : first + length;
        for (int64_t i = first; i < end; ++i) {
            array->addObject(items_[i]);
        }
    }
    array->autorelease();
    return array;
}

long QVArray::indexOfObject(QVObject* object, bool byValue)
{
    if (!object) {
        return -1;
    }
    // Identity is tried over the whole array before value. If slots 0 and 1 hold different strings
    // with equal text, searching for the one in slot 1 gives 1 even with byValue.
    for (int64_t i = 0; i < count_; ++i) {
        if (items_[i] == object) {
            return i;
        }
    }
    if (!byValue) {
        return -1;
    }
    // By value, strings match only strings and numbers only numbers; objects of other classes are
    // found by identity alone.
    if (isExactly(object, typeid(QVString))) {
        QVString* text = static_cast<QVString*>(object);
        for (int64_t i = 0; i < count_; ++i) {
            if (isExactly(items_[i], typeid(QVString)) &&
                text->isEqualToString(static_cast<QVString*>(items_[i]))) {
                return i;
            }
        }
    }
    if (isExactly(object, typeid(QVNumber))) {
        QVNumber* number = static_cast<QVNumber*>(object);
        for (int64_t i = 0; i < count_; ++i) {
            if (isExactly(items_[i], typeid(QVNumber)) &&
                number->isEqualToNumber(static_cast<QVNumber*>(items_[i]))) {
                return i;
            }
        }
    }
    return -1;
}

bool QVArray::containsObject(QVObject* object, bool byValue)
{
    return indexOfObject(object, byValue) >= 0;
}

bool QVArray::containsObjects(QVArray* other, bool byValue)
{
    if (!other) {
        return true;
    }
    for (int64_t i = 0; i < other->count_; ++i) {
        if (!containsObject(other->items_[i], byValue)) {
            return false;
        }
    }
    return true;
}

bool QVArray::removeObject(QVObject* object, bool byValue, bool shrink)
{
    if (!object) {
        return false;
    }
    // The array may hold the last reference; the object is searched for again after each
    // removal, so it must outlive the loop.
    object->retain();
    for (long index = indexOfObject(object, byValue); index >= 0;
         index = indexOfObject(object, byValue)) {
        removeObjectAtIndex(index, shrink);
    }
    object->release(true);
    return false;
}

bool QVArray::removeObjectAtIndex(long index, bool shrink)
{
    if (count_ == 0 || index < 0 || index >= count_) {
        return false;
    }
    QVObject* object = items_[index];
    std::memmove(items_ + index, items_ + index + 1,
                 static_cast<size_t>(count_ - index - 1) * sizeof(QVObject*));
    --count_;
    // Released after the slot is closed, so a destructor that looks at the array sees it whole.
    if (!IsDestroy(object)) {
        object->release(true);
    }
    // With 16 slots and no growStep_, dropping from 9 to 8 elements leaves 8 free and halves the
    // buffer.
    if (shrink && capacity_ - count_ >= shrinkStep()) {
        _shrink();
    }
    return true;
}

bool QVArray::removeLastObject()
{
    removeObjectAtIndex(count_ - 1, true);
    return true;
}

bool QVArray::removeObjectsInArray(QVArray* other)
{
    if (count_ == 0 || !other || other->count_ == 0) {
        return false;
    }
    bool removed = false;
    // Runs backwards so that a removal shifts only elements already examined. A release may run a
    // destructor that removes more from this array, hence the check against count_.
    for (int64_t i = count_ - 1; i >= 0; --i) {
        if (i >= count_) {
            continue;
        }
        if (other->indexOfObject(items_[i], false) >= 0) {
            removeObjectAtIndex(i, false);
            removed = true;
        }
    }
    // Shrinking waits for the end of the loop and gives back one step at most: 32 slots left with
    // 2 elements become 16.
    if (removed && capacity_ - count_ >= shrinkStep()) {
        _shrink();
    }
    return removed;
}

bool QVArray::removeAllObjects()
{
    if (count_ == 0) {
        return false;
    }
    // The array is empty and has a fresh buffer before the first release, so a destructor that
    // reads it or adds to it does not meet the old slots.
    QVObject** old = items_;
    const int64_t n = count_;
    items_ = newBuffer(kDefaultCapacity);
    capacity_ = kDefaultCapacity;
    count_ = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (!IsDestroy(old[i])) {
            old[i]->release(true);
        }
    }
    qvfree(old);
    return true;
}

void QVArray::sortUsingComparator(Comparator cmp)
{
    if (!cmp || count_ < 2) {
        return;
    }
    // qsort passes cmp the addresses of two slots, and elements that compare equal may end up in
    // any order. Only pointers move, so reference counts stay as they are.
    std::qsort(items_, static_cast<size_t>(count_), sizeof(QVObject*), cmp);
}

void QVArray::reverseOrder()
{
    for (int64_t i = 0, j = count_ - 1; i < j; ++i, --j) {
        QVObject* t = items_[i];
        items_[i] = items_[j];
        items_[j] = t;
    }
}

QVObject*& QVArray::operator[](long i) const
{
    if (i < 0 || i >= count_) {
        QV_LOG("QVArray: Outof range\n");
        // One spare slot per thread, set to null each time so that a value written to it is not
        // read back by a later out-of-range access.
        static thread_local QVObject* scratch;
        scratch = nullptr;
        return scratch;
    }
    // The reference allows a slot to be overwritten with no retain or release, so the writer must
    // keep the counts balanced.
    return items_[i];
}

int QVSortComparator_int(const void* a, const void* b)
{
    const int x = *static_cast<const int32_t*>(a);
    const int y = *static_cast<const int32_t*>(b);
    // Subtraction could overflow for values far apart, such as 2000000000 and -2000000000; the two
    // comparisons give 1, 0 or -1.
    return (x > y) - (x < y);
}

int QVSortComparator_double(const void* a, const void* b)
{
    return *static_cast<const double*>(a) > *static_cast<const double*>(b) ? 1 : -1;
}

int QVSortComparator_char(const void* a, const void* b)
{
    // Bytes count as signed, so 0xE9 is -23 and sorts before 'A', which is 65.
    return static_cast<int>(*static_cast<const signed char*>(a)) -
           static_cast<int>(*static_cast<const signed char*>(b));
}

int QVSortComparator_string(const void* a, const void* b)
{
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

int QVSortComparator_QVNumber(const void* a, const void* b)
{
    return static_cast<QVNumber*>(const_cast<void*>(a))
        ->compareWithNumber(static_cast<QVNumber*>(const_cast<void*>(b)));
}

int QVSortComparator_QVString(const void* a, const void* b)
{
    return static_cast<QVString*>(const_cast<void*>(a))
        ->compareString(static_cast<QVString*>(const_cast<void*>(b)));
}
