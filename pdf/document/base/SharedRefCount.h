#pragma once
// The reference count of the maps that the engine configuration's caches share between
// threads (CMaps, Unicode maps, CID/Unicode-to-Unicode maps). It starts at one reference.
#include <mutex>

class SharedRefCount {
public:
    void increment()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
    }

    // True when the last reference went: the owner then deletes itself.
    bool decrement()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return --count == 0;
    }

private:
    int count = 1;
    std::mutex mutex;
};
