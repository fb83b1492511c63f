#pragma once
// The styles part of one workbook: number formats, fonts, fills, borders, cell style formats,
// cell formats and named cell styles. It starts with the defaults every workbook has (one font,
// two fills, one border, one cell style format, one cell format, the "Normal" cell style over
// that cell style format) and grows while page workers build their sheets: each collect call
// answers the id of an equal entry or appends a new one.
//
// Concurrency: number formats, fonts, fills and cell formats each have a mutex of their own;
// a collect call searches and extends its list under that mutex alone (the locks are never
// nested), so an id is never handed out twice and an equal entry never added twice. The other
// lists do not change after construction.
//
// Ownership: reference-counted. The style owns its lists, which retain their elements.
// Element getters answer borrowed pointers, valid while the style lives.
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "xlsx/records/QVExcelUtilities.h"

class QVArray;
class QVExcelStyleFont;
class QVString;
struct QVExcelOptionValues;

class QVExcelStyle : public QVObject {
public:
    // The workbook's own number formats start at this id; lower ids are built in.
    static constexpr int kFirstCustomNumFmtId = 176;
    // The built-in text format of text cells.
    static constexpr int kTextNumFmtId = 49;

    // The styles under the default options.
    QVExcelStyle();
    // The styles of a workbook converted under the options (whether cell formats wrap text).
    explicit QVExcelStyle(const QVExcelOptionValues& options);
    ~QVExcelStyle() override;

    QVExcelStyle* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // The id of the number format with an equal code, or a new one: the smallest id from 176
    // up that no format uses yet. -1 for a null code.
    int collectNumberFormat(QVString* code);
    // Whether a number format has this id; the caller holds the number-format lock.
    bool existNumberFormat_NoLock(int numFmtId);
    // The index of the first equal font (isEqualToFont), or the font appended (retained).
    // -1 for a null font.
    int collectStyleFonts(QVExcelStyleFont* font);
    // The sheet whose page the calling thread parses and builds (0: none). Fonts are written in
    // the order of their first use by sheet number and, within a sheet, by the order of use on
    // that sheet: the part is the same whichever worker reached a font first. Thread-local;
    // the page sets it on its worker when it joins the workbook.
    static void SetCollectingSheet(int sheetNumber);
    // The calling thread's sheet, as last set.
    static int CollectingSheet();
    // Cells get no background fill: always 0.
    int getFillIdWithCellFrame(QVRect frame);
    // The index of the first cell format with these ids and an equal alignment, or a new one
    // (applyAlignment 1, border and style format 0). An id outside its list counts as 0, so a
    // written format never points at a missing entry.
    int collectCellXfs(int numFmtId, int fontId, int fillId, const QVExcel_Xf_Alignment& alignment);
    // collectCellXfs(49, fontId, 0, alignment of the two names without wrapping).
    int collectCellXfs(int fontId, const char* horizontal, const char* vertical);

    // Writes "/xl/styles.xml" below the work folder (the folder "/xl" is created when
    // missing); the cell formats wrap text when wrapText is set. False when the part could not
    // be created or not every byte reached it.
    bool writeAllStylesToFolder(QVString* workFolder);

    // Counts, read under the list's lock.
    long numberFormatCount();
    long fontCount();
    long fillCount();
    long cellXfCount();

    // The options' wrap-text setting, fixed at construction.
    const bool wrapText;

    QVArray* numFmts = nullptr;
    QVArray* fonts = nullptr;
    QVArray* fills = nullptr;
    QVArray* borders = nullptr;
    QVArray* cellStyleXfs = nullptr;
    QVArray* cellXfs = nullptr;
    QVArray* cellStyles = nullptr;
    QVArray* dxfs = nullptr;
    QVArray* tableStyles = nullptr;

private:
    // collectStyleFonts under the font lock.
    int collectStyleFontLocked(QVExcelStyleFont* font);
    // collectNumberFormat under the number-format lock.
    int collectNumberFormatLocked(QVString* code);
    // collectCellXfs under its locks; *asAsked tells whether every id was used as given.
    int collectCellXfsLocked(int numFmtId, int fontId, int fillId,
                             const QVExcel_Xf_Alignment& alignment, bool* asAsked);
    // The fonts' positions in the written part, by current index (under fontsMutex_).
    std::vector<int> writtenFontOrder();

    // Per font, the (sheet, use) of its earliest use; the defaults come first.
    std::vector<std::pair<int, long>> fontFirstUse_;
    // Uses counted so far per sheet.
    std::map<int, long> fontUses_;
    std::mutex numFmtsMutex_;
    std::mutex fontsMutex_;
    std::mutex fillsMutex_;
    std::mutex cellXfsMutex_;
    // Distinct for every style made in the process.
    const uint64_t serial_ = NextSerial();
    static uint64_t NextSerial();
};
