#pragma once
// A chained hash table keyed by GString, mapping to a pointer or an int. The table never frees
// values; it deletes its keys only when built with deleteKeys set. Iteration order is the bucket
// order and, within a bucket, newest entry first.

class GString;
struct GHashBucket;
struct GHashIter;

class GHash {
public:
    GHash(int deleteKeysA = 0);
    ~GHash();

    GHash(const GHash&) = delete;
    GHash& operator=(const GHash&) = delete;

    // Adds an entry even when an equal key is present; the table takes the key when it deletes keys.
    void add(GString* key, void* val);
    void add(GString* key, int val);
    // Replaces the value of an equal key (deleting the passed key when the table deletes keys),
    // otherwise adds.
    void replace(GString* key, void* val);
    void replace(GString* key, int val);
    // The value of the first equal entry of the key's chain; null / 0 when absent. Not owned.
    void* lookup(GString* key);
    int lookupInt(GString* key);
    void* lookup(const char* key);
    int lookupInt(const char* key);
    // Unlinks the first equal entry and answers its value (ownership goes back to the caller).
    void* remove(GString* key);
    int removeInt(GString* key);
    void* remove(const char* key);
    int removeInt(const char* key);

    int getLength() { return len; }
    int getBucketCount() { return size; }

    // *iter becomes a new iterator, owned by the table's getNext / killIter.
    void startIter(GHashIter** iter);
    // Next entry; at the end deletes the iterator, sets *iter to null and answers false.
    // The key stays owned by the table.
    bool getNext(GHashIter** iter, GString** key, void** val);
    bool getNext(GHashIter** iter, GString** key, int* val);
    void killIter(GHashIter** iter);

    int hash(GString* key);
    int hash(const char* key);

private:
    void expand();
    GHashBucket* find(GString* key, int* h);
    GHashBucket* find(const char* key, int* h);
    GHashBucket* addBucket(GString* key);

    bool deleteKeys;
    int size;
    int len;
    GHashBucket** tab;
};
