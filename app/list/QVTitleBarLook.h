#pragma once
// The drawn title band at the top of a window: its height, where its two gradients meet, their
// colours, and the title's attributes. The band reaches from the band's top (0) down.
#include "app/list/QVControlColor.h"

struct QVTitleBarGradient {
    QVControlColor top, bottom;
};

class QVTitleBarLook {
public:
    QVTitleBarLook() = delete;

    // Used when the window has no frame of its own to measure (frameless or offscreen): the
    // usual height of a window's title bar, in points.
    static constexpr int kFallbackBandHeight = 22;
    static constexpr double kCornerRadius = 4;
    static constexpr double kTitleFontSize = 13;
    static constexpr double kTitleShadowAlpha = 0.45;
    // The title sits this much below the band's middle.
    static constexpr int kTitleDrop = 2;
    static constexpr const char* kTitle = "Halvern";

    static constexpr QVTitleBarGradient kUpper{QVControlColor::rgb255(222, 157, 10),
                                               QVControlColor::rgb255(200, 130, 10)};
    static constexpr QVTitleBarGradient kLower{QVControlColor::rgb255(200, 130, 10),
                                               QVControlColor::rgb255(174, 100, 10)};

    // The band's height: that of the window's title bar (its frame above the content), or the
    // fallback when that is not above 0; never taller than the view.
    static int bandHeight(int titleBarHeight, int viewHeight);
    // The upper gradient covers rows [0, split), the lower one [split, height).
    static int split(int bandHeight) { return bandHeight / 2; }
};
