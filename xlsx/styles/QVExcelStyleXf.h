#pragma once
// One cell format of the styles part: number format, font, fill and border ids, the apply
// flags and an alignment. The same record serves the cell style formats (cellStyleXfs) and the
// cell formats (cellXfs), which write their attributes in different orders.
//
// Ownership: reference-counted plain record.
#include "foundation/core/QVObject.h"
#include "xlsx/records/QVExcelUtilities.h"

class QVXMLFileWriter;

class QVExcelStyleXf : public QVObject {
public:
    // All ids and flags 0, alignment vertical "center", horizontal "left", wrap flag 1.
    QVExcelStyleXf();

    QVExcelStyleXf* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // A new format as the default constructor makes it, owned by the caller.
    static QVExcelStyleXf* defaultXf();

    // An `xf` of the cell style formats: numFmtId, fontId, fillId, borderId, then the apply
    // flags that are set, holding an `alignment` with vertical before horizontal.
    void writeCellStyleXfWithXMLWriter(QVXMLFileWriter* writer);
    // An `xf` of the cell formats: as above with xfId after borderId, and an `alignment` with
    // horizontal before vertical, followed by wrapText="1" when wrapText is asked (the
    // workbook-wide setting decides, not the format's own flag).
    void writeCellXfWithXMLWriter(QVXMLFileWriter* writer, bool wrapText);

    int numFmtId = 0;
    int fontId = 0;
    int fillId = 0;
    int borderId = 0;
    int xfId = 0;
    unsigned char applyNumberFormat = 0;
    unsigned char applyFont = 0;
    unsigned char applyFill = 0;
    unsigned char applyBorder = 0;
    unsigned char applyAlignment = 0;
    unsigned char applyProtection = 0;
    QVExcel_Xf_Alignment alignment;
};
