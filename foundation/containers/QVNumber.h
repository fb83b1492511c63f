#pragma once
// A boxed scalar (bool, 32-bit int, 64-bit long, float or double) that can live in the
// engine's containers. Every operation reads the number as a double.
#include <cstdint>

#include "foundation/core/QVObject.h"

class QVNumber : public QVObject {
public:
    // Which constructor made the number.
    enum Type : int32_t { kBool = 0, kInt = 1, kLong = 2, kFloat = 3, kDouble = 4 };

    // Value 0, typed as a double.
    QVNumber();
    explicit QVNumber(bool v);
    explicit QVNumber(int v);
    explicit QVNumber(long v);
    explicit QVNumber(float v);
    explicit QVNumber(double v);
    // Same type and value as other (raw then holds the double value); a null other gives
    // the number 0.
    explicit QVNumber(QVNumber* other);
    ~QVNumber() override;

    // A new number with the same type and value, owned by the caller.
    QVNumber* copy() override;
    QVNumber* retain() override;
    const char* idClassName() override;
    const char* className() override;
    // Debug text while logging is on, else idClassName(); owned by the number and valid until
    // the next call or its destruction.
    const char* descriptionN(int level) override;

    // The two values compare equal as doubles; NaN equals nothing, null gives false.
    bool isEqualToNumber(QVNumber* other);
    // -1 when this value is greater, 1 when it is smaller, 0 otherwise (equal, unordered or
    // null): sorting with it gives descending order.
    int compareWithNumber(QVNumber* other);
    // This number as text: "%0.0f" for bool and int, "%f" for long, float and double, in the
    // "C" locale. The buffer belongs to the calling thread and stays valid until its next
    // cString call.
    const char* cString();

    double value = 0;
    int32_t type = kDouble;
    // The argument in its own type as passed to the typed constructor.
    unsigned char raw[8] = {};

private:
    char* description_ = nullptr;
};

// Absolute values. The int form answers INT_MAX for INT_MIN, whose negation does not fit.
int qv_abs_int(int v);
float qv_abs_float(float v);
double qv_abs_double(double v);
