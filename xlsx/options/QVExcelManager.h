#pragma once
// The process-wide holder of the running conversion's spreadsheet options. The exporter reads
// it once, as values() when the conversion begins, and hands those values down the spreadsheet
// pipeline; no stage below reads the holder. Its predicates answer the same for callers
// outside the pipeline.
//
// Life cycle: the converter destroys and re-creates the holder and calls setOptions() before
// every spreadsheet conversion, while no conversion runs; during a conversion the holder is
// only read, so it has no lock of its own.
//
// Ownership: the holder belongs to the process (DestoryInstance() frees it). The options
// record is borrowed and never freed here; it must outlive the conversion.
#include "converter/base/options/QVPDFFormatOptions.h"
#include "xlsx/options/QVExcelOptionValues.h"

class QVString;

class QVExcelManager {
public:
    QVExcelManager(const QVExcelManager&) = delete;
    QVExcelManager& operator=(const QVExcelManager&) = delete;

    // The holder, created on first use with the separator "," and no options. Borrowed.
    static QVExcelManager* SharedInstance();
    // Frees the holder and clears the process-wide pointer; nothing when there is none.
    static void DestoryInstance();

    // Stores the pointer (borrowed) and derives the thousands separator from
    // thousandSeparator: 0 "", 2 ".", 3 " ", 4 "'", any other value ",".
    void setOptions(QVPDF2ExcelOptions* options);
    // The stored record, or null before setOptions().
    QVPDF2ExcelOptions* options() const { return excelOptions; }

    // The separator text (borrowed, owned by the holder); empty means "detect from the number".
    QVString* thousandSeparatorText;
    // Borrowed; null until setOptions(). Without a record the predicates answer as for a
    // default-constructed one.
    QVPDF2ExcelOptions* excelOptions;

    // What the stored record selects, with the separator text above, as values to hand on.
    QVExcelOptionValues values() const;

    int overlapTextOption() const;
    bool isNeedValidNumbers() const;
    bool isNeedDefaultFontName() const;
    bool isNeedDefaultFontSize() const;
    bool isNeedDefaultColumnWidth() const;
    bool isNeedDefaultRowHeight() const;
    bool isNeedWrapText() const;
    bool isNeedMergeCells() const;
    bool isSpecialVersion() const;
    bool isNeedCollectFills() const;
    bool isAllInOneSheetEnabled() const;
    bool isAllInOneSheetAddToRow() const;

private:
    QVExcelManager();
    ~QVExcelManager();

    // The record the predicates read: the stored one, or the defaults when none is stored.
    const QVPDF2ExcelOptions& current() const;
};
