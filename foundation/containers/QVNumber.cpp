#include "foundation/containers/QVNumber.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"

namespace {

template <typename T> void storeRaw(unsigned char* raw, T v)
{
    static_assert(sizeof(T) <= 8);
    std::memcpy(raw, &v, sizeof v);
}

} // namespace

QVNumber::QVNumber()
{
    storeRaw(raw, value);
}

QVNumber::QVNumber(bool v) : value(v ? 1.0 : 0.0), type(kBool)
{
    storeRaw(raw, v);
}

QVNumber::QVNumber(int v) : value(v), type(kInt)
{
    storeRaw(raw, v);
}

QVNumber::QVNumber(long v) : value(static_cast<double>(v)), type(kLong)
{
    storeRaw(raw, v);
}

QVNumber::QVNumber(float v) : value(v), type(kFloat)
{
    storeRaw(raw, v);
}

QVNumber::QVNumber(double v) : value(v), type(kDouble)
{
    storeRaw(raw, v);
}

QVNumber::QVNumber(QVNumber* other) : QVObject(other)
{
    if (other) {
        value = other->value;
        type = other->type;
    }
    storeRaw(raw, value);
}

QVNumber::~QVNumber()
{
    std::free(description_);
}

QVNumber* QVNumber::copy()
{
    return new QVNumber(this);
}

QVNumber* QVNumber::retain()
{
    QVObject::retain();
    return this;
}

const char* QVNumber::idClassName()
{
    return typeid(QVNumber*).name();
}

const char* QVNumber::className()
{
    return "QVNumber";
}

const char* QVNumber::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    std::free(description_);
    description_ = static_cast<char*>(std::malloc(64));
    if (!description_) {
        return nullptr;
    }
    char* indent = _newTabSpace(level);
    {
        QVCLocaleScope cLocale;
        std::snprintf(description_, 64, "%s<%s 0x%p>%f\n", indent ? indent : "", idClassName(),
                      static_cast<void*>(this), value);
    }
    std::free(indent);
    return description_;
}

bool QVNumber::isEqualToNumber(QVNumber* other)
{
    return other && value == other->value;
}

int QVNumber::compareWithNumber(QVNumber* other)
{
    if (!other) {
        return 0;
    }
    if (value > other->value) {
        return -1;
    }
    if (value < other->value) {
        return 1;
    }
    return 0;
}

const char* QVNumber::cString()
{
    static thread_local char buffer[1024];
    const char* format = nullptr;
    switch (type) {
    case kBool:
    case kInt:
        format = "%0.0f";
        break;
    case kLong:
    case kFloat:
    case kDouble:
        format = "%f";
        break;
    default:
        return buffer;
    }
    QVCLocaleScope cLocale; // '.' whatever the process locale
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

int qv_abs_int(int v)
{
    if (v == INT_MIN) {
        return INT_MAX;
    }
    return v < 0 ? -v : v;
}

float qv_abs_float(float v)
{
    return v > -v ? v : -v;
}

double qv_abs_double(double v)
{
    return v > -v ? v : -v;
}
