#pragma once
// The colours of a batch-list row: its hover fill, its selection and its separator, light and
// dark. Components are 0..1; the toolkit draws with them.
struct QVRowColor {
    double red, green, blue, alpha;
};

struct QVHoverRowLook {
    // Light rows: a faint blue wash while hovered, a stronger one when selected.
    static constexpr QVRowColor kHoverFill{0.55, 0.8, 0.98, 0.1};
    static constexpr QVRowColor kSelectionFill{0.55, 0.8, 0.98, 0.6};
    // Dark rows: a trace of white while hovered, a dark grey selection.
    static constexpr QVRowColor kHoverFillDark{double(0.7f), double(0.7f), double(0.7f), 0.05};
    static constexpr QVRowColor kSelectionFillDark{0.16, 0.16, 0.16, 1};
    static constexpr QVRowColor kSelectionStroke{0.52, 0.52, 0.52, 1};
    static constexpr double kSelectionStrokeWidth = 0.5;
    // A 1-point line at the bottom of every row.
    static constexpr QVRowColor kSeparator{0.8, 0.8, 0.8, 1};
    static constexpr double kSeparatorHeight = 1;

    static QVRowColor hoverFill(bool dark) { return dark ? kHoverFillDark : kHoverFill; }
    static QVRowColor selectionFill(bool dark)
    {
        return dark ? kSelectionFillDark : kSelectionFill;
    }
};
