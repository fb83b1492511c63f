// The one size limit of page pictures: a page size and resolution is admitted or refused alike
// by the renderer's entry, the OCR input, the page capture and the page-image size (and the
// image-file writers take every admitted page). Each road is asked with its cancel raised, so
// that an admitted page is told apart by the missing refusal without allocating its pixels.
// The one budget of the pixels of pages drawn at the same time: its shares wait for each other
// across threads, never for their own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "converter/pageimages/QVPDFPageImageHelpers.h"
#include "foundation/images/QVImageLimits.h"
#include "imaging/render/PageRenderer.h"
#include "imaging/render/XPDFImageKit.h"
#include "tests/imaging/render/RenderLimitCases.h"
#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"

using rendertest::LimitCase;
using rendertest::MemoryPdf;
using rendertest::onePagePdf;

namespace {

class RenderLimitTable : public ::testing::TestWithParam<LimitCase> { };

TEST_P(RenderLimitTable, EveryRoadAdmitsOrRefusesAlike)
{
    const LimitCase& c = GetParam();
    MemoryPdf pdf(onePagePdf("", c.mediaBox, "<< >>", c.pageEntries));
    ASSERT_NE(pdf.page(), nullptr);
    EXPECT_EQ(c.admitted, c.bytes() <= kMaxPageRenderBytes && c.width <= 32000 && c.height <= 32000)
        << "the table's own arithmetic";
    EXPECT_EQ(pageRenderSizeAdmitted(c.width, c.height), c.admitted);
    const std::string refusal = c.admitted ? "" : c.refusal();

    int64_t width = 0;
    int64_t height = 0;
    ASSERT_TRUE(PageRenderer::pixelSize(pdf.page(), c.dpi, &width, &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);

    std::atomic<bool> cancelled{true};
    const PageRenderBuffer entry =
        PageRenderer::renderToBuffer(pdf.page(), c.dpi, true, &cancelled);
    EXPECT_TRUE(entry.isEmpty());
    EXPECT_EQ(entry.message(), refusal);

    testsupport::LogCapture log;
    const QVOCRImageBuffer ocr = XPDFImageKit_RenderPageToImageBuffer(
        pdf.page(), c.dpi, false, [](void*) { return 1; }, nullptr);
    EXPECT_EQ(ocr.pixels, nullptr);
    EXPECT_EQ(log.log(), c.admitted ? "" : "Error: " + refusal + "\n");

    std::string why = "not set";
    QVPDFPageBitmap* captured =
        QVPDFCapturePDFPage(pdf.page(), {double(c.dpi), double(c.dpi)}, &cancelled, &why);
    EXPECT_EQ(captured, nullptr);
    EXPECT_EQ(why, refusal);

    int imageWidth = -1;
    int imageHeight = -1;
    EXPECT_EQ(QVPDFPageImagePixelSize(pdf.page(), {double(c.dpi), double(c.dpi)}, &imageWidth,
                                      &imageHeight),
              c.admitted);
    EXPECT_EQ(imageWidth, c.admitted ? c.width : 0);
    EXPECT_EQ(imageHeight, c.admitted ? c.height : 0);
    // The image-file writers check the pixels they are handed against their own limit, which
    // must take every page the renderer admits.
    size_t bytes = 0;
    if (c.admitted) {
        EXPECT_TRUE(qvImageBufferSize(c.width, c.height, 4, &bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, RenderLimitTable, ::testing::ValuesIn(rendertest::kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the entry gives for an admitted page: the pixel size, white where nothing is drawn, a
// complete page; a buffer moved away or released leaves an empty one behind.
TEST(RenderToBuffer, DrawsTheWholePageIntoAnOwnedBuffer)
{
    MemoryPdf pdf(onePagePdf("1 0 0 rg 0 0 10 10 re f", "0 0 100 50"));
    PageRenderBuffer buffer = PageRenderer::renderToBuffer(pdf.page(), 144, false);
    ASSERT_FALSE(buffer.isEmpty());
    EXPECT_TRUE(buffer.isComplete());
    EXPECT_EQ(buffer.message(), "");
    EXPECT_EQ(buffer.width(), 200);
    EXPECT_EQ(buffer.height(), 100);
    EXPECT_EQ(buffer.bytesPerRow(), 800u);
    const unsigned char* bottomLeft = buffer.pixels() + 99 * buffer.bytesPerRow();
    EXPECT_EQ(std::string(bottomLeft, bottomLeft + 4), std::string("\xff\x00\x00\xff", 4));
    const unsigned char* topRight = buffer.pixels() + 199 * 4;
    EXPECT_EQ(std::string(topRight, topRight + 4), std::string(4, '\xff'));

    PageRenderBuffer moved = std::move(buffer);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_FALSE(buffer.isComplete());
    EXPECT_EQ(moved.width(), 200);
    unsigned char* pixels = moved.release();
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(moved.width(), 0);
    std::free(pixels);
}

// --- The page budget -------------------------------------------------------------------------

// The pixels of a page hold their share of the budget wherever they go, until they are freed.
TEST(PageBudget, PixelsHoldTheirShareUntilTheyGo)
{
    MemoryPdf pdf(onePagePdf("", "0 0 100 50"));
    const uint64_t before = PageRenderReservation::heldBytes();
    const uint64_t page = 200 * 100 * 4;
    {
        PageRenderBuffer buffer = PageRenderer::renderToBuffer(pdf.page(), 144, false);
        EXPECT_EQ(PageRenderReservation::heldBytes(), before + page);
        PageRenderBuffer moved = std::move(buffer);
        EXPECT_EQ(PageRenderReservation::heldBytes(), before + page);
        PageRenderReservation kept;
        unsigned char* pixels = moved.release(&kept);
        EXPECT_EQ(kept.bytes(), page);
        EXPECT_EQ(PageRenderReservation::heldBytes(), before + page);
        std::free(pixels);
    }
    EXPECT_EQ(PageRenderReservation::heldBytes(), before);

    PageRenderBuffer released = PageRenderer::renderToBuffer(pdf.page(), 144, false);
    std::free(released.release());
    EXPECT_EQ(PageRenderReservation::heldBytes(), before);

    QVPDFPageBitmap* captured = QVPDFCapturePDFPage(pdf.page(), {144, 144});
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(PageRenderReservation::heldBytes(), before + page);
    QVPDFReleasePageBitmap(captured);
    EXPECT_EQ(PageRenderReservation::heldBytes(), before);
}

constexpr uint64_t kBigPage = uint64_t(500) << 20; // two do not fit the budget

// A cancel check that answers yes from its nth poll on, counting its polls.
struct CancelAfter {
    int polls;
    mutable std::atomic<int> asked{0};
    static bool check(const void* data)
    {
        const auto* self = static_cast<const CancelAfter*>(data);
        return ++self->asked >= self->polls;
    }
};

TEST(PageBudget, ShareWaitsUntilAnotherThreadGivesBackItsOwn)
{
    auto holder = std::make_unique<PageRenderReservation>();
    ASSERT_TRUE(holder->take(kBigPage, nullptr, nullptr));

    // Never cancelled; its polls show that the waiter is waiting.
    CancelAfter never{1 << 30};
    bool took = false;
    std::thread waiter([&] {
        PageRenderReservation share;
        took = share.take(kBigPage, &CancelAfter::check, &never);
        EXPECT_EQ(PageRenderReservation::heldBytes(), kBigPage);
    });
    while (never.asked.load() < 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    holder.reset();
    waiter.join();
    EXPECT_TRUE(took);
    EXPECT_EQ(PageRenderReservation::heldBytes(), 0u);
}

TEST(PageBudget, WaitEndsWhenCancelledWithNothingTaken)
{
    PageRenderReservation holder;
    ASSERT_TRUE(holder.take(kBigPage, nullptr, nullptr));
    std::thread other([] {
        CancelAfter soon{3};
        PageRenderReservation share;
        EXPECT_FALSE(share.take(kBigPage, &CancelAfter::check, &soon));
        EXPECT_EQ(soon.asked.load(), 3);
        EXPECT_EQ(share.bytes(), 0u);
        // Small shares fit beside the big one.
        EXPECT_TRUE(share.take(1 << 20, &CancelAfter::check, &soon));
    });
    other.join();
    EXPECT_EQ(PageRenderReservation::heldBytes(), kBigPage);
}

// A thread that holds a share and asks for another cannot wait for itself.
TEST(PageBudget, ThreadHoldingAShareDoesNotWaitForItself)
{
    CancelAfter atOnce{1};
    PageRenderReservation first;
    PageRenderReservation second;
    ASSERT_TRUE(first.take(kBigPage, nullptr, nullptr));
    EXPECT_TRUE(second.take(kBigPage, &CancelAfter::check, &atOnce));
    EXPECT_EQ(atOnce.asked.load(), 0);
    EXPECT_EQ(PageRenderReservation::heldBytes(), 2 * kBigPage);
}

TEST(RenderToBuffer, RefusedAndCancelledPagesGiveTheEmptyBuffer)
{
    MemoryPdf pdf(onePagePdf("0 g 0 0 50 50 re f"));
    testsupport::LogCapture log;
    EXPECT_TRUE(PageRenderer::renderToBuffer(nullptr, 72, true).isEmpty());
    EXPECT_EQ(log.log(), "Error: Invalid or null Page\n");
    for (double dpi : {0.0, -72.0, 0.5}) {
        EXPECT_TRUE(PageRenderer::renderToBuffer(pdf.page(), dpi, true).isEmpty()) << dpi;
    }
    std::atomic<bool> cancelled{true};
    const PageRenderBuffer buffer = PageRenderer::renderToBuffer(pdf.page(), 72, true, &cancelled);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.message(), "");
    EXPECT_EQ(log.log(), "Error: Invalid or null Page\n");
}

} // namespace
