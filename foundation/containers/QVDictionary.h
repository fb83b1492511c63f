#pragma once
// A string-keyed map kept as an unsorted list of (key, value) entries in insertion order.
// The dictionary retains every key and value it stores and releases them when they leave;
// getters never retain. Lookups search from the newest entry, removal from the oldest, so
// with a key stored twice (through add) lookups find the newer and removal takes the older.
// Character-string keys and values are taken as plain text, never as a format.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "foundation/core/QVObject.h"

class QVString;
class QVArray;

struct QVDictionaryEntry {
    QVString* key;
    QVObject* value;
};

class QVDictionary : public QVObject {
public:
    using Block = void (*)(QVString* key, QVObject* value, bool* stop);
    using BlockFunction = std::function<void(QVString* key, QVObject* value, bool* stop)>;

    QVDictionary();
    // Same entries in the same order, each key and value retained; null gives an empty one.
    explicit QVDictionary(QVDictionary* other);
    ~QVDictionary() override;

    // A new dictionary owned by the caller, built by the copying constructor.
    QVDictionary* copy() override;
    QVDictionary* retain() override;
    const char* idClassName() override;
    const char* className() override;
    // Debug text while logging is on, else idClassName(); owned by the dictionary and valid until
    // the next call or its destruction.
    const char* descriptionN(int level) override;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    bool sorted() const { return sorted_; }

    // Replaces the value (and key object) of the newest matching entry, retaining the new
    // ones before releasing the old ones, or appends a new entry. A null object removes the
    // key. A null key does nothing.
    void setObjectForKey(QVObject* object, QVString* key);
    void setObjectForKey(QVObject* object, const char* key);
    // Both boxed as new QVStrings (a null value as the empty string) owned only by the
    // dictionary.
    void setObjectForKey(const char* value, const char* key);

    // The value of the newest matching entry (not retained), or null.
    QVObject* objectForKey(QVString* key);
    QVObject* objectForKey(const char* key);
    bool hasKey(QVString* key);
    bool hasKey(const char* key);
    // Key or value of entry i (not retained); null outside 0..count-1.
    QVString* key(int i);
    QVObject* value(int i);
    // Autoreleased new arrays of the keys or values in entry order, each retained by the array.
    QVArray* allKeys();
    QVArray* allValues();

    // Appends an entry without looking for the key (it may then occur twice). A null key or
    // value does nothing.
    void add(const char* key, QVObject* value);
    void add(QVString* key, QVObject* value);

    // Removes the oldest matching entry, releasing its key and value. Unsorted: the last
    // entry moves into its place; sorted: the later entries move down, keeping the order.
    void removeObjectForKey(QVString* key);
    void removeObjectForKey(const char* key);

    // Calls fn(key, value, &stop) for each entry in order whose key and value are non-null,
    // until fn sets stop. The count is read again after each call. Null fn does nothing.
    void enumerateKeysAndObjectsUsingBlock(Block fn);
    // The same with any callable of that signature; an empty std::function does nothing.
    template <typename F, typename = std::enable_if_t<!std::is_convertible_v<F, Block>>>
    void enumerateKeysAndObjectsUsingBlock(F&& fn)
    {
        enumerateWithFunction(BlockFunction(std::forward<F>(fn)));
    }

    // The newest matching entry (borrowed, valid until the next change), or null.
    QVDictionaryEntry* _findEntry(QVString* key);
    void _add(QVString* key, QVObject* value);
    // With 32 entries or more and not yet sorted: sorts the entries by key (compareString
    // order) and marks the dictionary sorted. Lookups stay linear.
    void _sort();
    // Index of an entry whose key matches in entries sorted by key, or -1.
    static int _BinarySearch(QVString* key, QVDictionaryEntry* entries, int count);

private:
    void enumerateWithFunction(const BlockFunction& fn);
    void removeEntryAt(int32_t index);

    bool sorted_ = false;
    QVDictionaryEntry* entries_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    char* description_ = nullptr;
};
