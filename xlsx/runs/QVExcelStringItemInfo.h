#pragma once
// The text box of a shared-string item, in page points.
//
// Ownership: reference-counted; owned by its item.
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVExcelStringItemInfo : public QVObject {
public:
    QVExcelStringItemInfo();
    ~QVExcelStringItemInfo() override;

    QVExcelStringItemInfo* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // The box with its origin rounded to whole points (halves away from zero); the size as
    // stored.
    QVRect textBoxRect() const;

    QVRect rect = QVRectZero;
};
