#pragma once
// Size limits shared by the image-file readers and writers. Dimensions come from files and from
// callers' buffers; every pixel-buffer size is computed in 64 bits and bounded here before it
// reaches an allocator, so a hostile header can neither overflow a product nor make us allocate
// gigabytes for an image whose data is not there.
#include <cstddef>
#include <cstdint>

// The largest pixel buffer one image may need. A 1200-dpi US Legal page held as RGBA is 654 MiB,
// so 768 MiB leaves room for every page image the engine renders (the page renderer's limit is
// the same number) while keeping a forged header from exhausting memory (and keeping row
// strides well inside a signed 32-bit int).
constexpr uint64_t kQVImageMaxBufferBytes = uint64_t(768) << 20;

// Bytes of width × height pixels of `components` bytes each, into *bytes; false when a value is
// not positive or the product exceeds kQVImageMaxBufferBytes.
inline bool qvImageBufferSize(int64_t width, int64_t height, int64_t components, size_t* bytes)
{
    if (width <= 0 || height <= 0 || components <= 0) {
        return false;
    }
    const uint64_t limit = kQVImageMaxBufferBytes;
    if (uint64_t(width) > limit || uint64_t(height) > limit || uint64_t(components) > 16) {
        return false;
    }
    const uint64_t row = uint64_t(width) * uint64_t(components);
    if (row > limit || uint64_t(height) > limit / row) {
        return false;
    }
    *bytes = size_t(row * uint64_t(height));
    return true;
}
