#pragma once
// All pages in one sheet: takes the sheet models of the pages in page order (columns, rows,
// merged ranges), appending each page below the rows taken so far or to the right of the
// columns, and at the end writes the one worksheet part or the one CSV file.
//
// Appending renumbers the page's rows (or columns) in place, and through them the positions of
// their cells' items and of the page's merged ranges. The offset is the highest row (column)
// number used so far, so pages never share a row even when a page's numbers have gaps.
//
// Flat memory: a page's cells are rendered when it is appended (their shared-string and style
// indices are fixed by then) into a spill file beside the part, and the page is not kept.
// Below each other, rows only follow earlier ones, so the spill holds the rows as the part
// will; beside each other, rows of one number gather cells from every page, so the spill
// holds each page's piece of a row and an index (a few bytes per piece) puts them together.
// Only the column widths, the corners of the merged ranges and that index stay in memory. This relies on
// what the sheet builder guarantees of a page: one row per number, numbered from 1, each
// cell's item in its row.
//
// Concurrency: none of its own. The document calls it under its mutex, or while packaging
// after the page workers have ended.
//
// Ownership: reference-counted. The writer retains its path and copies of the column records;
// pages are only read (and renumbered) while they are appended.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/QVObject.h"

class QVArray;
class QVExcelPage;
class QVExcelRow;
class QVExcelSheetSpill;
class QVString;
class QVXMLFileWriter;

class QVExcelAIOSWriter : public QVObject {
public:
    enum class Output { Worksheet, CSV };

    // Retains the path and creates the spill beside it (its folder is created). A spill that
    // cannot be created makes the write fail.
    QVExcelAIOSWriter(QVString* sheetPath, Output output);
    // Removes the spill when it is still there.
    ~QVExcelAIOSWriter() override;

    QVExcelAIOSWriter* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Appends the page below the rows taken so far; null is ignored. The first page decides
    // the layout: a page appended the other way afterwards is left out and fails the write.
    void collectPageXMLToRow(QVExcelPage* page);
    // Appends the page to the right of the columns taken so far; null is ignored.
    void collectPageXMLToColumn(QVExcelPage* page);
    // The worksheet part at sheetPath (Output::Worksheet only). False when it, or any row
    // spilled before, could not be written completely. One write per writer: the spill is
    // removed by it.
    bool writePageSheet();
    // The CSV file at sheetPath in UTF-16LE (Output::CSV only); nothing is written without
    // items (answers true). False when the file or the spill could not be written.
    bool writePageCSV();
    // Whether the last write left out rows, columns or cells beyond the sheet limits.
    bool isLimitExceeded() const { return limitExceeded_; }

    // The highest row / column number used by the pages taken (0 when none).
    int highestRowNumber();
    int highestColumnNumber();

    // Never null.
    QVString* sheetPath = nullptr;

private:
    enum class Layout { None, Below, Beside };
    struct MergedRange {
        unsigned int startRow = 0;
        unsigned int startColumn = 0;
        unsigned int endRow = 0;
        unsigned int endColumn = 0;
    };
    // Where one page's piece of a row (or CSV line) lies in the spill.
    struct Piece {
        uint64_t offset = 0;
        uint64_t length = 0;
    };
    // A row beside other pages': the attributes of the first page that had it (a stand-in
    // row without cells, retained) and the pieces of cells in page order.
    struct GatheredRow {
        QVExcelRow* header = nullptr;
        std::vector<Piece> pieces;
    };
    // A CSV line beside other pages': the column of its last cell and its pieces.
    struct GatheredLine {
        int counter = 1;
        std::vector<Piece> pieces;
    };

    bool takeLayout(Layout layout);
    void noteAppendedPage(QVExcelPage* page);
    void keepMergedRanges(QVExcelPage* page);
    void writeMergedRanges(QVXMLFileWriter* writer, bool* limitExceeded);
    void mergeColumnsBelow(QVExcelPage* page);
    void spillRowsBelow(QVExcelPage* page);
    void gatherRowsBeside(QVExcelPage* page);
    void spillLinesBelow(QVExcelPage* page);
    void gatherLinesBeside(QVExcelPage* page);
    bool spillPiece(const std::string& text, Piece* piece);
    bool copyPieces(const std::vector<Piece>& pieces, QVXMLFileWriter* writer);
    bool writeGatheredRows(QVXMLFileWriter* writer, bool* limitExceeded);
    bool writeSpilledRows(QVXMLFileWriter* writer);
    bool writeCSVFile(bool* written);

    Output output_;
    Layout layout_ = Layout::None;
    std::unique_ptr<QVExcelSheetSpill> spill_;
    // Renders rows into the spill (worksheet output only).
    QVXMLFileWriter* spillWriter_ = nullptr;
    // QVExcelColumn records without cells. Never null.
    QVArray* columns_ = nullptr;
    // The merged ranges, corners as the pages gave them (after renumbering): numbers, not
    // objects, since a document can hold tens of thousands (worksheet output only).
    std::vector<MergedRange> mergedRanges_;
    std::vector<GatheredRow> gatheredRows_;
    std::map<int, GatheredLine> gatheredLines_;
    // CSV below each other: the lines already in the spill, in order.
    int spilledLines_ = 0;
    // A page came with the other layout.
    bool layoutBroken_ = false;
    // Rows or cells beyond the sheet limits met while pages were taken.
    bool limitExceededWhileTaking_ = false;
    bool limitExceeded_ = false;
    int highestRow_ = 0;
    int highestColumn_ = 0;
};
