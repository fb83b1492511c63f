#pragma once
// One WordprocessingML paragraph of the page model. Its text lines (runTextLineArray) become
// write lines (writeRunGroupArray: one array of runs per line, in output order: text runs, tab
// runs, floating drawings, tables); it carries its computed paragraph, mark and section
// properties, the frames it was laid out in and the vertical room it was given. It writes
// itself as WordprocessingML (QVDocxParagraphWriter.cpp) and as plain text.
//
// Members by topic: QVDocxParagraph.cpp (life cycle, queries, tabs, leader fixes, plain text),
// QVDocxParagraphWriter.cpp (the WordprocessingML writer with the properties it derives).
//
// Ownership: reference-counted (QVDocxObject). The paragraph owns its arrays and strings and
// holds one reference to each run; the records are values.
#include "docx/writers/model/QVDocxObject.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVArray;
class QVDocxRunText;
class QVString;

class QVDocxParagraph : public QVDocxObject {
public:
    // Default paragraph and run properties, the hidden section record, zero frames and room,
    // empty arrays and text.
    QVDocxParagraph();
    ~QVDocxParagraph() override;

    // A paragraph with copies of the three records, the same line and write-line arrays, the
    // same texts (retained), the room, the frames and the column-break flag. Owned by the
    // caller.
    QVDocxParagraph* copy() override;
    QVDocxParagraph* retain() override;
    const char* idClassName() override;
    // "QVDocxParagraph".
    const char* className() override;

    // A w:p: the derived w:pPr, a column break when isColumnBreak, every run of every write
    // line (QVDocxParagraphWriter.cpp). Changes the paragraph as the derivation says.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // Plain text; the flag is true inside a table row.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;

    // True when the line spacing is at most 1, no section property is carried, the lines hold
    // no text run and no write line holds a drawing run: such a paragraph is left out.
    bool isCanIgnore();
    // True without lines, or when the first line's text is missing, empty or only blanks.
    bool isParagraphBlankText();
    // New array (caller releases) of every text run of the lines, in order.
    QVArray* collectAllRunTextArray();
    // The first text run of the first write line (the name notwithstanding), or null. Borrowed.
    QVDocxRunText* lastRunText();
    // Adds the runs (retained, not merged or reordered) to the first text line, or makes a
    // line of them when there is none. Null or empty does nothing.
    void addRunTextArray(QVArray* runs);
    // The runs of all text lines in order, in one write line (text-box paragraphs).
    void convertToWriteRunArrayFloatRunPict();
    // Leader characters ("__", "..", "._", "==") drawn over typed text become blanks, and the
    // text they cover is underlined instead.
    void fixOutsideSpacingError();

    // New array (caller releases) of the tab runs of all write lines, in order.
    QVArray* getRunTabArray();
    bool isHaveRunTab();
    // True when some tab run is wider than the limit: width, or twice the content height
    // when width is below that height.
    bool isHaveRunTabForMinWidth(float width);
    // One tab stop per tab run, in order: "right" when the paragraph is right-aligned, else
    // "left", at the tab's position minus the column's x. The array is allocated with malloc
    // and freed by the caller with free(); count 0 and null when there is no tab run.
    QVDocx_Tabs createTabsPropertyInParagraph();
    // Removes every tab run from every write line.
    void removeRunTabs();

    // Whether a run is a tab run / a drawing run (picture, path, text box, text path, table).
    static bool IsRunTab(QVObject* object);
    static bool IsRunPict(QVObject* object);

    // Owned: QVArray of QVArray of runs.
    QVArray* writeRunGroupArray = nullptr;
    QVDocx_PPr pProperty;
    QVDocx_RPr rProperty;
    QVDocx_SectPr sectProperty;
    // Owned: QVDocxRunTextLine elements, index for index with writeRunGroupArray.
    QVArray* runTextLineArray = nullptr;
    float resolvedHeight = 0.0f;
    bool isColumnBreak = false;
    QVRect columnFrameA = {{0, 0}, {0, 0}};
    QVRect contentFrame = {{0, 0}, {0, 0}};
    // Owned, never null.
    QVString* paragraphText = nullptr;
    float yBefore = 0.0f;
    float yHeight = 0.0f;
    float yAfter = 0.0f;
    float firstWordWidth = 0.0f;
    // Owned, may be null.
    QVString* firstWord = nullptr;
};
