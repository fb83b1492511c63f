#pragma once
// A page section: one horizontal band of a page, of a text box or of a table cell, whose text
// is laid out in one or more columns. The section owns its text lines grouped by column, its
// paragraphs by column, the blank paragraphs above its text and the tables in its band; its
// write list (writeObjectArray: separators, property objects, paragraphs and tables in output
// order) is what the DOCX and plain-text writers walk.
//
// Ownership: reference-counted (QVDocxObject). The section owns its arrays (one reference to
// each element), holds one reference to previousSection and borrows page. The column list of
// its section record is its own: the destructor frees it.
#include "docx/writers/model/QVDocxObject.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVArray;
class QVDocxPage;
class QVDocxParagraph;

// Where a section lies.
typedef int32_t QVDocx_SectionArea;
enum : QVDocx_SectionArea {
    QVDocx_SectionArea_Page = 0,
    QVDocx_SectionArea_TextBox = 1,
    QVDocx_SectionArea_TableCell = 2,
};

class QVDocxPageSection : public QVDocxObject {
public:
    // Empty arrays (the write list is made on first use), zero frames, hidden section record.
    QVDocxPageSection();
    ~QVDocxPageSection() override;

    QVDocxPageSection* retain() override;
    const char* idClassName() override;
    // "QVDocxPageSection".
    const char* className() override;

    // Every object of the write list gets the section's record as its section-property
    // reference; ignorable paragraphs are skipped; the rest write themselves. The flag is not
    // used.
    void writeWithXMLWriter(QVXMLFileWriter* writer, bool flag);
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // The same in plain text, with at most two blank paragraphs in a row.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;

    // New array (caller releases) of every text run of the section's paragraphs.
    QVArray* collectAllRunTextArray();
    // The last paragraph of list, searched from its end; with includeSectionCarriers false a
    // paragraph whose section record is present is passed over. Borrowed, or null.
    static QVDocxParagraph* LastParagraph(QVArray* list, bool includeSectionCarriers);
    // Appends an object to the write list, creating it when missing.
    void addWriteObject(QVDocxObject* object);

    // Owned: QVArray of QVArray of QVDocxRunTextLine, one per column.
    QVArray* columnGroupArray = nullptr;
    // Borrowed; may be null.
    QVDocxPage* page = nullptr;
    QVDocx_SectPr sectProperty;
    QVDocx_SectionArea sectionArea = QVDocx_SectionArea_Page;
    bool isDocumentFirstPage = false;
    bool isDocumentLastPage = false;
    bool isPageHeadSection = false;
    bool isPageFootSection = false;
    QVRect sectionFrame = {{0, 0}, {0, 0}};
    QVRect columnGroupFrame = {{0, 0}, {0, 0}};
    // Owned: QVArray of QVArray of paragraphs (and tables), one per column.
    QVArray* columnParagraphArray = nullptr;
    // One reference; may be null.
    QVDocxPageSection* previousSection = nullptr;
    // Owned: QVDocxParagraph elements.
    QVArray* headBlankParagraphArray = nullptr;
    float footBlankHeight = 0.0f;
    // Owned: QVDocxTable elements.
    QVArray* tableArray = nullptr;
    QVArray* floatTableArray = nullptr;
    // Owned; null until first used.
    QVArray* writeObjectArray = nullptr;
};
