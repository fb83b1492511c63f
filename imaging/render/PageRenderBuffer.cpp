/*
 * Decides whether a page's pixels may be drawn, and makes threads drawing at the same time share
 * one process-wide budget for them. A reservation adds its bytes and its thread to that budget
 * under a mutex, and giving it back subtracts them and wakes the waiting threads. A page buffer
 * carries its reservation beside its malloc'd pixels, so moving, releasing or destroying the
 * buffer settles both together.
 */
#include "imaging/render/PageRenderBuffer.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include "foundation/images/QVImageLimits.h"
#include "imaging/canvas/Agg2D.h"

static_assert(kMaxPageRenderBytes <= kQVImageMaxBufferBytes,
              "the image-file writers must take every page the renderer admits");

// The byte limit is inclusive: 16384 x 12288 pixels take exactly 768 MiB and pass, and one more
// column is refused.
bool pageRenderSizeAdmitted(int64_t width, int64_t height)
{
    if (width < 1 || height < 1 || width > int64_t(Agg2D::kMaxBufferSide) ||
        height > int64_t(Agg2D::kMaxBufferSide)) {
        return false;
    }
    // Both sides are below 2^15 here, so the product cannot overflow.
    return uint64_t(width) * uint64_t(height) * 4 <= kMaxPageRenderBytes;
}

namespace {

// The page budget of the whole process: the bytes held by every share, and the threads that
// hold them (a share remembers its taker, wherever it goes).
struct PageBudget {
    std::mutex mutex;
    std::condition_variable returned;
    uint64_t held = 0;
    // One entry per share, so a thread holding two is still found after returning one.
    std::unordered_multiset<unsigned long long> holders;
};

PageBudget& pageBudget()
{
    static PageBudget budget;
    return budget;
}

unsigned long long currentThread()
{
    return static_cast<unsigned long long>(
        std::hash<std::thread::id>()(std::this_thread::get_id()));
}

// How often a waiting render asks its cancel check.
constexpr std::chrono::milliseconds kBudgetPoll(20);

} // namespace

PageRenderReservation::~PageRenderReservation()
{
    giveBack();
}

// The source is left at zero bytes, so its destructor returns nothing; the holder stays the thread
// that took the share, even if another now owns it.
PageRenderReservation::PageRenderReservation(PageRenderReservation&& other) noexcept
    : bytes_(std::exchange(other.bytes_, 0)), holder_(std::exchange(other.holder_, 0))
{ }

PageRenderReservation& PageRenderReservation::operator=(PageRenderReservation&& other) noexcept
{
    if (this != &other) {
        giveBack();
        bytes_ = std::exchange(other.bytes_, 0);
        holder_ = std::exchange(other.holder_, 0);
    }
    return *this;
}

uint64_t PageRenderReservation::heldBytes()
{
    PageBudget& budget = pageBudget();
    std::lock_guard<std::mutex> lock(budget.mutex);
    return budget.held;
}

bool PageRenderReservation::take(uint64_t bytes, bool (*cancelled)(const void*), const void* data)
{
    // Must come before the lock below, since giveBack locks the same non-recursive mutex.
    giveBack();
    PageBudget& budget = pageBudget();
    const unsigned long long self = currentThread();
    std::unique_lock<std::mutex> lock(budget.mutex);
    // With 654 MiB held elsewhere, a request for 200 MiB makes 854 and waits. A request passes at
    // once when nothing is held or when this thread already holds a share.
    while (budget.held > 0 && budget.held + bytes > kMaxPageRenderBytes &&
           budget.holders.count(self) == 0) {
        // Runs with the budget locked, so the check must not take, return or query shares.
        if (cancelled && cancelled(data)) {
            return false;
        }
        budget.returned.wait_for(lock, kBudgetPoll);
    }
    budget.held += bytes;
    budget.holders.insert(self);
    bytes_ = bytes;
    holder_ = self;
    return true;
}

void PageRenderReservation::giveBack()
{
    if (bytes_ == 0) {
        return;
    }
    PageBudget& budget = pageBudget();
    {
        std::lock_guard<std::mutex> lock(budget.mutex);
        budget.held -= bytes_;
        // Erasing by iterator drops one entry; erasing by key would forget the thread's other
        // shares.
        const auto at = budget.holders.find(holder_);
        if (at != budget.holders.end()) {
            budget.holders.erase(at);
        }
    }
    // Waiters want different sizes, so all of them recheck.
    budget.returned.notify_all();
    bytes_ = 0;
    holder_ = 0;
}

PageRenderBuffer::~PageRenderBuffer()
{
    // Runs before reservation_ is destroyed, so the memory is freed before its bytes can admit
    // another page.
    std::free(pixels_);
}

PageRenderBuffer::PageRenderBuffer(PageRenderBuffer&& other) noexcept
    : reservation_(std::move(other.reservation_)), pixels_(std::exchange(other.pixels_, nullptr)),
      width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      bytesPerPixel_(std::exchange(other.bytesPerPixel_, 4)),
      complete_(std::exchange(other.complete_, false)), message_(std::move(other.message_))
{ }

PageRenderBuffer& PageRenderBuffer::operator=(PageRenderBuffer&& other) noexcept
{
    if (this != &other) {
        std::free(pixels_);
        reservation_ = std::move(other.reservation_);
        pixels_ = std::exchange(other.pixels_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        bytesPerPixel_ = std::exchange(other.bytesPerPixel_, 4);
        complete_ = std::exchange(other.complete_, false);
        message_ = std::move(other.message_);
    }
    return *this;
}

unsigned char* PageRenderBuffer::release(PageRenderReservation* keep)
{
    width_ = 0;
    height_ = 0;
    bytesPerPixel_ = 4;
    complete_ = false;
    if (keep) {
        *keep = std::move(reservation_);
    } else {
        reservation_ = PageRenderReservation();
    }
    return std::exchange(pixels_, nullptr);
}
