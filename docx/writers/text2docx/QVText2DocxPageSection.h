#pragma once
// The one page section of the text-to-DOCX tool: the page's text area divided into 1 to 10
// equal columns, one group of paragraphs per column (the text goes into the first, each
// further column starts with one blank paragraph), and the write list built from the groups,
// which ends with the document's final section properties.
//
// Ownership: reference-counted. The section owns its groups, blank arrays, write list and the
// column array of its section record (a copy gets an array of its own); it retains its previous
// section and does not retain its page.
#include <cstdint>

#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "docx/writers/text2docx/QVText2DocxObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVArray;
class QVString;
class QVText2DocxPage;
class QVText2DocxParagraph;

class QVText2DocxPageSection : public QVText2DocxObject {
public:
    // Column counts are held to this range: more columns than this are not a page layout.
    static constexpr int kMinColumns = 1;
    static constexpr int kMaxColumns = 10;
    // Space between columns, points.
    static constexpr float kColumnSpacing = 20.0f;

    QVText2DocxPageSection();
    // The record is taken as it is, listed columns included.
    explicit QVText2DocxPageSection(QVDocx_SectPr sectPr);
    ~QVText2DocxPageSection() override;
    // A new section with the same fields, its own copies of the arrays,
    // the same previous section and write list (retained). Owned by the caller.
    QVText2DocxPageSection* copy() override;
    const char* className() override { return "QVText2DocxPageSection"; }
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;

    void setupPageWithColumNumber(int columnCount);
    // Null for fewer than 2 columns; otherwise the section's listed columns (borrowed).
    QVDocx_Col* createSectProperty_Cols(int columnCount);
    void addParagraphToColumWithText(QVString* text, QVDocx_RPr rPr, QVDocx_PPr pPr,
                                     QVRect columnFrame, int columnIndex);
    // Appends object (retained) to the group of the column, the index held to the groups;
    // nothing happens when there are none.
    void addObjectToColumn(QVText2DocxObject* object, int columnIndex);
    void createXMLObjects();

    // Lookups; borrowed results, null when none.
    QVText2DocxParagraph* lastParagraph(bool fromWriteList);
    QVText2DocxParagraph* firstParagraph(bool fromWriteList);
    QVText2DocxParagraph* firstTextParagraph(bool fromWriteList);
    // Autoreleased array of every paragraph of every group, in order.
    QVArray* collectAllParagraphs();
    // Takes amount off each group's first space before, the rest off its last space after;
    // answers what was left over in the last group (the amount when there are no groups).
    float moveUpParagraphIfNeed(float amount);
    int32_t verticalAlignment() const { return sectProperty.verticalAlignment; }

    // Borrowed.
    QVArray* paragraphGroups() const { return paragraphGroupArray_; }
    QVArray* writeObjects() const { return writeObjects_; }

    QVText2DocxPage* page = nullptr;
    QVDocx_SectPr sectProperty;
    int32_t sectionArea = 0;
    bool isDocumentFirstPage = false;
    bool isDocumentLastPage = false;
    bool isPageHeadSection = false;
    bool isPageFootSection = false;
    QVRect sectionFrame = QVRectZero;
    QVRect columnGroupFrame = QVRectZero;
    float footBlankHeight = 0.0f;

private:
    void writeContentWithTableArray();
    void writeBeforeBlankParagraphs(QVText2DocxParagraph* paragraph);
    void evenColumnEnds();

    QVArray* paragraphGroupArray_ = nullptr;
    QVText2DocxPageSection* previousSection_ = nullptr;
    QVArray* headBlankParagraphArray_ = nullptr;
    QVArray* footBlankParagraphArray_ = nullptr;
    QVArray* writeObjects_ = nullptr;
};
