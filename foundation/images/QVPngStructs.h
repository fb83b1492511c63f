#pragma once
// The two structures of one libpng read or write, made with handlers that print nothing (an
// error unwinds to the setjmp armed on png_jmpbuf(png()), a warning is dropped) and destroyed
// together when their owner goes. A function that arms setjmp makes the owner before setjmp and
// leaves it alone afterwards, so that a longjmp skips no destructor.
#include <png.h>

class QVPngStructs {
public:
    enum class Direction { Read, Write };

    explicit QVPngStructs(Direction direction);
    ~QVPngStructs();
    QVPngStructs(const QVPngStructs&) = delete;
    QVPngStructs& operator=(const QVPngStructs&) = delete;

    // True when libpng made both structures.
    bool ok() const { return info_ != nullptr; }
    // Owned by this object and valid while it lives; null unless ok().
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    Direction direction_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};
