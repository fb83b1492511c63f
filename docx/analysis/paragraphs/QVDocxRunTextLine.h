#pragma once
// One line of text runs sharing a baseline: the unit between runs and the columns, sections and
// paragraphs built from them. It keeps its runs left to right, its frame, its baseline (the
// lowest of its runs'), the scan range the runs cover and the greatest height of their frames,
// which the paragraph writer measures line shortfalls against.
//
// Ownership: reference-counted (QVObject). The line owns its arrays and lineText and holds one
// reference to each run.
#include <cstdint>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVArray;
class QVString;

class QVDocxRunTextLine : public QVObject {
public:
    // Empty arrays and text, zero frame; largest run height 5 (no run yet).
    QVDocxRunTextLine();
    // The same, then setRunTextArray(runs).
    explicit QVDocxRunTextLine(QVArray* runs);
    ~QVDocxRunTextLine() override;

    // A new line with the same frame, baseline, scan range and run height, a copy of lineText,
    // the same spaces (shared) and the same runs. Owned by the caller.
    QVDocxRunTextLine* copy() override;
    QVDocxRunTextLine* retain() override;
    const char* idClassName() override;
    // "QVDocxRunTextLine".
    const char* className() override;

    // runTextArray becomes a new array of the given runs (empty for null); then updateLineInfo.
    void setRunTextArray(QVArray* runs);
    // Appends the runs (no merging, no reordering); then updateLineInfo.
    void addRunTextArray(QVArray* runs);
    // Frame, baseline, scan range and largest run height from the runs; nothing for null or
    // empty.
    void updateLineInfo(QVArray* runs);
    // The greatest height of the frames of the line's runs; 5 before any run was measured.
    float maxRunHeight() const { return maxRunHeight_; }

    // Owned; QVDocxRunText elements.
    QVArray* runTextArray = nullptr;
    // Owned, never null.
    QVString* lineText = nullptr;
    QVRect lineFrame = {{0, 0}, {0, 0}};
    float wordSingleLineHeight = 0.0f;
    // Owned; the text-order gaps of the line.
    QVArray* lineSpaceArray = nullptr;
    float yBase = 0.0f;
    int64_t pdfScanIndexMin = 0;
    int64_t pdfScanIndexMax = 0;

    // The height a line has before any run is measured.
    static constexpr float kDefaultRunHeight = 5.0f;

private:
    float maxRunHeight_ = kDefaultRunHeight;
};
