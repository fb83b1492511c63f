#pragma once
// One named cell style of the styles part: its name, the cell style format (cellStyleXfs) it
// stands for and, for a style the spreadsheet programs know by number, that number. Every
// workbook has the "Normal" style over the first cell style format; readers take it as the
// look of a cell that names no other.
//
// Ownership: reference-counted plain record.
#include <string>

#include "foundation/core/QVObject.h"

class QVXMLFileWriter;

class QVExcelStyleCellStyle : public QVObject {
public:
    // The built-in number of "Normal".
    static constexpr int kNormalBuiltinId = 0;

    // A style named name over cell style format xfId; builtinId < 0 writes no number.
    QVExcelStyleCellStyle(const char* name, int xfId, int builtinId);

    QVExcelStyleCellStyle* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // "Normal" over the first cell style format, owned by the caller.
    static QVExcelStyleCellStyle* normalStyle();

    // One `cellStyle` element: name, xfId, then builtinId when the style has one.
    void writeWithXMLWriter(QVXMLFileWriter* writer);

    const std::string name;
    const int xfId;
    const int builtinId;
};
