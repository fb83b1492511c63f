#pragma once
// A point boxed as an object, so that it can live in a QVArray.
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVPointClass : public QVObject {
public:
    // (0, 0).
    QVPointClass();
    QVPointClass(float x, float y);
    explicit QVPointClass(QVPoint point);
    ~QVPointClass() override;

    // A new object with the same point, owned by the caller.
    QVPointClass* copy() override;
    QVPointClass* retain() override;
    const char* idClassName() override;
    // "QVPointClass".
    const char* className() override;
    // "<indentation><type 0xaddress>{x, y}", owned by the object and valid until the next call
    // or its destruction.
    const char* descriptionN(int level) override;

    QVPoint point;

private:
    char* description_ = nullptr;
};
