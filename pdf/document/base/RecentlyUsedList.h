#pragma once
// The small caches of CMaps, Unicode maps and CID/Unicode-to-Unicode maps: an array of
// reference-counted entries (incRefCnt/decRefCnt), most recently used first. The array holds
// one reference to each entry; empty slots are null.

// Moves the first entry that match accepts to the front and answers it with a new reference
// for the caller, or null when none matches.
template <class T, class Match> T* recentlyUsedFind(T** list, int size, Match match)
{
    for (int i = 0; i < size; ++i) {
        if (list[i] && match(list[i])) {
            T* entry = list[i];
            for (int j = i; j >= 1; --j) {
                list[j] = list[j - 1];
            }
            list[0] = entry;
            entry->incRefCnt();
            return entry;
        }
    }
    return nullptr;
}

// Puts entry at the front, taking a reference of its own; the last entry drops out.
template <class T> void recentlyUsedAdd(T** list, int size, T* entry)
{
    if (size < 1) {
        return;
    }
    if (list[size - 1]) {
        list[size - 1]->decRefCnt();
    }
    for (int j = size - 1; j >= 1; --j) {
        list[j] = list[j - 1];
    }
    list[0] = entry;
    entry->incRefCnt();
}

// Drops the list's reference to every entry.
template <class T> void recentlyUsedRelease(T** list, int size)
{
    for (int i = 0; i < size; ++i) {
        if (list[i]) {
            list[i]->decRefCnt();
        }
    }
}
