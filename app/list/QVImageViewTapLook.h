#pragma once
// A clickable image view: what a mouse sequence does to its state, and the wash drawn over the
// image while the pointer is over it. Unlike the image button it has no disabled state.
#include <optional>

#include "app/list/QVControlColor.h"

struct QVImageViewTapState {
    bool mouseInside = false;
    bool mouseDown = false;
};

class QVImageViewTapLook {
public:
    QVImageViewTapLook() = delete;

    static constexpr double kWashRadius = 8;
    static constexpr double kWashAlpha = 0.25;

    // The rounded wash over the view: white while hovered, black while also pressed; none when
    // the pointer is outside.
    static std::optional<QVControlColor> wash(const QVImageViewTapState& state);

    // A press marks the view pressed and notes where the pointer is.
    static void press(QVImageViewTapState& state, bool inside);
    // A release ends the press; answers whether the action is sent: only when a press began in
    // the view and the pointer is inside at the release.
    static bool release(QVImageViewTapState& state, bool inside);
};
