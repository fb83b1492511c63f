#pragma once
// Base of the tool's runs: reading position, run property and geometry, and the operations
// that order runs by reading position.
//
// Ownership: reference-counted. The finders answer borrowed runs of the array they were given.
#include <cstdint>

#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "docx/writers/text2docx/QVText2DocxObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVArray;

class QVText2DocxRun : public QVText2DocxObject {
public:
    QVText2DocxRun();
    // A new run with the same scan index and length, run property, geometry and annotation
    // fields, owned by the caller.
    QVText2DocxRun* copy() override;
    const char* className() override { return "QVText2DocxRun"; }
    // The zero rectangle here.
    virtual QVRect displayRect() { return QVRectZero; }

    void setPdfScanIndex(int index) { pdfScanIndex = index; }
    // True when the two scan indices are equal or differ by 1.
    bool isPDFScanIndexContinue(QVText2DocxRun* other) const;

    // Sorts the runs by ascending scan index, then numbers them 0, 1, 2 ... with length 1.
    static void UpdateRunArrayPDFScanIndex(QVArray* runs);
    // Sorts the same way; true when run i has scan index i (true for an empty array).
    static bool IsPDFScanIndexContinue(QVArray* runs);
    // The run with the largest scan index, the earliest among equals; null for none.
    static QVText2DocxRun* FindMaxPDFScanIndex(QVArray* runs);
    // points / 72 x 914,400.
    static int64_t PointToEmus(float points);

    int32_t pdfScanIndex = 0;
    QVDocx_RPr rProperty;
    QVPDFCTMInfo geometry{};
    int32_t pdfScanLength = 1;
    bool isAnnotation = false;
    int32_t pdfAnnotationIndex = 0;
};

// qsort comparators over array slots: ascending scan index; ascending element count.
int QVText2DocxRun_Comparator_SortRunByPDFScanIndexAscending(const void* a, const void* b);
int QVText2DocxRun_Comparator_SortByArrayCountAscending(const void* a, const void* b);
