#include "foundation/containers/QVDictionary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/core/QVMemory.h"
#include "foundation/text/QVString.h"

namespace {

// A key made from a character string, taken byte for byte (never as a format).
QVString* newKey(const char* text)
{
    return new QVString(-1L, text);
}

bool keysMatch(QVString* a, QVString* b)
{
    return a == b || a->compareString(b) == 0;
}

int compareEntries(const void* a, const void* b)
{
    const QVDictionaryEntry* x = static_cast<const QVDictionaryEntry*>(a);
    const QVDictionaryEntry* y = static_cast<const QVDictionaryEntry*>(b);
    const int c = x->key->compareString(y->key);
    return (c > 0) - (c < 0);
}

} // namespace

QVDictionary::QVDictionary() = default;

QVDictionary::QVDictionary(QVDictionary* other)
{
    if (!other || other->count_ == 0 || !other->entries_) {
        if (other) {
            sorted_ = other->sorted_;
        }
        return;
    }
    capacity_ = other->count_;
    entries_ = static_cast<QVDictionaryEntry*>(
        qvmallocn(capacity_, static_cast<int>(sizeof(QVDictionaryEntry))));
    for (int32_t i = 0; i < other->count_; ++i) {
        entries_[i].key = other->entries_[i].key;
        entries_[i].key->retain();
        entries_[i].value = other->entries_[i].value->retain();
    }
    count_ = other->count_;
    sorted_ = other->sorted_;
}

QVDictionary::~QVDictionary()
{
    for (int32_t i = 0; i < count_; ++i) {
        QVReleaseAndClear(entries_[i].key);
        QVReleaseAndClear(entries_[i].value);
    }
    qvfree(entries_);
    std::free(description_);
}

QVDictionary* QVDictionary::copy()
{
    return new QVDictionary(this);
}

QVDictionary* QVDictionary::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDictionary::idClassName()
{
    return typeid(QVDictionary*).name();
}

const char* QVDictionary::className()
{
    return "QVDictionary";
}

const char* QVDictionary::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    char* indent = _newTabSpace(level);
    char* inner = _newTabSpace(level + 1);
    const char* ind = indent ? indent : "";
    const char* ind1 = inner ? inner : "";
    char head[256];
    std::snprintf(head, sizeof head, "<%s 0x%p>\n", idClassName(), static_cast<void*>(this));
    std::string text = std::string(ind) + head + ind1 + "{\n";
    for (int32_t i = 0; i < count_; ++i) {
        const char* keyText =
            entries_[i].key ? static_cast<const char*>(*entries_[i].key) : nullptr;
        const char* valueText =
            entries_[i].value ? entries_[i].value->descriptionN(level + 1) : nullptr;
        text += ind;
        text += "    ";
        text += keyText ? keyText : "";
        text += " = ";
        text += valueText ? valueText : "";
        text += ";\n";
    }
    text += "\n";
    text += ind1;
    text += "}";
    std::free(indent);
    std::free(inner);
    std::free(description_);
    description_ = static_cast<char*>(std::malloc(text.size() + 1));
    if (description_) {
        std::memcpy(description_, text.c_str(), text.size() + 1);
    }
    return description_;
}

void QVDictionary::setObjectForKey(QVObject* object, QVString* key)
{
    if (!key) {
        return;
    }
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    QVDictionaryEntry* entry = _findEntry(key);
    if (entry) {
        QVString* oldKey = entry->key;
        QVObject* oldValue = entry->value;
        key->retain();
        entry->key = key;
        entry->value = object->retain();
        oldKey->release(true);
        oldValue->release(true);
        return;
    }
    _add(key, object);
}

void QVDictionary::setObjectForKey(QVObject* object, const char* key)
{
    if (!key) {
        return;
    }
    QVString* k = newKey(key);
    setObjectForKey(object, k);
    k->release(true);
}

void QVDictionary::setObjectForKey(const char* value, const char* key)
{
    if (!key) {
        return;
    }
    QVString* v = new QVString(-1L, value ? value : "");
    setObjectForKey(v, key);
    v->release(true);
}

QVObject* QVDictionary::objectForKey(QVString* key)
{
    QVDictionaryEntry* entry = _findEntry(key);
    return entry ? entry->value : nullptr;
}

QVObject* QVDictionary::objectForKey(const char* key)
{
    if (!key) {
        return nullptr;
    }
    QVString* k = newKey(key);
    QVObject* value = objectForKey(k);
    k->release(true);
    return value;
}

bool QVDictionary::hasKey(QVString* key)
{
    return _findEntry(key) != nullptr;
}

bool QVDictionary::hasKey(const char* key)
{
    if (!key) {
        return false;
    }
    QVString* k = newKey(key);
    const bool found = hasKey(k);
    k->release(true);
    return found;
}

QVString* QVDictionary::key(int i)
{
    if (!entries_ || i < 0 || i >= count_) {
        return nullptr;
    }
    return entries_[i].key;
}

QVObject* QVDictionary::value(int i)
{
    if (!entries_ || i < 0 || i >= count_) {
        return nullptr;
    }
    return entries_[i].value;
}

QVArray* QVDictionary::allKeys()
{
    QVArray* array = new QVArray(static_cast<long>(count_));
    for (int32_t i = 0; i < count_; ++i) {
        array->addObject(entries_[i].key);
    }
    array->autorelease();
    return array;
}

QVArray* QVDictionary::allValues()
{
    QVArray* array = new QVArray(static_cast<long>(count_));
    for (int32_t i = 0; i < count_; ++i) {
        array->addObject(entries_[i].value);
    }
    array->autorelease();
    return array;
}

void QVDictionary::add(const char* key, QVObject* value)
{
    if (!key || !value) {
        return;
    }
    QVString* k = newKey(key);
    _add(k, value);
    k->release(true);
}

void QVDictionary::add(QVString* key, QVObject* value)
{
    if (!key || !value) {
        return;
    }
    _add(key, value);
}

void QVDictionary::_add(QVString* key, QVObject* value)
{
    sorted_ = false;
    if (count_ == capacity_) {
        const int32_t grown = capacity_ == 0 ? 8 : capacity_ * 2;
        entries_ = static_cast<QVDictionaryEntry*>(
            qvreallocn(entries_, grown, static_cast<int>(sizeof(QVDictionaryEntry))));
        capacity_ = grown;
    }
    key->retain();
    entries_[count_].key = key;
    entries_[count_].value = value->retain();
    ++count_;
}

void QVDictionary::removeEntryAt(int32_t index)
{
    QVString* oldKey = entries_[index].key;
    QVObject* oldValue = entries_[index].value;
    --count_;
    if (sorted_) {
        std::memmove(entries_ + index, entries_ + index + 1,
                     static_cast<size_t>(count_ - index) * sizeof(QVDictionaryEntry));
    } else if (index != count_) {
        entries_[index] = entries_[count_];
    }
    // Released once the entry list is consistent again, in case a destructor reads it.
    oldKey->release(true);
    oldValue->release(true);
}

void QVDictionary::removeObjectForKey(QVString* key)
{
    if (!entries_ || !key) {
        return;
    }
    if (sorted_) {
        const int index = _BinarySearch(key, entries_, count_);
        if (index >= 0) {
            removeEntryAt(index);
        }
        return;
    }
    for (int32_t i = 0; i < count_; ++i) {
        if (keysMatch(entries_[i].key, key)) {
            removeEntryAt(i);
            return;
        }
    }
}

void QVDictionary::removeObjectForKey(const char* key)
{
    if (!key) {
        return;
    }
    QVString* k = newKey(key);
    removeObjectForKey(k);
    k->release(true);
}

void QVDictionary::enumerateKeysAndObjectsUsingBlock(Block fn)
{
    if (!fn) {
        return;
    }
    bool stop = false;
    for (int32_t i = 0; i < count_ && !stop; ++i) {
        QVDictionaryEntry entry = entries_[i];
        if (entry.key && entry.value) {
            fn(entry.key, entry.value, &stop);
        }
    }
}

void QVDictionary::enumerateWithFunction(const BlockFunction& fn)
{
    if (!fn) {
        return;
    }
    bool stop = false;
    for (int32_t i = 0; i < count_ && !stop; ++i) {
        QVDictionaryEntry entry = entries_[i];
        if (entry.key && entry.value) {
            fn(entry.key, entry.value, &stop);
        }
    }
}

QVDictionaryEntry* QVDictionary::_findEntry(QVString* key)
{
    if (!key || !entries_) {
        return nullptr;
    }
    for (int32_t i = count_ - 1; i >= 0; --i) {
        if (keysMatch(entries_[i].key, key)) {
            return &entries_[i];
        }
    }
    return nullptr;
}

void QVDictionary::_sort()
{
    if (sorted_ || count_ < 32) {
        return;
    }
    std::qsort(entries_, static_cast<size_t>(count_), sizeof(QVDictionaryEntry), compareEntries);
    sorted_ = true;
}

int QVDictionary::_BinarySearch(QVString* key, QVDictionaryEntry* entries, int count)
{
    if (!key || !entries || count <= 0) {
        return -1;
    }
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = entries[mid].key->compareString(key);
        if (c == 0 || entries[mid].key == key) {
            return mid;
        }
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return -1;
}
