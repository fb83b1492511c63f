#pragma once
// A table of the word-processing page model. It is a drawing run, so the page places it like
// its other drawings, but it is written as a WordprocessingML table: in the flow of a page
// section, floating and anchored to the page, or inside a floating text box. What stands here
// is what the sections need to place a table: its frame, the page area it is placed in, its
// properties and the room given to it above and below; rows, cells and their writers come with
// the table detection.
//
// Ownership: reference-counted (QVDocxRunPict). The table owns its nested tables, rows, cell
// groups, picture info and cached default paragraph; it retains the text and image lists it
// was given; superPage and superTable are borrowed.
#include "docx/tables/drawings/QVDocxRunPict.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "docx/writers/properties/QVDocxTableRecords.h"

class QVArray;
class QVDocxPage;
class QVDocxParagraph;
class QVDocxTextBoxInfo;

class QVDocxTable : public QVDocxRunPict {
public:
    // Hidden section record, default table and grid properties, white background, zero frames.
    QVDocxTable();
    ~QVDocxTable() override;

    // A new table (owned by the caller) with the same frames, records, scan indices,
    // background and super table, sharing (retaining) its lists, with a copy of the picture
    // info when there is one; superPage is not set.
    QVDocxTable* copy() override;
    QVDocxTable* retain() override;
    const char* idClassName() override;
    // "QVDocxTable".
    const char* className() override;

    // A table without rows writes nothing in either form (a w:tbl without w:tr is refused by
    // readers, and there is no text).
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;

    using QVDocxRunPict::displayRect;
    // bounds.
    QVRect displayRect() override;
    // pictInfo, borrowed; null until convertToXMLProperty.
    QVDocxRunPictInfo* getPictInfo() override;

    // Every property the writers need, from sectProperty and the rows; placed floating and
    // anchored to the page; pictInfo made anew from bounds. Without rows: the default grid and
    // borders, row and column counts 0.
    virtual void convertToXMLProperty();
    // The three placements, each from no floating position, left alignment and an indent in
    // twips: floating at the drawn origin relative to the page (a nested table: relative to
    // the cell the margins of sectProperty describe); in the flow, indented from blankFrame's x
    // (or the left margin when blankFrame has none); inside a floating box, indented by the
    // left border's width.
    void changeXMLPropertyTextWrappingToAround();
    void changeXMLPropertyTextWrappingToNone();
    void changeXMLPropertyTextWrappingToNoneInFloatTextBox();
    // The first row's default paragraph, cached; borrowed, null when no row has one.
    QVDocxParagraph* getDefaultParagraph();

    // Borrowed.
    QVDocxPage* superPage = nullptr;
    QVDocxTable* superTable = nullptr;
    QVRect bounds = {{0, 0}, {0, 0}};
    // Owned: nested QVDocxTable elements.
    QVArray* childTableArray = nullptr;
    // The page area the table is placed in (page size and margins).
    QVDocx_SectPr sectProperty;
    QVDocx_TblPr tblProperty;
    QVDocx_TblGrid tblGridProperty;
    // Owned: rows top to bottom, and merged cells.
    QVArray* tableRowArray = nullptr;
    QVArray* cellGroupArray = nullptr;
    // Retained: the texts and images of the table's area.
    QVArray* runTextArray = nullptr;
    QVArray* runImageArray = nullptr;
    int32_t minPDFScanIndex = 0;
    int32_t maxPDFScanIndex = 0;
    // Owned; null until convertToXMLProperty.
    QVDocxTextBoxInfo* pictInfo = nullptr;
    bool isInFloatTextBox = false;
    // Blank room the section gives the table above and below, points.
    float extraTopSpace = 0.0f;
    float extraBottomSpace = 0.0f;
    bool isWhiteBackground = true;
    // The column frame of the blank band the section placed the table in.
    QVRect blankFrame = {{0, 0}, {0, 0}};
    // Retained cache; null until asked for.
    QVDocxParagraph* defaultParagraph = nullptr;
};
