#include "foundation/core/QVAutoReleasePool.h"

#include <vector>

#include "foundation/core/QVObject.h"

QVAutoReleasePool::~QVAutoReleasePool()
{
    releaseObjects();
}

bool QVAutoReleasePool::addObject(QVObject* object)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.insert(object).second;
}

void QVAutoReleasePool::removeObject(QVObject* object)
{
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.erase(object);
}

size_t QVAutoReleasePool::count()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.size();
}

void QVAutoReleasePool::releaseObjects()
{
    // Destructors run by these releases may autorelease into this same pool; take the members
    // out in batches until it stays empty.
    for (;;) {
        std::vector<QVObject*> batch;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (objects_.empty()) {
                return;
            }
            batch.assign(objects_.begin(), objects_.end());
            objects_.clear();
            // The object no longer points at this pool, so a later release to zero elsewhere
            // does not reach back into it.
            for (QVObject* object : batch) {
                QVAutoReleasePool* self = this;
                object->pool_.compare_exchange_strong(self, nullptr);
            }
        }
        for (QVObject* object : batch) {
            object->release(false);
        }
    }
}
