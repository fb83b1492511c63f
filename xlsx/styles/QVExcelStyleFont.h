#pragma once
// One font of the styles part: the font record (size, name, bold, italic) and its colour.
//
// Ownership: reference-counted; the font retains its colour. Getters never retain.
#include "foundation/core/QVObject.h"
#include "xlsx/records/QVExcelUtilities.h"

class QVColor;
class QVXMLFileWriter;

class QVExcelStyleFont : public QVObject {
public:
    // The record and the colour (retained; null is written and compared as black).
    QVExcelStyleFont(const QVExcel_Font& font, QVColor* color);
    ~QVExcelStyleFont() override;

    QVExcelStyleFont* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Sizes within 0.1 and equal names, equal colours (within 0.01 a component), equal bold
    // and italic. Null is never equal.
    bool isEqualToFont(const QVExcelStyleFont* other) const;

    // One `font` element holding sz, color, name, b and i (each empty, in this order).
    void writeWithXMLWriter(QVXMLFileWriter* writer);

    QVExcel_Font font;
    QVColor* color = nullptr;
};

// The ARGB text "FFRRGGBB" of a colour (upper-case digits, each channel its 0-1 value times 255
// cut to an integer and kept within 0..255); null gives black. out needs 9 bytes.
void QVExcelStyleColorARGB(const QVColor* color, char out[9]);
