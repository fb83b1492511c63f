#pragma once
// A gap of a text line where the text order breaks, or one of the line's two ends: the free
// rectangle between the run on its left and the run on its right. The column analysis looks
// for gaps that line up over several lines.
//
// Ownership: reference-counted (QVObject). The space holds one reference to each of its runs.
#include <string>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVDocxRunText;

class QVDocxRunTextLineSpace : public QVObject {
public:
    QVDocxRunTextLineSpace() = default;
    ~QVDocxRunTextLineSpace() override;

    QVDocxRunTextLineSpace* retain() override;
    const char* idClassName() override;
    // "QVDocxRunTextLineSpace".
    const char* className() override;
    // The rectangle and both runs' descriptions while logging is on, else idClassName().
    // Owned by the space, valid until the next call.
    const char* descriptionN(int level) override;

    // A new space (owned by the caller) between left and right; null when both are null.
    // Right only (the line's start): from x 0 to the run. Left only (the line's end): from the
    // run's right edge on, kOpenEndWidth wide. Both: the gap between them, or for overlapping
    // runs a sliver 0.2 wide centred on the right run's left edge. Top and height are the left
    // run's (the right run's at the line's start).
    static QVDocxRunTextLineSpace* NewRunTextLineSpaceWithLeftRunText(QVDocxRunText* left,
                                                                      QVDocxRunText* right);

    // Width of the space after a line's last run: open to the right.
    static constexpr float kOpenEndWidth = 99999.9f;

    QVRect spaceRect = {{0, 0}, {0, 0}};
    // Retained; null at the line's start.
    QVDocxRunText* leftRunText = nullptr;
    // Retained; null at the line's end.
    QVDocxRunText* rightRunText = nullptr;

private:
    std::string description_;
};
