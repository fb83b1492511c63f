#pragma once
// Base of every run of the model: text runs, tab runs and the drawing runs (paths, images,
// tables, text boxes, text paths). A run remembers where the page content produced it (its
// scan index), carries its run properties and the glyph-box geometry the page analysis
// computed for it, and occupies a rectangle on the page (displayRect, zero in the base).
//
// Ownership: reference-counted (QVDocxObject). paragraphProperty is borrowed. The static
// array helpers never retain what they answer.
#include <cstdint>

#include "docx/writers/model/QVDocxObject.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "foundation/graphics/QVTransform.h"

class QVArray;

class QVDocxRun : public QVDocxObject {
public:
    // Run properties at QVDocxUtilities::defaultRProperty(); everything else as below.
    QVDocxRun();
    ~QVDocxRun() override;

    // A new QVDocxRun with every field below except containerFrame (zero in the copy); a
    // source whose pdfScanIndex_original is -1 gives the copy its pdfScanIndex there instead.
    // Owned by the caller.
    QVDocxRun* copy() override;
    QVDocxRun* retain() override;
    const char* idClassName() override;
    // "QVDocxRun".
    const char* className() override;

    // The three writers of the base, writing nothing.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;
    void writeWithWriter_HTML(QVHTMLFileWriter* writer, bool flag) override;
    // The rectangle the run occupies on the page; the zero rectangle here.
    virtual QVRect displayRect() const;

    // Sets pdfScanIndex, and pdfScanIndex_original too while that is still -1.
    void setPdfScanIndex(long index);
    // True when the two scan indices are equal or differ by exactly 1.
    bool isPDFScanIndexContinue(QVDocxRun* other);

    // Sorts the runs in place by ascending pdfScanIndex (equal indices in no set order), then
    // numbers them 0, 1, 2 ... in that order; a run without a first index takes its new one
    // as such; every pdfScanLength becomes 1. Elements that are not runs are moved behind the
    // runs and left unnumbered. Null does nothing.
    static void UpdateRunArrayPDFScanIndex(QVArray* runs);
    // Sorts the runs in place by ascending pdfScanIndex; true when the run at position i has
    // index i for every i. An empty or null array gives true.
    static bool IsPDFScanIndexContinue(QVArray* runs);
    // The run with the largest pdfScanIndex, the earliest of equals; null for null or empty.
    // Borrowed.
    static QVDocxRun* FindMaxPDFScanIndex(QVArray* runs);
    // points / 72 x 914400 in single precision (one point is 12,700 EMU).
    static float PointToEmus(float points);

    // Position in the page's scan order.
    int64_t pdfScanIndex = 0;
    // The paragraph property in effect while the run's paragraph is written as HTML; valid
    // only during that write. Borrowed.
    QVDocx_PPr* paragraphProperty = nullptr;
    QVDocx_RPr rProperty;
    // Glyph-box geometry of the run (baseline, edges, frame, em box).
    QVPDFCTMInfo ctmInfo = {};
    // Page rotation in degrees when the run was scanned.
    int32_t pageRotation = 0;
    // The first scan index the run ever received; -1 until then.
    int64_t pdfScanIndex_original = -1;
    // Scan positions the run covers (a merged run covers several).
    int64_t pdfScanLength = 1;
    // Taken from the graphics state: the page analysis drops such runs first.
    bool isRemoved = false;
    // Produced while the page's annotations were drawn, and which one.
    bool isAnnotation = false;
    int32_t pdfAnnotationIndex = 0;
    // Form-nesting depth at scan time.
    int32_t formDepth = 0;
    // Made from a shading or pattern fill.
    bool isShading = false;
    // Made from OCR results.
    bool isOCR = false;
    // Set by the OCR page parser on text recognised in a CJK language.
    bool isOCRCJK = false;

protected:
    // Copies every run field of `source` (copy()'s rule) into this run, and the object fields
    // except containerFrame; for the copies of subclasses.
    void copyRunFieldsFrom(const QVDocxRun* source);
};
