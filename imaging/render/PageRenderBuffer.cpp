#include "imaging/render/PageRenderBuffer.h"

#include <cstdlib>
#include <utility>

#include "foundation/images/QVImageLimits.h"
#include "imaging/canvas/Agg2D.h"

static_assert(kMaxPageRenderBytes <= kQVImageMaxBufferBytes,
              "the image-file writers must take every page the renderer admits");

bool pageRenderSizeAdmitted(int64_t width, int64_t height)
{
    if (width < 1 || height < 1 || width > int64_t(Agg2D::kMaxBufferSide) ||
        height > int64_t(Agg2D::kMaxBufferSide)) {
        return false;
    }
    // Both sides are below 2^15 here, so the product cannot overflow.
    return uint64_t(width) * uint64_t(height) * 4 <= kMaxPageRenderBytes;
}

PageRenderBuffer::~PageRenderBuffer()
{
    std::free(pixels_);
}

PageRenderBuffer::PageRenderBuffer(PageRenderBuffer&& other) noexcept
    : pixels_(std::exchange(other.pixels_, nullptr)), width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)), complete_(std::exchange(other.complete_, false)),
      message_(std::move(other.message_))
{ }

PageRenderBuffer& PageRenderBuffer::operator=(PageRenderBuffer&& other) noexcept
{
    if (this != &other) {
        std::free(pixels_);
        pixels_ = std::exchange(other.pixels_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        complete_ = std::exchange(other.complete_, false);
        message_ = std::move(other.message_);
    }
    return *this;
}

unsigned char* PageRenderBuffer::release()
{
    width_ = 0;
    height_ = 0;
    complete_ = false;
    return std::exchange(pixels_, nullptr);
}
