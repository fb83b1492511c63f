#pragma once
// A set of objects that each owe one release, dropped when the pool ends.
// A pool belongs to one thread; its lock only covers an object released to zero on another
// thread, which takes itself out of the pool that parked it.
#include <mutex>
#include <unordered_set>

class QVObject;

class QVAutoReleasePool {
public:
    QVAutoReleasePool() = default;
    QVAutoReleasePool(const QVAutoReleasePool&) = delete;
    QVAutoReleasePool& operator=(const QVAutoReleasePool&) = delete;
    // Runs releaseObjects().
    ~QVAutoReleasePool();

    // False when the object is already in the pool.
    bool addObject(QVObject* object);
    void removeObject(QVObject* object);
    // Releases every member once, then empties the set. Objects autoreleased by the
    // destructors that run meanwhile are released too.
    void releaseObjects();
    size_t count();

private:
    std::mutex mutex_;
    std::unordered_set<QVObject*> objects_;
};
