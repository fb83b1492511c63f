#pragma once
// One fill of the styles part: a pattern type and an optional foreground colour. The
// conversion only ever has the two fills every workbook starts with ("none" and "gray125").
//
// Ownership: reference-counted; the fill retains its colour. Getters never retain.
#include "foundation/core/QVObject.h"

class QVColor;
class QVXMLFileWriter;

class QVExcelStyleFill : public QVObject {
public:
    // The pattern type (cut to 31 bytes; null gives "none"), no colour.
    explicit QVExcelStyleFill(const char* pattern);
    ~QVExcelStyleFill() override;

    QVExcelStyleFill* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Retains the colour (null removes it).
    void setForegroundColor(QVColor* color);

    // One `fill` element holding one `patternFill` with patternType, and an `fgColor` inside
    // it when a colour is set.
    void writeWithXMLWriter(QVXMLFileWriter* writer);

    char patternType[32] = {};
    QVColor* foregroundColor = nullptr;
};
