#include "foundation/core/QVObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVAutoReleasePool.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/core/QVMemory.h"

QVObject::QVObject() = default;

QVObject::QVObject(QVObject* other)
{
    if (other) {
        tag = other->tag;
    }
}

QVObject::~QVObject()
{
    refCount_.store(0);
    inPool_.store(false);
    std::free(descriptionBuffer_);
    descriptionBuffer_ = nullptr;
    std::free(classNameBuffer_);
    classNameBuffer_ = nullptr;
}

QVObject* QVObject::copy()
{
    return new QVObject(this);
}

QVObject* QVObject::retain()
{
    refCount_.fetch_add(1);
    return this;
}

void QVObject::unretain()
{
    refCount_.fetch_sub(1);
}

bool QVObject::autorelease()
{
    QVAutoReleasePoolManager* manager = QVAutoReleasePoolManager::SharedInstance();
    QVAutoReleasePool* pool = manager->currentPool();
    if (!pool) {
        if (QVLogIsEnabled()) {
            _QVLog("autoreleasepool: no active pool, creating default pool");
        }
        manager->beginPool();
        pool = manager->currentPool();
    }
    inPool_.store(true);
    if (pool->addObject(this)) {
        pool_.store(pool);
    } else if (QVLogIsEnabled()) {
        _QVLog("Attempted to autorelease an object that is already in the pool.");
    }
    return true;
}

void QVObject::release(bool leavePool)
{
    if (refCount_.fetch_sub(1) > 1) {
        return;
    }
    if (leavePool && inPool_.load()) {
        QVAutoReleasePool* pool = pool_.exchange(nullptr);
        if (pool) {
            pool->removeObject(this);
        }
    }
    delete this;
}

int32_t QVObject::retainCount()
{
    return refCount_.load();
}

const char* QVObject::idClassName()
{
    return typeid(*this).name();
}

const std::type_info& QVObject::classInfo()
{
    return typeid(*this);
}

const char* QVObject::className()
{
    return "QVObject";
}

bool QVObject::isKindOfClass(const std::type_info& type)
{
    return typeid(*this) == type;
}

const char* QVObject::description()
{
    return descriptionN(0);
}

const char* QVObject::descriptionN(int level)
{
    return _descriptionN(level);
}

const char* QVObject::_descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    std::free(descriptionBuffer_);
    descriptionBuffer_ = static_cast<char*>(std::malloc(64));
    if (!descriptionBuffer_) {
        return nullptr;
    }
    char* indent = _newTabSpace(level);
    std::snprintf(descriptionBuffer_, 64, "%s<%s 0x%p>", indent, idClassName(),
                  static_cast<void*>(this));
    std::free(indent);
    return descriptionBuffer_;
}

bool QVObject::isEqual(QVObject* other)
{
    return this == other;
}

QVObject* QVObject::self()
{
    return this;
}

uintptr_t QVObject::hash()
{
    return reinterpret_cast<uintptr_t>(typeid(*this).name());
}

QVObject* QVObject::Init()
{
    return new QVObject();
}

char* QVObject::_newTabSpace(int level)
{
    const size_t blanks = level > 0 ? static_cast<size_t>(level) * 4 : 0;
    char* text = static_cast<char*>(std::malloc(blanks + 1));
    if (!text) {
        return nullptr;
    }
    std::memset(text, ' ', blanks);
    text[blanks] = '\0';
    return text;
}

const char* QVObject::_className()
{
    const char* name = typeid(*this).name();
    if (std::strchr(name, ' ')) {
        const char* colon = std::strrchr(name, ':');
        name = colon ? colon + 1 : std::strchr(name, ' ') + 1;
    }
    constexpr size_t kClassNameBufferSize = 263;
    if (!classNameBuffer_) {
        classNameBuffer_ = static_cast<char*>(std::malloc(kClassNameBufferSize));
        if (!classNameBuffer_) {
            return name;
        }
    }
    std::snprintf(classNameBuffer_, kClassNameBufferSize, "%.262s", name);
    return classNameBuffer_;
}

// Paired with qvfree in operator delete, so the allocator stays the same on both ends.
void* QVObject::operator new(size_t size)
{
    return qvmalloc(static_cast<int64_t>(size));
}

void QVObject::operator delete(void* p)
{
    qvfree(p);
}
