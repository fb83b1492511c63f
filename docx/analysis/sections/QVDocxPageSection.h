#pragma once
// A page section: one horizontal band of a page, of a text box or of a table cell, whose text
// is laid out in one or more columns. The section owns its text lines grouped by column, its
// paragraphs by column, the blank paragraphs above its text and the tables in its band; its
// write list (writeObjectArray: separators, property objects, paragraphs and tables in output
// order) is what the DOCX and plain-text writers walk.
//
// Ownership: reference-counted (QVDocxObject). The section owns its arrays (one reference to
// each element), holds one reference to previousSection and borrows page.
//
// Members by topic: QVDocxPageSection.cpp (life cycle, queries, the writers),
// QVDocxPageSectionCreate.cpp (cutting runs into sections, line bands, the blank section),
// QVDocxPageSectionColumns.cpp (column layout, head and foot room, lines to paragraphs,
// alignment), QVDocxPageSectionSpacing.cpp (spacing fixes and paragraph merging),
// QVDocxPageSectionWriteList.cpp (the write list, tables in the flow).
#include <atomic>
#include <string>

#include "docx/writers/model/QVDocxObject.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVArray;
class QVDocxPage;
class QVDocxParagraph;
class QVDocxRunTextLine;
class QVDocxTable;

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
    // The same with a copy of sectPr.
    explicit QVDocxPageSection(const QVDocx_SectPr& sectPr);
    ~QVDocxPageSection() override;

    // A new section (owned by the caller) with the same page, record, area, flags, previous
    // section (retained) and frames; its column groups set again through setColumnGroupArray;
    // new arrays of the paragraph columns and head blank paragraphs; the same tables and write
    // list (retained). The source is left untouched.
    QVDocxPageSection* copy() override;
    QVDocxPageSection* retain() override;
    const char* idClassName() override;
    // "QVDocxPageSection".
    const char* className() override;
    // Column count, head blank count, foot room, the four flags, table count and both frames
    // while logging is on, else idClassName(). Owned by the section, valid until the next call.
    const char* descriptionN(int level) override;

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

    // Queries of a finished section (borrowed results, null when none).
    // The first / last paragraph that carries no section record: from the write list, or from
    // the paragraph columns (first column forwards / last column backwards).
    QVDocxParagraph* firstParagraph(bool fromWriteList);
    QVDocxParagraph* lastParagraph(bool fromWriteList);
    // The paragraph a floating object anchored at point is inserted at.
    QVDocxParagraph* getParagraphForInsertPoint(QVPoint point, bool fromWriteList);
    // Takes up to amount points of vertical room out of every paragraph column.
    void moveUpParagraphIfNeed(float amount);

    // Cutting runs into sections (QVDocxPageSectionCreate.cpp).
    // New array (caller owns it) of the sections of a text box or table cell; runs is changed
    // in place (duplicates and blank runs leave it); page receives boxes for oversized
    // initials.
    static QVArray* CreatePageSection(QVArray* runs, const QVDocx_SectPr& sectPr,
                                      QVDocx_SectionArea area, bool isColumnMode, QVDocxPage* page);
    // The steps the page body shares with text boxes and table cells.
    // New array (caller owns it) of the text lines of runs ordered by baseline: runs of one
    // baseline form a line; blank-only groups (and, with trimBlankRuns, the word option that
    // trims blank runs, blank runs) are appended to removed instead. Every line has processed
    // its runs, after the kept runs were numbered again in scan order (so a dropped blank
    // leaves no break in the text order); orderedRuns keeps its runs and their order. With a
    // page, the dropped runs also leave the page's text runs and the page numbers its whole
    // scan order again (updateAllPDFScanIndex) in place of the kept runs' numbering.
    static QVArray* CreateRunTextLineArray(QVArray* orderedRuns, QVArray* removed,
                                           bool trimBlankRuns = true, QVDocxPage* page = nullptr);
    // Oversized initials leave their lines and become text boxes of page (appended to its
    // text-box runs); an initial no box was made for stays in its line; a line left empty
    // leaves lines. lines is re-sorted by top when any was taken.
    static void ExtractOversizedInitials(QVArray* lines, QVDocxPage* page);
    // New array (caller owns it) of the merged column blocks of the lines, top to bottom
    // (QVDocxRunTextColumn): bands, the band walk (column mode), merging and column groups.
    static QVArray* CreateRunTextColumnArray(QVArray* lines, bool isColumnMode, QVDocxPage* page);
    // New array (caller owns it) of bands: arrays of lines sorted by baseline, lines that
    // write as one merged.
    static QVArray* CreateLineArrayMerged(QVArray* lines, bool flag, QVDocxPage* page);
    // A new section (caller owns it) holding one blank 12-point paragraph at the top left of
    // the content area.
    static QVDocxPageSection* BlankPageSectionWithSectProperty(const QVDocx_SectPr& sectPr,
                                                               QVDocx_SectionArea area);

    // Column layout and paragraphs (QVDocxPageSectionColumns.cpp).
    // Takes the column groups (a copy), lays out the columns, head and foot room and builds
    // every column's paragraphs.
    void setColumnGroupArray(QVArray* groups);
    // New array (caller owns it): per group, its lines that write as one line merged, ordered
    // by top. A set cancel flag ends the merging early.
    static QVArray* MergeRunTextLineWithColumGroupArray(QVArray* groups,
                                                        const std::atomic<bool>* cancel = nullptr);
    static void RemoveScriptIfNeed(QVArray* groups);
    void updateColumnGroupFrame();
    void createSectProperty_Cols();
    float minSeparatedColumSpace();
    bool isPageSectionEquallySeparatedColums(float* space);
    static float _minLeftXOfLineArrayA(QVArray* lines);
    static float _maxRightXOfLineArrayA_SpaceBehind(QVArray* lines);
    static int NumberOf(QVArray* lines, QVDocx_PPr_JC align);
    static QVDocx_PPr_JC RecognizeTextAlignTrend(QVArray* lines, QVRect contentFrame,
                                                 QVRect columnFrame);
    static QVDocx_PPr_JC RecognizeTextAlign(QVDocxRunTextLine* line, QVDocxRunTextLine* previous,
                                            QVDocx_PPr_JC previousAlign, QVDocx_PPr_JC trend,
                                            QVRect contentFrame, QVRect columnFrame);

    // Spacing and merging (QVDocxPageSectionSpacing.cpp).
    void optimizeParagraphs();
    void fixErrorHeightSpacingInParagraphs(QVArray* paragraphs);
    // New array (caller owns it) of the paragraph columns; mode is always 3.
    QVArray* autoFitParagraphSpacing(int mode);
    // New array (caller owns it).
    QVArray* mergeParagraphsIfNeed(QVArray* paragraphs);
    // New array (caller owns it) of the leading paragraphs that form one paragraph; align
    // receives the alignment of a group of two or more.
    static QVArray* findMergeParagraphs(QVArray* paragraphs, QVDocx_PPr_JC* align);
    // One paragraph (caller owns one reference).
    static QVDocxParagraph* mergeParagraphs(QVArray* paragraphs, QVDocx_PPr_JC align);
    static bool testAllHeightEnough(QVArray* paragraphs, float distance);
    static bool canBeExtendWidth(QVArray* paragraphs, QVDocx_PPr_JC align);
    static QVDocx_PPr_JC Recognize2LineTextAlignForMerger(QVArray* paragraphs);
    static QVDocx_PPr_JC Recognize3LineTextAlignForMerger(QVArray* paragraphs);
    static QVDocx_PPr_JC Recognize4LineTextAlignForMerger(QVArray* paragraphs);
    static float Ind_MinLeftOfParagraphs(QVArray* paragraphs);
    static float Ind_SubMinLeftOfParagraphs(QVArray* paragraphs);

    // The write list and tables in the flow (QVDocxPageSectionWriteList.cpp).
    void createXMLObjects();
    void createFootBlankParagraphArray();
    void writeContentWithTableArray(QVArray* tables);
    // New arrays (caller owns them).
    static QVArray* InsertTables(QVArray* tables, QVArray* paragraphs, QVArray* before,
                                 QVArray* after);
    static QVArray* CreateParagraphsAndTables(QVArray* tables, bool isBlank, QVRect blankFrame,
                                              QVDocxParagraph* sample, QVArray* before,
                                              QVArray* after);
    static QVArray* FindTablesInBlankFrame(QVRect frame, QVArray* tables);
    // qsort comparator over array slots (not a strict weak order; see the write list).
    static int Comparator_SortTableArraysByXY(const void* a, const void* b);
    static QVRect FrameOfParagraphArray(QVArray* paragraphs, bool flag);
    static bool BorrowParagraph(QVDocxParagraph* paragraph, float amount, bool fromEnd, bool apply);
    static bool BorrowParagraphColumn(QVArray* column, bool fromEnd, bool apply, float amount);
    static bool BorrowParagraphArray0(QVArray* columns, float amount);
    static bool BorrowParagraphArrayN(QVArray* columns, float amount);
    static bool GiveYSpaceByColumn(float amount, bool toStart, QVArray* column);
    static bool GiveYSpaceByColumGroup(float amount, bool toStart, QVArray* columns);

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

private:
    std::string description_;
};
