/*
 * Holds a table's frame and property records and works out how the table is placed.
 * convertToXMLProperty prepares the records with a floating placement as the starting point, and
 * the other two placement methods can then replace it with an in-flow or in-box one. Each
 * placement first resets the floating position, justification and indent type, so the last call
 * wins whatever came before. The lists are reference-counted and shared between a table and its
 * copies.
 */
#include "docx/tables/table/QVDocxTable.h"

#include <typeinfo>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

// The three structural lists exist from the start, while the text and image lists stay null until
// they are set.
QVDocxTable::QVDocxTable()
    : childTableArray(new QVArray()), tableRowArray(new QVArray()), cellGroupArray(new QVArray())
{
    sectProperty = QVDocxUtilities::defaultSectPropertyHidden();
    tblProperty = QVDocxUtilities::defaultTblProperty();
    tblGridProperty = QVDocxUtilities::defaultTblGridProperty();
}

// Releases what the table holds a reference to; superPage and superTable are borrowed and
// therefore left alone.
QVDocxTable::~QVDocxTable()
{
    QVReleaseAndClear(childTableArray);
    QVReleaseAndClear(tableRowArray);
    QVReleaseAndClear(cellGroupArray);
    QVReleaseAndClear(runTextArray);
    QVReleaseAndClear(runImageArray);
    QVReleaseAndClear(pictInfo);
    QVReleaseAndClear(defaultParagraph);
}

// The lists are shared, not cloned, so an element added to one through the copy is seen by the
// original too. The picture info is a separate object, so moving the copy's frame there leaves the
// original's alone.
QVDocxTable* QVDocxTable::copy()
{
    auto* copied = new QVDocxTable();
    copied->copyPictFieldsFrom(this);
    copied->bounds = bounds;
    copied->blankFrame = blankFrame;
    copied->sectProperty = sectProperty;
    copied->tblGridProperty = tblGridProperty;
    copied->tblProperty = tblProperty;
    copied->isWhiteBackground = isWhiteBackground;
    copied->superTable = superTable;
    copied->minPDFScanIndex = minPDFScanIndex;
    copied->maxPDFScanIndex = maxPDFScanIndex;
    auto share = [](QVArray*& into, QVArray* from) {
        // The constructor already made empty lists for the copy, so the old one is released before
        // the pointer is replaced, or it would leak.
        QVReleaseAndClear(into);
        into = from != nullptr ? from->retain() : nullptr;
    };
    share(copied->childTableArray, childTableArray);
    share(copied->tableRowArray, tableRowArray);
    share(copied->cellGroupArray, cellGroupArray);
    share(copied->runTextArray, runTextArray);
    share(copied->runImageArray, runImageArray);
    if (pictInfo != nullptr) {
        copied->pictInfo = pictInfo->copy();
    }
    return copied;
}

QVDocxTable* QVDocxTable::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxTable::idClassName()
{
    return typeid(QVDocxTable*).name();
}

const char* QVDocxTable::className()
{
    return "QVDocxTable";
}

QVRect QVDocxTable::displayRect()
{
    return bounds;
}

QVDocxRunPictInfo* QVDocxTable::getPictInfo()
{
    return pictInfo;
}

// A table without rows writes nothing: readers refuse a w:tbl that holds no w:tr, and there
// is no text to keep. Rows and their writers arrive with the table detection.
void QVDocxTable::writeWithXMLWriter(QVXMLFileWriter*)
{ }

// The same for plain text: no rows, no text.
void QVDocxTable::writeWithWriter_TXT(QVTextFileWriter*, bool)
{ }

// Call this before choosing an in-flow or in-box placement: it always ends up floating, with
// isInFloatTextBox false. It also sets the borders whose left width the in-box placement reads.
void QVDocxTable::convertToXMLProperty()
{
    changeXMLPropertyTextWrappingToAround();
    tblProperty.borders = QVDocxUtilities::defaultTableBorders();
    tblProperty.rowCount = 0;
    tblProperty.columnCount = 0;
    // Grid, row and cell properties come from the rows; a table without rows keeps the
    // default grid and borders.
    QVReleaseAndClear(pictInfo);
    // The picture info is a snapshot of bounds, so a later change to bounds shows in getPictInfo()
    // only after another call. A pointer taken from getPictInfo() earlier should not be kept
    // across this call, since the table drops its reference above.
    pictInfo = new QVDocxTextBoxInfo();
    pictInfo->displayX = bounds.origin.x;
    pictInfo->displayY = bounds.origin.y;
    pictInfo->displayWidth = bounds.size.width;
    pictInfo->displayHeight = bounds.size.height;
    pictInfo->filled = false;
    pictInfo->stroked = false;
    pictInfo->strokeweight = 1.0f;
    pictInfo->rotation = 0.0f;
}

// Every placement starts from no floating position, left alignment and an indent in twips.
static void resetPlacement(QVDocx_TblPr& tblPr)
{
    tblPr.position = QVDocxUtilities::defaultTblpProperty();
    tblPr.justification = 0;
    tblPr.indentType = QVDocx_Width_Type_Dxa;
}

void QVDocxTable::changeXMLPropertyTextWrappingToAround()
{
    resetPlacement(tblProperty);
    isInFloatTextBox = false;
    tblProperty.position.vertAnchor = QVDocx_Anchor_Type_Page;
    tblProperty.position.horzAnchor = QVDocx_Anchor_Type_Page;
    tblProperty.position.tblpX = bounds.origin.x;
    tblProperty.position.tblpY = bounds.origin.y;
    // With bounds at x 120 and a left margin of 100, a nested table gets tblpX 20, while a
    // top-level table keeps 120.
    if (superTable != nullptr) {
        // A nested table counts from its cell, whose corner the cell put into the margins.
        tblProperty.position.tblpX -= sectProperty.margins.left;
        tblProperty.position.tblpY -= sectProperty.margins.top;
    }
    tblProperty.indent = 0.0f;
}

void QVDocxTable::changeXMLPropertyTextWrappingToNone()
{
    resetPlacement(tblProperty);
    isInFloatTextBox = false;
    tblProperty.position.vertAnchor = QVDocx_Anchor_Type_None;
    tblProperty.position.horzAnchor = QVDocx_Anchor_Type_None;
    // A blank frame whose x is zero or negative counts as not set, and the left margin takes its
    // place. A table at x 90 in a band starting at 72 gets an indent of 18; one that begins left
    // of the reference gets a negative indent.
    const float from = blankFrame.origin.x > 0.0f ? blankFrame.origin.x : sectProperty.margins.left;
    tblProperty.indent = bounds.origin.x - from;
}

void QVDocxTable::changeXMLPropertyTextWrappingToNoneInFloatTextBox()
{
    resetPlacement(tblProperty);
    isInFloatTextBox = true;
    tblProperty.position.vertAnchor = QVDocx_Anchor_Type_None;
    tblProperty.position.horzAnchor = QVDocx_Anchor_Type_None;
    // Reads the borders as they stand now, so changing them afterwards does not move the indent.
    tblProperty.indent = tblProperty.borders.left.size;
}

QVDocxParagraph* QVDocxTable::getDefaultParagraph()
{
    return defaultParagraph;
}
