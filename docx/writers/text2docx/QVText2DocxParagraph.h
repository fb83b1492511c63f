#pragma once
// A paragraph of the tool: one line of text held by one text run. Written as w:p with the
// run (after a column-break and a page-break run when asked); a text paragraph carries no
// w:pPr, its paragraph property serves the page layout only. A paragraph whose line is empty
// writes no run: only its mark's run properties (in w:pPr), so that it is as high as a line of
// its text.
//
// Ownership: reference-counted. The paragraph owns its lines array (lines of runs) and
// retains its text.
#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "docx/writers/text2docx/QVText2DocxObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVArray;
class QVString;
class QVText2DocxRunText;

class QVText2DocxParagraph : public QVText2DocxObject {
public:
    // Default records, no lines, the text " ".
    QVText2DocxParagraph();
    // The three records copied in with the section's write flag and the column break cleared,
    // then one run built from text (one space for null text, an empty run for empty text).
    QVText2DocxParagraph(QVString* text, QVDocx_RPr rPr, QVDocx_PPr pPr, QVDocx_SectPr sectPr,
                         QVRect columnFrame);
    explicit QVText2DocxParagraph(QVString* text);
    ~QVText2DocxParagraph() override;
    // A new paragraph sharing the lines array and text (retained), owned by the caller.
    QVText2DocxParagraph* copy() override;
    const char* className() override { return "QVText2DocxParagraph"; }
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;

    void addTextToWriteRunArray(QVString* text);
    // Gives the paragraph's one run a new line of text (retained as the paragraph's text),
    // keeping every record: a paragraph can write one line after another.
    void setLineText(QVString* text, bool breaksPageBefore);
    void setYBefore(float before, float height, float after);
    void setSpaceLineBefore(float points) { pProperty.spaceBefore = points; }
    void setSpaceLine(float points) { pProperty.lineSpacing = points; }
    void setSpaceLineAfter(float points) { pProperty.spaceAfter = points; }
    void setTextAlign(QVDocx_PPr_JC justification) { pProperty.justification = justification; }
    void setBlankParagraphSpaceLine(float line);
    // Line spacing at most 1 and no section to write: the section leaves it out.
    bool isCanIgnore() const;
    // Borrowed: the first run of the first line, or null.
    QVText2DocxRunText* lastRunText();
    // Borrowed: the first paragraph of the array, or null.
    static QVText2DocxParagraph* FirstParagraph(QVArray* objects);
    // A new array (owned by the caller) of blank paragraphs filling a vertical gap, top down.
    static QVArray* BlankParagraphs(float gap, float line, float leftIndent, float rightIndent,
                                    QVDocx_PPr_JC justification, QVDocx_RPr rPr,
                                    QVDocx_SectPr sectPr, float top, QVRect columnFrame);

    // Borrowed; lines of runs.
    QVArray* lines() const { return lines_; }
    // Borrowed; never null.
    QVString* paragraphText() const { return paragraphText_; }

    QVDocx_PPr pProperty;
    QVDocx_RPr rProperty;
    QVDocx_SectPr sectProperty;
    bool columnBreak = false;
    // The paragraph starts a new page.
    bool pageBreak = false;
    QVRect columnFrame = QVRectZero;
    QVRect contentFrame = QVRectZero;
    float yBefore = 0.0f;
    float yHeight = 0.0f;
    float yAfter = 0.0f;

private:
    QVArray* lines_ = nullptr;
    QVString* paragraphText_ = nullptr;
};
