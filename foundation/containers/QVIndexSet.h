#pragma once
// An ordered set of unsigned 32-bit indexes (ascending, each at most once).
#include <cstdint>
#include <set>

#include "foundation/core/QVObject.h"

class QVIndexSet : public QVObject {
public:
    QVIndexSet();
    // The other set's indexes; a null pointer or the set itself gives an empty set.
    explicit QVIndexSet(const QVIndexSet* other);
    QVIndexSet(const QVIndexSet& other);
    // Copies the other set's indexes; assignment to itself changes nothing.
    QVIndexSet& operator=(const QVIndexSet& other);
    ~QVIndexSet() override;

    // A new set holding one index, owned by the caller.
    static QVIndexSet* indexSetWithIndex(unsigned index);

    QVIndexSet* retain() override;
    const char* idClassName() override;
    const char* className() override;
    // "<type 0x...> count=N { a, b, c }" and a newline, built whether logging is on or off.
    // Valid until the next call on this object or its destruction.
    const char* descriptionN(int level) override;

    void addIndex(unsigned index);
    // Every index from first through last inclusive; nothing when last is below first.
    void addIndexesInRange(unsigned first, unsigned last);
    void removeIndex(unsigned index);
    void removeAllIndexes();
    void clear();

    bool containsIndex(unsigned index) const;
    uint64_t count() const;
    // Smallest or largest index; 0 for an empty set.
    unsigned firstIndex() const;
    unsigned lastIndex() const;
    // Calls fn with each index in ascending order; a null fn does nothing.
    void enumerateIndexes(void (*fn)(unsigned)) const;

    // Same indexes. The inherited isEqual(QVObject*) stays identity.
    using QVObject::isEqual;
    bool isEqual(const QVIndexSet& other);
    // Null gives false.
    bool isEqual(const QVIndexSet* other);

private:
    std::set<unsigned> indexes_;
    char* description_ = nullptr;
};
