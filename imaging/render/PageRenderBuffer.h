#pragma once
// The pixels of one page drawn by PageRenderer::renderToBuffer, and the one size limit every
// page picture (page images, OCR input, page capture, the program's previews) is drawn under.
#include <cstddef>
#include <cstdint>
#include <string>

// Largest page drawn: width x height x 4 bytes. The program offers page pictures up to 1200 dpi,
// where A4 takes 531 MiB, US Letter 514 MiB and US Legal 654 MiB; a larger page (or a hostile
// page box) is refused before anything is allocated. The image-file writers take every page
// this admits.
constexpr uint64_t kMaxPageRenderBytes = uint64_t(768) << 20;

// The one size check of page pictures: true when width x height pixels may be drawn, that is
// each side from 1 to what the canvas can address (Agg2D::kMaxBufferSide) and width x height x 4
// within kMaxPageRenderBytes. Computed in 64 bits.
bool pageRenderSizeAdmitted(int64_t width, int64_t height);

// A share of the one budget of page pixels: the pixels of every page drawn or kept at the same
// time, over every thread of the process, stay within kMaxPageRenderBytes, so that page workers
// drawing large pages side by side take turns instead of each holding a page of their own (16
// pages of 512 MiB on four workers took 2 GB). PageRenderer::renderToBuffer takes one for each
// page before allocating its pixels, waiting while the pages held leave too little; a thread
// that already holds a share does not wait for the others (it could wait for itself). Small
// pages never wait: the budget holds a thousand pages of 300 dpi.
//
// Move-only; its bytes return to the budget when it goes. An empty one holds nothing.
class PageRenderReservation {
public:
    PageRenderReservation() = default;
    ~PageRenderReservation();
    PageRenderReservation(PageRenderReservation&& other) noexcept;
    PageRenderReservation& operator=(PageRenderReservation&& other) noexcept;
    PageRenderReservation(const PageRenderReservation&) = delete;
    PageRenderReservation& operator=(const PageRenderReservation&) = delete;

    // Takes bytes (at most kMaxPageRenderBytes) of the budget, after giving back what this one
    // held, waiting while they do not fit beside the shares held; cancelled (may be null, polled
    // with its data every few milliseconds while waiting) ends the wait. False, with nothing
    // held, when it did.
    bool take(uint64_t bytes, bool (*cancelled)(const void*), const void* data);
    uint64_t bytes() const { return bytes_; }
    // The bytes of the budget held by every share now, for tests and measurements.
    static uint64_t heldBytes();

private:
    void giveBack();

    uint64_t bytes_ = 0;
    unsigned long long holder_ = 0; // the thread that took it
};

// A page drawn at a resolution: width x height pixels of 4 bytes (R, G, B, A, alpha straight),
// rows top-down and packed (4 x width bytes apart), on opaque white, so every pixel is opaque.
//
// Ownership: the buffer owns its pixels (malloc) and their share of the page budget, and frees
// both when it goes; it moves and is never copied. release() hands the pixels to the caller, who
// frees them with free(), and the share to the caller too when asked.
class PageRenderBuffer {
public:
    PageRenderBuffer() = default;
    ~PageRenderBuffer();
    PageRenderBuffer(PageRenderBuffer&& other) noexcept;
    PageRenderBuffer& operator=(PageRenderBuffer&& other) noexcept;
    PageRenderBuffer(const PageRenderBuffer&) = delete;
    PageRenderBuffer& operator=(const PageRenderBuffer&) = delete;

    // No pixels: the page was refused (null or broken, a size that truncates to 0, over the
    // limit), cancelled, or its pixels could not be had. Width and height are then 0.
    bool isEmpty() const { return pixels_ == nullptr; }
    // The whole page was run. False for an empty buffer, and for the pixels of a page that
    // could not be run to its end (out of memory, a broken content): they hold what was
    // painted until then.
    bool isComplete() const { return complete_; }
    // The message logged when the page was refused or cut short ("Page 3 is too large to
    // render at 1200 dpi (14031 x 19842 pixels)"), else empty.
    const std::string& message() const { return message_; }

    int width() const { return width_; }
    int height() const { return height_; }
    // 4 (R, G, B, A), or 1 (grey) for a page of renderToGreyOrColourBuffer that came out grey.
    int bytesPerPixel() const { return bytesPerPixel_; }
    size_t bytesPerRow() const { return size_t(width_) * size_t(bytesPerPixel_); }
    // The first byte of the top row (owned by the buffer); null when empty.
    unsigned char* pixels() { return pixels_; }
    const unsigned char* pixels() const { return pixels_; }

    // Hands the pixels over (null when empty): the caller frees them with free(). Their share of
    // the page budget goes to *keep, for the caller to hold as long as the pixels; without keep
    // it returns to the budget now. The buffer is empty afterwards; its message stays.
    unsigned char* release(PageRenderReservation* keep = nullptr);

private:
    friend class PageRenderer;

    PageRenderReservation reservation_;
    unsigned char* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 4;
    bool complete_ = false;
    std::string message_;
};
