#pragma once
// One border of the styles part: five sides (left, right, top, bottom, diagonal), each with a
// style text and a colour text. The conversion only ever has the empty border every workbook
// starts with.
//
// Ownership: reference-counted plain record.
#include "foundation/core/QVObject.h"

class QVXMLFileWriter;

class QVExcelStyleBorder : public QVObject {
public:
    struct Side {
        // A line style such as "thin"; empty for no line.
        char style[32] = {};
        // "FFRRGGBB"; empty for the default colour.
        char color[16] = {};
    };

    // Five empty sides.
    QVExcelStyleBorder();

    QVExcelStyleBorder* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // One `border` element holding left, right, top, bottom and diagonal in this order; an
    // empty side is an empty element.
    void writeWithXMLWriter(QVXMLFileWriter* writer);

    Side left;
    Side right;
    Side top;
    Side bottom;
    Side diagonal;
};
