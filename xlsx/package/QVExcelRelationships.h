#pragma once
// One relationship of the workbook's part list: a relationship type and a part name relative
// to the workbook.
//
// Ownership: reference-counted; the record owns its two texts. Getters never retain.
#include "foundation/core/QVObject.h"

class QVString;

class QVExcelRelationships : public QVObject {
public:
    // Copies of both texts; null gives an empty text.
    QVExcelRelationships(const char* relationshipType, const char* relationshipTarget);
    ~QVExcelRelationships() override;

    QVExcelRelationships* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Never null.
    QVString* type = nullptr;
    QVString* target = nullptr;
};
