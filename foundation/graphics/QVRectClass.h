#pragma once
// A rectangle boxed as an object, so that it can live in a QVArray.
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVRectClass : public QVObject {
public:
    // QVRectZero.
    QVRectClass();
    QVRectClass(float x, float y, float width, float height);
    explicit QVRectClass(QVRect rect);
    ~QVRectClass() override;

    // A new object with the same rectangle, owned by the caller.
    QVRectClass* copy() override;
    QVRectClass* retain() override;
    const char* idClassName() override;
    // "QVRectClass".
    const char* className() override;
    // "<indentation><type 0xaddress>{{x, y}, {width, height}}", owned by the object and valid
    // until the next call or its destruction.
    const char* descriptionN(int level) override;

    // The stored values; Girth is (width + height) x 2 and Area width x height.
    float Width() const { return rect.size.width; }
    float Height() const { return rect.size.height; }
    float Girth() const { return (rect.size.width + rect.size.height) * 2.0f; }
    float Area() const { return rect.size.width * rect.size.height; }

    QVRect rect;

private:
    char* description_ = nullptr;
};
