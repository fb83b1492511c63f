#pragma once
// Base of the positioned runs of a spreadsheet page. Coordinates are points of the page's
// display space: origin at the top left, y growing downwards.
//
// Ownership: reference-counted (QVObject); a constructed run belongs to its creator.
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVXMLFileWriter;

class QVExcelRun : public QVObject {
public:
    // pdfScanIndex and yTop 0; the other box fields 0 as well.
    QVExcelRun();
    ~QVExcelRun() override;

    QVExcelRun* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // The zero rectangle.
    virtual QVRect displayRect();
    // Writes nothing for a bare run.
    virtual void writeWithXMLWriter(QVXMLFileWriter* writer, bool trimLeft, bool trimRight);

    // Rotation of the text direction; 0 for every run the page parsers make.
    float rotation = 0.0f;
    float yTop = 0.0f;
    // The baseline (text pages) or the vertical middle of the box (OCR pages).
    float yBase = 0.0f;
    float yBottom = 0.0f;
    float xLeft = 0.0f;
    // Where the next text would start (text pages) or the right edge of the box (OCR pages).
    float xRight = 0.0f;
    // Running number of the run within its page, in the order the parser made the runs.
    int pdfScanIndex = 0;
};
