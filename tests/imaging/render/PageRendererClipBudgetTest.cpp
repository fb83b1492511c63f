// What a page's clips may cost the renderer: thousands of nested clips that change nothing hold
// nothing and draw like one, and clips holding more than the page's budget end the page with a
// message, keeping what was painted before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/render/PageRenderer.h"
#include "pdf/document/base/Error.h"
#include "tests/imaging/render/RenderTestSupport.h"

using rendertest::MemoryPdf;
using rendertest::onePagePdf;

namespace {

// The "r g b a" of a pixel of an anti-aliased buffer.
std::string pixelAt(const PageRenderBuffer& buffer, int x, int y)
{
    const unsigned char* p = buffer.pixels() + size_t(y) * buffer.bytesPerRow() + 4 * size_t(x);
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " +
           std::to_string(p[3]);
}

// The reader's messages while it lives.
class ReaderMessages {
public:
    ReaderMessages() { setErrorCallback(&ReaderMessages::record, this); }
    ~ReaderMessages() { setErrorCallback(nullptr, nullptr); }
    ReaderMessages(const ReaderMessages&) = delete;
    ReaderMessages& operator=(const ReaderMessages&) = delete;
    std::vector<std::string> texts;

private:
    static void record(void* data, ErrorCategory, int, char* msg)
    {
        static_cast<ReaderMessages*>(data)->texts.push_back(msg);
    }
};

// A clip of half-point strips, one per point of the page's width: every pixel half covered.
std::string stripClip(int width, int height)
{
    std::string content;
    for (int x = 0; x < width; ++x) {
        content += std::to_string(x) + " 0 0.5 " + std::to_string(height) + " re ";
    }
    return content + "W n ";
}

TEST(PageRendererClipBudget, NestedClipsOfThePageBoxDrawLikeOne)
{
    const std::string fill = "0 0 1 rg 0 0 100 50 re f";
    MemoryPdf once(onePagePdf(stripClip(100, 50) + fill));
    std::string nested = stripClip(100, 50);
    for (int level = 0; level < 3000; ++level) {
        nested += "q 0 0 100 50 re W n ";
    }
    MemoryPdf deep(onePagePdf(nested + fill));
    const PageRenderBuffer expected = PageRenderer::renderToBuffer(once.page(), 72, true);
    const PageRenderBuffer rendered = PageRenderer::renderToBuffer(deep.page(), 72, true);
    ASSERT_FALSE(rendered.isEmpty());
    ASSERT_TRUE(rendered.isComplete());
    EXPECT_EQ(pixelAt(expected, 50, 25), "127 127 255 255");
    for (int x : {0, 37, 99}) {
        EXPECT_EQ(pixelAt(rendered, x, 25), pixelAt(expected, x, 25)) << x;
    }
}

// Each level narrows the strips by a point, so that each holds a coverage of its own: about
// 2 MB at 72 dpi on this page, past the budget within a hundred levels.
TEST(PageRendererClipBudget, ClipsPastTheBudgetEndThePage)
{
    const int side = 1000;
    std::string content = "1 0 0 rg 0 0 10 10 re f " + stripClip(side, side);
    for (int level = 1; level <= 200; ++level) {
        content +=
            "q 0 0 " + std::to_string(side - level) + " " + std::to_string(side) + " re W n ";
    }
    content += "0 0 1 rg 0 0 1000 1000 re f";
    MemoryPdf pdf(onePagePdf(content, "0 0 1000 1000"));
    ReaderMessages messages;
    const PageRenderBuffer rendered = PageRenderer::renderToBuffer(pdf.page(), 72, true);
    ASSERT_FALSE(rendered.isEmpty());
    // Like the interpreter's limits, the budget ends the page without failing it.
    EXPECT_TRUE(rendered.isComplete());
    EXPECT_EQ(pixelAt(rendered, 5, 995), "255 0 0 255") << "painted before the clips";
    EXPECT_EQ(pixelAt(rendered, 5, 500), "255 255 255 255") << "painted after them";
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Page 1: more than 134217728 bytes held by "
                                                       "clips in the page picture; the rest of "
                                                       "the page is skipped"});
}

} // namespace
