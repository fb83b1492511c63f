#include "pdf/document/maps/NameToCharCode.h"

#include <cstring>

#include "pdf/document/base/gmem.h"

NameToCharCode::NameToCharCode() : NameToCharCode(0)
{ }

NameToCharCode::NameToCharCode(int expected) : size(31), len(0)
{
    // The sizes add() grows through, up to the first that stays at most half full.
    while (expected > size / 2 && size <= (0x7fffffff - 1) / 2) {
        size = 2 * size + 1;
    }
    tab = static_cast<Entry*>(gmallocn(size, sizeof(Entry)));
    for (int i = 0; i < size; ++i) {
        tab[i].name = nullptr;
        tab[i].c = 0;
        tab[i].owned = false;
    }
}

NameToCharCode::~NameToCharCode()
{
    for (int i = 0; i < size; ++i) {
        if (tab[i].owned) {
            gfree(const_cast<char*>(tab[i].name));
        }
    }
    gfree(tab);
}

void NameToCharCode::add(const char* name, unsigned c)
{
    insert(name, c, true);
}

void NameToCharCode::addStatic(const char* name, unsigned c)
{
    insert(name, c, false);
}

void NameToCharCode::insert(const char* name, unsigned c, bool copy)
{
    // Grow before the table gets more than half full so probes stay short.
    if (len >= size / 2) {
        if (size > (0x7fffffff - 1) / 2) {
            throw GMemException();
        }
        int oldSize = size;
        Entry* oldTab = tab;
        size = 2 * size + 1;
        tab = static_cast<Entry*>(gmallocn(size, sizeof(Entry)));
        for (int h = 0; h < size; ++h) {
            tab[h].name = nullptr;
            tab[h].c = 0;
            tab[h].owned = false;
        }
        for (int i = 0; i < oldSize; ++i) {
            if (oldTab[i].name) {
                int h = hash(oldTab[i].name);
                while (tab[h].name) {
                    if (++h == size) {
                        h = 0;
                    }
                }
                tab[h] = oldTab[i];
            }
        }
        gfree(oldTab);
    }

    int h = hash(name);
    while (tab[h].name && std::strcmp(tab[h].name, name)) {
        if (++h == size) {
            h = 0;
        }
    }
    if (!tab[h].name) {
        tab[h].name = copy ? copyString(name) : name;
        tab[h].owned = copy;
    }
    tab[h].c = c;
    // Counted on replacement too, as the table has always done; it only makes growth earlier.
    ++len;
}

unsigned NameToCharCode::lookup(const char* name)
{
    int h = hash(name);
    while (tab[h].name) {
        if (!std::strcmp(tab[h].name, name)) {
            return tab[h].c;
        }
        if (++h == size) {
            h = 0;
        }
    }
    return 0;
}

int NameToCharCode::hash(const char* name)
{
    unsigned h = 0;
    for (const char* p = name; *p; ++p) {
        h = 17 * h + static_cast<unsigned char>(*p);
    }
    return static_cast<int>(h % static_cast<unsigned>(size));
}
