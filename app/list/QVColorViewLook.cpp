#include "app/list/QVColorViewLook.h"

#include <cmath>
#include <numbers>

QVGradientLine QVColorViewLook::gradientLine(const QVRectD& rect, double angleDegrees)
{
    const double radians = angleDegrees * std::numbers::pi / 180;
    // The angle is stated with y up; the rectangle has y down.
    double dx = std::cos(radians);
    double dy = -std::sin(radians);
    // Whole quarter turns land exactly on an axis, not a hair beside it.
    if (std::fabs(dx) < 1e-12) {
        dx = 0;
    }
    if (std::fabs(dy) < 1e-12) {
        dy = 0;
    }
    const double half = (rect.width * std::fabs(dx) + rect.height * std::fabs(dy)) / 2;
    const double cx = rect.x + rect.width / 2;
    const double cy = rect.y + rect.height / 2;
    return {cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half};
}
