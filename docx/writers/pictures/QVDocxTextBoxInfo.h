#pragma once
// The picture info of a text box: fill and outline with their colours, outline width and
// dashes, the distance to the text wrapped around it, and its rotation.
//
// Ownership: reference-counted; the colours and the dash array are retained, and a copy shares
// them.
#include "docx/writers/pictures/QVDocxTextShapeInfo.h"

class QVDocxTextBoxInfo : public QVDocxTextShapeInfo {
public:
    QVDocxTextBoxInfo();
    ~QVDocxTextBoxInfo() override;

    // All fields; colours and dash array shared (retained). Owned by the caller.
    QVDocxTextBoxInfo* copy() override;
    QVDocxTextBoxInfo* retain() override;
    const char* idClassName() override;
    // "QVDocxTextBoxInfo".
    const char* className() override;
    // With logging on: "displayX: %f, displayY: %f, displayWidth: %f, displayHeight: %f,
    // rotation:%f, filled:%d, stroked:%d" wrapped as the base does; else idClassName().
    const char* descriptionN(int level) override;
};
