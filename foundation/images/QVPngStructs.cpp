#include "foundation/images/QVPngStructs.h"

namespace {

// libpng's own handlers print to standard error; these stay silent and unwind to the caller.
void pngSilentError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngSilentWarning(png_structp, png_const_charp)
{ }

} // namespace

QVPngStructs::QVPngStructs(Direction direction) : direction_(direction)
{
    png_ = direction == Direction::Read ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                                                 pngSilentError, pngSilentWarning)
                                        : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                                                  pngSilentError, pngSilentWarning);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
}

QVPngStructs::~QVPngStructs()
{
    png_infop* info = info_ ? &info_ : nullptr;
    if (direction_ == Direction::Read) {
        png_destroy_read_struct(&png_, info, nullptr);
    } else {
        png_destroy_write_struct(&png_, info);
    }
}
