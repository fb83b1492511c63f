#pragma once
// The fill of the translucent cover laid over a pane while it must not be used: it keeps the
// pane faintly visible and takes every click.
#include "app/list/QVControlColor.h"

struct QVCoverLook {
    static constexpr QVControlColor kLightFill = QVControlColor::white(1, 0.9);
    static constexpr QVControlColor kDarkFill = QVControlColor::white(0, 0.82);

    static constexpr QVControlColor fill(bool dark) { return dark ? kDarkFill : kLightFill; }
};
