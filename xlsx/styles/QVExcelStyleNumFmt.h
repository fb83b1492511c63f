#pragma once
// One number format of the styles part: its id (from 176 for the workbook's own codes) and
// its format code.
//
// Ownership: reference-counted; the format retains its code. Getters never retain.
#include "foundation/core/QVObject.h"

class QVString;
class QVXMLFileWriter;

class QVExcelStyleNumFmt : public QVObject {
public:
    // Retains the code (null allowed: written as an empty code).
    QVExcelStyleNumFmt(int numFmtId, QVString* formatCode);
    ~QVExcelStyleNumFmt() override;

    QVExcelStyleNumFmt* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // One empty `numFmt` element with numFmtId and formatCode, in this order.
    void writeWithXMLWriter(QVXMLFileWriter* writer);

    int numFmtId = 0;
    QVString* formatCode = nullptr;
};
