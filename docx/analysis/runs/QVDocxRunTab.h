#pragma once
// A tab run: a horizontal gap inside a line written as a tab character, with the tab stop it
// needs. Its position is the x of the stop on the page; the paragraph writer makes it relative
// to the column.
//
// Ownership: reference-counted (QVDocxRun).
#include "docx/writers/model/QVDocxRun.h"

class QVDocxRunTab : public QVDocxRun {
public:
    QVDocxRunTab();
    ~QVDocxRunTab() override;

    // A new tab with the same run property, position, width and OCR flag; owned by the caller.
    QVDocxRunTab* copy() override;
    QVDocxRunTab* retain() override;
    const char* idClassName() override;
    // "QVDocxRunTab".
    const char* className() override;

    // w:r holding its w:rPr and an empty w:tab.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // Two blanks; the flag is not used.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;
    // One tab stop: w:tab with w:val "left" and w:pos the position in twentieths of a point.
    void writeTabPropertyWithXMLWriter(QVXMLFileWriter* writer);

    // A new tab run (owned by the caller) at position, standing for a gap of width, with the
    // default run property.
    static QVDocxRunTab* RunTapWithTabPostion(float position, float width);

    // Points.
    float tabPosition = 0.0f;
    float tabWidth = 0.0f;
};
