#pragma once
// The picture info of a text path (text drawn along a VML path): the fields it shares with a
// text box (QVDocxTextShapeInfo), then flips, the fill opacity and the run property the text is
// styled with. It is not a text-box info: a drawing run's info is told apart by its exact
// class.
//
// Ownership: reference-counted; colours and dash array retained and shared by copies.
#include "docx/writers/pictures/QVDocxTextShapeInfo.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVDocxTextPathInfo : public QVDocxTextShapeInfo {
public:
    // Fill opacity 1, no flips, the default run property.
    QVDocxTextPathInfo();
    ~QVDocxTextPathInfo() override;

    // All fields; colours and dash array shared (retained). Owned by the caller.
    QVDocxTextPathInfo* copy() override;
    QVDocxTextPathInfo* retain() override;
    const char* idClassName() override;
    // "QVDocxTextPathInfo".
    const char* className() override;

    bool flipX = false;
    bool flipY = false;
    // Fill opacity 0..1.
    float fillOpacity = 1.0f;
    QVDocx_RPr rProperty;
};
