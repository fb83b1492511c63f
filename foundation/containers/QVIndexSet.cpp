#include "foundation/containers/QVIndexSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

QVIndexSet::QVIndexSet() = default;

QVIndexSet::QVIndexSet(const QVIndexSet* other)
{
    if (other && other != this) {
        indexes_ = other->indexes_;
    }
}

QVIndexSet::QVIndexSet(const QVIndexSet& other) : QVObject(), indexes_(other.indexes_)
{ }

QVIndexSet& QVIndexSet::operator=(const QVIndexSet& other)
{
    if (&other != this) {
        indexes_ = other.indexes_;
    }
    return *this;
}

QVIndexSet::~QVIndexSet()
{
    std::free(description_);
}

QVIndexSet* QVIndexSet::indexSetWithIndex(unsigned index)
{
    QVIndexSet* set = new QVIndexSet();
    set->addIndex(index);
    return set;
}

QVIndexSet* QVIndexSet::retain()
{
    QVObject::retain();
    return this;
}

const char* QVIndexSet::idClassName()
{
    return typeid(QVIndexSet*).name();
}

const char* QVIndexSet::className()
{
    return "QVIndexSet";
}

const char* QVIndexSet::descriptionN(int level)
{
    std::free(description_);
    description_ = nullptr;
    char* indent = _newTabSpace(level);
    const size_t indentLength = indent ? std::strlen(indent) : 0;
    // Each " %u" or ", %u" needs at most 12 bytes; the head and tail fit in 256 with the
    // indentation added on top.
    const size_t size = indexes_.size() * 32 + 256 + indentLength;
    description_ = static_cast<char*>(std::malloc(size));
    if (!description_) {
        std::free(indent);
        return nullptr;
    }
    int written = std::snprintf(description_, size, "%s<%s 0x%p> count=%zu {", indent ? indent : "",
                                idClassName(), static_cast<const void*>(this), indexes_.size());
    std::free(indent);
    size_t used = written > 0 ? static_cast<size_t>(written) : 0;
    bool first = true;
    for (unsigned index : indexes_) {
        if (used >= size) {
            break;
        }
        written = std::snprintf(description_ + used, size - used, first ? " %u" : ", %u", index);
        used += written > 0 ? static_cast<size_t>(written) : 0;
        first = false;
    }
    if (used < size) {
        std::snprintf(description_ + used, size - used, " }\n");
    }
    return description_;
}

void QVIndexSet::addIndex(unsigned index)
{
    indexes_.insert(index);
}

void QVIndexSet::addIndexesInRange(unsigned first, unsigned last)
{
    if (last < first) {
        return;
    }
    // Counting up to last inclusive; the test before the increment keeps a range that ends at
    // the largest index from wrapping around.
    for (unsigned index = first;; ++index) {
        indexes_.insert(indexes_.end(), index);
        if (index == last) {
            break;
        }
    }
}

void QVIndexSet::removeIndex(unsigned index)
{
    indexes_.erase(index);
}

void QVIndexSet::removeAllIndexes()
{
    indexes_.clear();
}

void QVIndexSet::clear()
{
    indexes_.clear();
}

bool QVIndexSet::containsIndex(unsigned index) const
{
    return indexes_.count(index) != 0;
}

uint64_t QVIndexSet::count() const
{
    return indexes_.size();
}

unsigned QVIndexSet::firstIndex() const
{
    return indexes_.empty() ? 0 : *indexes_.begin();
}

unsigned QVIndexSet::lastIndex() const
{
    return indexes_.empty() ? 0 : *indexes_.rbegin();
}

void QVIndexSet::enumerateIndexes(void (*fn)(unsigned)) const
{
    if (!fn) {
        return;
    }
    for (unsigned index : indexes_) {
        fn(index);
    }
}

bool QVIndexSet::isEqual(const QVIndexSet& other)
{
    return indexes_ == other.indexes_;
}

bool QVIndexSet::isEqual(const QVIndexSet* other)
{
    return other && indexes_ == other->indexes_;
}
