#pragma once
// A gradient fill: from a starting colour to an ending one across the view at an angle, or one
// flat colour when there is no ending colour or both are the same. The angle is in degrees,
// counter-clockwise from the +x axis with y pointing up, as the design states it: 0 runs left
// to right, 90 bottom to top, 270 top to bottom.
#include <optional>

#include "app/images/QVImageGeometry.h"
#include "app/list/QVControlColor.h"

// Where, in a rectangle of the toolkit (origin top left, y down), the starting colour (x0, y0)
// and the ending colour (x1, y1) lie: a line through the rectangle's centre, long enough that
// its ends touch the farthest corners, so the whole rectangle is covered by the ramp.
struct QVGradientLine {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class QVColorViewLook {
public:
    QVColorViewLook() = delete;

    static constexpr QVControlColor kDefaultStartingColor = QVControlColor::white(0.95, 1);
    static constexpr QVControlColor kDefaultEndingColor = QVControlColor::white(0.86, 1);
    static constexpr int kDefaultAngle = 270;

    static bool fillsFlat(const QVControlColor& starting,
                          const std::optional<QVControlColor>& ending)
    {
        return !ending || *ending == starting;
    }

    static QVGradientLine gradientLine(const QVRectD& rect, double angleDegrees);
};
