#include "pdf/document/base/GHash.h"

#include <climits>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"

union GHashValue {
    void* p;
    int i;
};

struct GHashBucket {
    GString* key;
    GHashValue val;
    GHashBucket* next;
};

struct GHashIter {
    int h;
    GHashBucket* p;
};

GHash::GHash(int deleteKeysA) : deleteKeys(deleteKeysA != 0), size(7), len(0), tab(nullptr)
{
    tab = static_cast<GHashBucket**>(gmallocn(size, sizeof(GHashBucket*)));
    for (int h = 0; h < size; ++h) {
        tab[h] = nullptr;
    }
}

GHash::~GHash()
{
    for (int h = 0; h < size; ++h) {
        while (tab[h]) {
            GHashBucket* p = tab[h];
            tab[h] = p->next;
            if (deleteKeys) {
                delete p->key;
            }
            delete p;
        }
    }
    gfree(tab);
}

GHashBucket* GHash::addBucket(GString* key)
{
    if (len >= size) {
        expand();
    }
    GHashBucket* p = new GHashBucket;
    p->key = key;
    p->val.p = nullptr;
    int h = hash(key);
    p->next = tab[h];
    tab[h] = p;
    ++len;
    return p;
}

void GHash::add(GString* key, void* val)
{
    addBucket(key)->val.p = val;
}

void GHash::add(GString* key, int val)
{
    addBucket(key)->val.i = val;
}

void GHash::replace(GString* key, void* val)
{
    int h;
    if (GHashBucket* p = find(key, &h)) {
        p->val.p = val;
        if (deleteKeys) {
            delete key;
        }
    } else {
        add(key, val);
    }
}

void GHash::replace(GString* key, int val)
{
    int h;
    if (GHashBucket* p = find(key, &h)) {
        p->val.i = val;
        if (deleteKeys) {
            delete key;
        }
    } else {
        add(key, val);
    }
}

void* GHash::lookup(GString* key)
{
    int h;
    GHashBucket* p = find(key, &h);
    return p ? p->val.p : nullptr;
}

int GHash::lookupInt(GString* key)
{
    int h;
    GHashBucket* p = find(key, &h);
    return p ? p->val.i : 0;
}

void* GHash::lookup(const char* key)
{
    int h;
    GHashBucket* p = find(key, &h);
    return p ? p->val.p : nullptr;
}

int GHash::lookupInt(const char* key)
{
    int h;
    GHashBucket* p = find(key, &h);
    return p ? p->val.i : 0;
}

// Unlinks p from chain h and frees it; answers its value.
static GHashValue unlink(GHashBucket** tab, int h, GHashBucket* p, bool deleteKeys)
{
    GHashBucket** q = &tab[h];
    while (*q != p) {
        q = &(*q)->next;
    }
    *q = p->next;
    if (deleteKeys) {
        delete p->key;
    }
    GHashValue v = p->val;
    delete p;
    return v;
}

void* GHash::remove(GString* key)
{
    int h;
    GHashBucket* p = find(key, &h);
    if (!p) {
        return nullptr;
    }
    --len;
    return unlink(tab, h, p, deleteKeys).p;
}

int GHash::removeInt(GString* key)
{
    int h;
    GHashBucket* p = find(key, &h);
    if (!p) {
        return 0;
    }
    --len;
    return unlink(tab, h, p, deleteKeys).i;
}

void* GHash::remove(const char* key)
{
    int h;
    GHashBucket* p = find(key, &h);
    if (!p) {
        return nullptr;
    }
    --len;
    return unlink(tab, h, p, deleteKeys).p;
}

int GHash::removeInt(const char* key)
{
    int h;
    GHashBucket* p = find(key, &h);
    if (!p) {
        return 0;
    }
    --len;
    return unlink(tab, h, p, deleteKeys).i;
}

void GHash::startIter(GHashIter** iter)
{
    *iter = new GHashIter;
    (*iter)->h = -1;
    (*iter)->p = nullptr;
}

// Moves the iterator on; null (with the iterator deleted) at the end.
static GHashBucket* advance(GHashIter** iter, GHashBucket** tab, int size)
{
    if (!*iter) {
        return nullptr;
    }
    if ((*iter)->p) {
        (*iter)->p = (*iter)->p->next;
    }
    while (!(*iter)->p) {
        if (++(*iter)->h >= size) {
            delete *iter;
            *iter = nullptr;
            return nullptr;
        }
        (*iter)->p = tab[(*iter)->h];
    }
    return (*iter)->p;
}

bool GHash::getNext(GHashIter** iter, GString** key, void** val)
{
    GHashBucket* p = advance(iter, tab, size);
    if (!p) {
        return false;
    }
    *key = p->key;
    *val = p->val.p;
    return true;
}

bool GHash::getNext(GHashIter** iter, GString** key, int* val)
{
    GHashBucket* p = advance(iter, tab, size);
    if (!p) {
        return false;
    }
    *key = p->key;
    *val = p->val.i;
    return true;
}

void GHash::killIter(GHashIter** iter)
{
    delete *iter;
    *iter = nullptr;
}

void GHash::expand()
{
    int oldSize = size;
    GHashBucket** oldTab = tab;
    if (oldSize > (INT_MAX - 1) / 2) {
        throw GMemException();
    }
    int newSize = 2 * oldSize + 1;
    GHashBucket** newTab = static_cast<GHashBucket**>(gmallocn(newSize, sizeof(GHashBucket*)));
    for (int h = 0; h < newSize; ++h) {
        newTab[h] = nullptr;
    }
    tab = newTab;
    size = newSize;
    for (int i = 0; i < oldSize; ++i) {
        while (oldTab[i]) {
            GHashBucket* p = oldTab[i];
            oldTab[i] = p->next;
            int h = hash(p->key);
            p->next = tab[h];
            tab[h] = p;
        }
    }
    gfree(oldTab);
}

GHashBucket* GHash::find(GString* key, int* h)
{
    *h = hash(key);
    for (GHashBucket* p = tab[*h]; p; p = p->next) {
        if (!p->key->cmp(key)) {
            return p;
        }
    }
    return nullptr;
}

GHashBucket* GHash::find(const char* key, int* h)
{
    *h = hash(key);
    for (GHashBucket* p = tab[*h]; p; p = p->next) {
        if (!p->key->cmp(key)) {
            return p;
        }
    }
    return nullptr;
}

int GHash::hash(GString* key)
{
    unsigned int h = 0;
    const char* p = key->getCString();
    for (int i = 0; i < key->getLength(); ++i) {
        h = 17 * h + static_cast<unsigned char>(p[i]);
    }
    return static_cast<int>(h % static_cast<unsigned int>(size));
}

int GHash::hash(const char* key)
{
    unsigned int h = 0;
    for (const char* p = key; *p; ++p) {
        h = 17 * h + static_cast<unsigned char>(*p);
    }
    return static_cast<int>(h % static_cast<unsigned int>(size));
}
