#pragma once
// Geometry values in double precision as the application's views use them, placing one
// rectangle in another, and text forms of these values that read the same in every locale.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

struct QVDoublePoint {
    double x = 0;
    double y = 0;
};

struct QVDoubleSize {
    double width = 0;
    double height = 0;
};

// y grows upwards: the origin is the bottom-left corner.
struct QVDoubleRect {
    QVDoublePoint origin;
    QVDoubleSize size;
};

struct QVDoubleTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// A point of two signed integers of the machine's word size.
struct CIntegerPoint {
    ssize_t x = 0;
    ssize_t y = 0;
};

// How QVImagePlacementRect sizes the placed rectangle.
enum QVImageScaling : int {
    QVImageScalingProportionally = 0, // as large as fits, aspect kept
    QVImageScalingToFill = 1,         // the whole target; alignment is not used
    QVImageScalingNone = 2,           // the source's own size
};

// Where QVImagePlacementRect puts the placed rectangle inside the target.
enum QVImageAlignment : int {
    QVImageAlignCenter = 0,
    QVImageAlignTop = 1,
    QVImageAlignTopLeft = 2,
    QVImageAlignTopRight = 3,
    QVImageAlignLeft = 4,
    QVImageAlignBottom = 5,
    QVImageAlignBottomLeft = 6,
    QVImageAlignBottomRight = 7,
    QVImageAlignRight = 8,
};

// The rectangle a picture of the source's size takes in the target. Only the source's size is
// used. An unknown scaling mode gives a zero size; an unknown alignment leaves the origin at
// (0, 0).
QVDoubleRect QVImagePlacementRect(QVDoubleRect source, QVDoubleRect target, int scaling,
                                  int alignment);

// The failure of QVCIntegerPointFromString; what() is "Could not scan CIntegerPoint".
class QVScanError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// "x,y".
std::string QVStringFromCIntegerPoint(CIntegerPoint point);
// Reads an integer, ",", and an integer (white space allowed before each); throws QVScanError
// when any of the three is missing or an integer does not fit.
CIntegerPoint QVCIntegerPointFromString(std::string_view text);

// "[x, y, width, height]", "[x, y]", "[width, height]", "[a, b, c, d, tx, ty]", each number as
// "%f" with a '.' whatever the process locale.
std::string QVStringFromRect(QVDoubleRect rect);
std::string QVStringFromPoint(QVDoublePoint point);
std::string QVStringFromSize(QVDoubleSize size);
std::string QVStringFromAffineTransform(QVDoubleTransform transform);
