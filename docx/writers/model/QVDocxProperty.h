#pragma once
// A write-list entry of a page section that carries property records instead of content:
// kind 1 writes a section's properties (w:sectPr), kind 2 one blank paragraph holding them;
// any other kind writes nothing.
//
// Ownership: reference-counted (QVDocxObject). The records are held by value.
#include <cstdint>

#include "docx/writers/model/QVDocxObject.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVDocxProperty : public QVDocxObject {
public:
    // Kind 0, default paragraph and run properties, the hidden-section defaults.
    QVDocxProperty();
    ~QVDocxProperty() override;

    // A new property with the kind and the three records (the object fields are not copied),
    // owned by the caller.
    QVDocxProperty* copy() override;
    QVDocxProperty* retain() override;
    const char* idClassName() override;
    // "QVDocxProperty".
    const char* className() override;

    // Kind 1 writes w:sectPr, kind 2 one w:p with its w:pPr.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // Kind 1 writes one line break, kind 2 two; the flag is not used.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;
    // Nothing.
    void writeWithWriter_HTML(QVHTMLFileWriter* writer, bool flag) override;

    // A new property of kind 1 holding a copy of sectPr, owned by the caller.
    static QVDocxProperty* NewWriteSectProperty(QVDocx_SectPr sectPr);
    // A new property of kind 2 holding copies of the three records, owned by the caller.
    static QVDocxProperty* NewWrite1BlankParagraphWithProperty(QVDocx_PPr pPr, QVDocx_RPr rPr,
                                                               QVDocx_SectPr sectPr);

    // 1 section property, 2 one blank paragraph; 0 writes nothing.
    int32_t kind = 0;
    QVDocx_PPr pProperty;
    QVDocx_RPr rProperty;
    QVDocx_SectPr sectProperty;
};
