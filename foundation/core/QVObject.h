#pragma once
// Root of the engine's reference-counted objects.
//
// Ownership: an object made with a constructor, copy(), Init() and the like belongs to its
// creator (one reference). Factories without such a name answer autoreleased objects: the
// calling thread's current pool owns that reference and drops it when the pool ends.
// Containers retain what they store; getters never retain.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

class QVAutoReleasePool;

class QVObject {
public:
    QVObject();
    // A fresh object (count 1, not pooled) carrying other's tag.
    explicit QVObject(QVObject* other);
    QVObject(const QVObject&) = delete;
    QVObject& operator=(const QVObject&) = delete;

    virtual ~QVObject();
    // A new plain QVObject with the same tag, owned by the caller.
    virtual QVObject* copy();
    virtual QVObject* retain();
    // Drops a reference without ever destroying the object.
    virtual void unretain();
    // Parks the object in the calling thread's current pool; always answers true.
    virtual bool autorelease();
    // Drops a reference and destroys the object at zero. Only a pool draining itself passes
    // false, so that it does not alter the set it is walking.
    virtual void release(bool leavePool = true);
    virtual int32_t retainCount();
    // The run-time type name of the dynamic class ("8QVObject").
    virtual const char* idClassName();
    virtual const std::type_info& classInfo();
    virtual const char* className();
    // True only when the dynamic class is exactly `type`; no walk up the bases.
    virtual bool isKindOfClass(const std::type_info& type);
    virtual const char* description();
    // Indented debug text, valid until the next call on this object or its destruction.
    // With logging off it answers idClassName().
    virtual const char* descriptionN(int level);
    virtual bool isEqual(QVObject* other);
    virtual QVObject* self();
    // Equal for every object of one class.
    virtual uintptr_t hash();

    // A new plain QVObject owned by the caller.
    static QVObject* Init();
    static bool IsDestroy(void* p) { return p == nullptr; }

    const char* _descriptionN(int level);
    // 4 blanks per level in a new block the caller releases with free(); level <= 0 gives "".
    static char* _newTabSpace(int level);
    // The dynamic type name without any qualifier before a blank, in classNameBuffer (made on
    // the first call, valid until the object is destroyed); the bare type name when no buffer
    // can be had.
    const char* _className();

    static void* operator new(size_t size);
    static void operator delete(void* p);

    int32_t tag = 0;

private:
    friend class QVAutoReleasePool;

    std::atomic<int32_t> refCount_{1};
    std::atomic<bool> inPool_{false};
    // The pool that parked the object, so that a release to zero leaves exactly that pool,
    // whichever pool or thread is current at the time.
    std::atomic<QVAutoReleasePool*> pool_{nullptr};
    // Made by the first _className call: every page holds hundreds of thousands of objects
    // that never ask for their name, and 263 bytes in each would be half of a text page's
    // memory.
    char* classNameBuffer_ = nullptr;
    char* descriptionBuffer_ = nullptr;
};

// Release helper for members that may be null: releases and clears the pointer.
template <typename T> inline void QVReleaseAndClear(T*& object)
{
    if (object) {
        object->release(true);
        object = nullptr;
    }
}
