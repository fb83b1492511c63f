#pragma once
// A write-list entry of the tool's page section carrying property records: kind 1 writes the
// section's properties (w:sectPr), kind 2 one blank paragraph holding them, any other kind
// nothing. Written with the tool's property writers.
//
// Ownership: reference-counted. The records are held by value; a section record's column
// array stays with the section that built it.
#include <cstdint>

#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "docx/writers/text2docx/QVText2DocxObject.h"

class QVText2DocxProperty : public QVText2DocxObject {
public:
    // Kind 0 with the default paragraph, run and hidden-section records.
    QVText2DocxProperty();
    // A new property with the same kind and records, owned by the caller.
    QVText2DocxProperty* copy() override;
    const char* className() override { return "QVText2DocxProperty"; }
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // Kind 1 one line break, kind 2 two; the flag is not used.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;

    // New objects owned by the caller.
    static QVText2DocxProperty* NewWriteSectProperty(QVDocx_SectPr sectPr);
    static QVText2DocxProperty* NewWrite1BlankParagraphWithProperty(QVDocx_PPr pPr, QVDocx_RPr rPr,
                                                                    QVDocx_SectPr sectPr);

    int32_t kind = 0;
    QVDocx_PPr pProperty;
    QVDocx_RPr rProperty;
    QVDocx_SectPr sectProperty;
};
