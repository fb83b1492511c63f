// The way out of the interpreter: item names, the receiver found through the page, the abort
// check and allocation failures on their way to the scanner.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <new>

#include "pdf/document/base/gmem.h"
#include "tests/pdf/scan/interpreter/GfxTestSupport.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"

using gfxtest::GfxHarness;
using gfxtest::join;

namespace {

enum class Sent { Image, Masked, SoftMasked, Mask, PathPattern, Shading };

struct NameCase {
    const char* name;
    int formDepth;
    const char* formName;
    Sent kind;
    const char* resourceName;
    const char* line;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class GfxItemNameTable : public ::testing::TestWithParam<NameCase> { };

TEST_P(GfxItemNameTable, BuildsTheItemName)
{
    const NameCase& c = GetParam();
    GfxHarness h;
    GfxState* s = h.state();
    s->formDepth = c.formDepth;
    std::strcpy(s->formName, c.formName);
    Gfx* gfx = h.gfx();
    GfxRGB black = {0, 0, 0};
    switch (c.kind) {
    case Sent::Image:
        gfx->sendCallback_didScanImage(s, nullptr, nullptr, 4, 3, nullptr, nullptr, 0,
                                       c.resourceName);
        break;
    case Sent::Masked:
        gfx->sendCallback_didScanImageMasked(s, nullptr, nullptr, 4, 3, nullptr, nullptr, 1, 1,
                                             nullptr, 0, c.resourceName);
        break;
    case Sent::SoftMasked:
        gfx->sendCallback_didScanImageMaskedSoft(s, nullptr, nullptr, 4, 3, nullptr, nullptr, 1, 1,
                                                 nullptr, nullptr, c.resourceName);
        break;
    case Sent::Mask:
        gfx->sendCallback_didScanImageMask(s, nullptr, nullptr, 4, 3, nullptr, 0, 1, black,
                                           c.resourceName);
        break;
    case Sent::PathPattern:
        gfx->sendCallback_didScanPathPattern(s, false, true, false, c.resourceName);
        break;
    case Sent::Shading:
        gfx->sendCallback_didScanShadingFill(s, nullptr, c.resourceName);
        break;
    }
    EXPECT_EQ(join(h.consumer.lines), c.line);
}

const NameCase kNameCases[] = {
    {"ImageOnThePage", 0, "", Sent::Image, "I", "image 4x3 I"},
    {"ImageInAForm", 2, "F", Sent::Image, "I", "image 4x3 Depth2_F_I"},
    {"MaskedImageInAForm", 1, "Fm0", Sent::Masked, "Im1", "masked Depth1_Fm0_Im1"},
    {"SoftMaskedImageInAForm", 3, "X", Sent::SoftMasked, "Im1", "softmasked Depth3_X_Im1"},
    {"StencilMaskInAForm", 1, "Fm0", Sent::Mask, "Inline", "mask Depth1_Fm0_Inline"},
    {"PatternFillInAForm", 2, "F", Sent::PathPattern, "Pattern",
     "pattern F Depth2_F_PathPattern_Pattern: "},
    {"ShadingFillInAForm", 1, "Annot3", Sent::Shading, "Sh0",
     "shading Depth1_Annot3_ShadingFill_Sh0"},
    {"ShadingFillOnThePage", 0, "Ignored", Sent::Shading, "Sh0", "shading Sh0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GfxItemNameTable, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GfxItemName, LongNamesAreCutTo1023Bytes)
{
    GfxHarness h;
    GfxState* s = h.state();
    const std::string longName(1100, 'n');
    std::vector<std::string> names;
    h.consumer.detail = nullptr;
    h.gfx()->sendCallback_didScanImage(s, nullptr, nullptr, 1, 1, nullptr, nullptr, 0,
                                       longName.c_str());
    s->formDepth = 1;
    // A form name that fills its whole field, without a terminator.
    std::memset(s->formName, 'f', sizeof(s->formName));
    h.gfx()->sendCallback_didScanImage(s, nullptr, nullptr, 1, 1, nullptr, nullptr, 0,
                                       longName.c_str());
    ASSERT_EQ(h.consumer.lines.size(), 2u);
    const std::string prefix = "image 1x1 ";
    EXPECT_EQ(h.consumer.lines[0], prefix + std::string(1023, 'n'));
    const std::string inForm = "Depth1_" + std::string(256, 'f') + "_" + longName;
    EXPECT_EQ(h.consumer.lines[1], prefix + inForm.substr(0, 1023));
}

TEST(GfxItemName, PathPaintedInsideAFormIsNamedWithTheDepth)
{
    GfxHarness h("<< /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace "
                 "/DeviceGray /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 "
                 "[0] /C1 [1] /N 1 >> >> >> >> >>");
    h.state()->formDepth = 2;
    std::strcpy(h.state()->formName, "F");
    h.run("/Pattern cs /P0 scn 0 0 1 1 re f");
    EXPECT_EQ(join(h.consumer.lines),
              "pattern F Depth2_F_PathPattern_Pattern: M 0 0 L 1 0 L 1 1 L 0 1 Z");
}

TEST(GfxDispatch, TextWithoutAFontIsNotSent)
{
    GfxHarness h;
    unsigned int text[1] = {'A'};
    h.gfx()->sendCallback_didScanText(h.state(), text, 1, 1, 0);
    EXPECT_TRUE(h.consumer.lines.empty());
}

TEST(GfxDispatch, NothingIsSentWithoutAReceiver)
{
    GfxHarness h;
    h.gfx()->setConsumer(nullptr);
    // No document, so no page and no scanner: every report is dropped quietly.
    h.run("0 0 m 1 1 l S 0 0 1 1 re f");
    EXPECT_TRUE(h.consumer.lines.empty());
    EXPECT_EQ(h.errors.count(), 0u);
}

TEST(GfxDispatch, PageWithoutScannerRunsAndSendsNothing)
{
    ScanDocument doc(buildScanPdf({"0 0 m 10 10 l S"}));
    Page* page = doc.page(1);
    ASSERT_NE(page, nullptr);
    PDFRectangle box(0, 0, 612, 792);
    gfxtest::AbortProbe probe;
    Gfx gfx(doc.doc, 1, page->getResourceDict(), 72, 72, &box, nullptr, 0,
            &gfxtest::AbortProbe::check, &probe);
    Object contents;
    page->getContents(&contents);
    gfx.display(&contents);
    contents.free();
    // The abort check ran for every object: the content was read through.
    EXPECT_GE(probe.calls, 7);
}

TEST(GfxDispatch, PageScannerReceivesTheReports)
{
    ScanDocument doc(buildScanPdf({"0 0 m 10 10 l S"},
                                  "<< /ColorSpace << /NoInk [/Separation /None /DeviceGray "
                                  "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] "
                                  ">> >>"));
    Page* page = doc.page(1);
    ASSERT_NE(page, nullptr);
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    page->setScanner(&scanner);
    PDFRectangle box(0, 0, 612, 792);
    Gfx gfx(doc.doc, 1, page->getResourceDict(), 72, 72, &box, nullptr, 0,
            &XPDFScanner_Callback_isCancelled, &scanner);
    Object contents;
    page->getContents(&contents);
    gfx.display(&contents);
    contents.free();
    // A stroke-only rule whose fill space has no ink is still a visible rule.
    Object more;
    scantest::makeStream("<< >>", "/NoInk cs 0 20 m 100 20 l S", &more);
    gfx.display(&more);
    more.free();
    EXPECT_EQ(join(delegate.lines), "path S 0 0 10 10 | path S 0 20 100 20");
}

TEST(GfxAbort, NoReportAfterTheFlagIsSet)
{
    // 100,000 operators: 50,000 rectangles, each filled.
    std::string content;
    content.reserve(50000 * 13);
    for (int i = 0; i < 50000; ++i) {
        content += "0 0 1 1 re f\n";
    }
    for (int stopAt : {1, 7, 1000}) {
        GfxHarness h;
        int callsAtCancel = -1;
        h.consumer.onEvent = [&](int n) {
            if (n == stopAt) {
                h.abort.cancelled = true;
                callsAtCancel = h.abort.calls;
            }
        };
        h.run(content);
        EXPECT_EQ(h.consumer.lines.size(), static_cast<size_t>(stopAt));
        // The loop ends at its next poll instead of reading the rest of the page.
        EXPECT_LE(h.abort.calls - callsAtCancel, 2) << stopAt;
    }
}

TEST(GfxAbort, CancelledBeforeTheStartRunsNothing)
{
    GfxHarness h;
    h.abort.cancelled = true;
    h.run("0 0 m 1 1 l S 2 w");
    EXPECT_TRUE(h.consumer.lines.empty());
    EXPECT_EQ(h.state()->lineWidth, 1);
    EXPECT_EQ(h.abort.calls, 1);
}

// Allocation failures raised while an operator runs leave the interpreter without being
// swallowed; the page scanner is the one that catches them.
template <typename Failure> void expectFailurePassesThrough()
{
    GfxHarness h;
    h.consumer.onEvent = [](int n) {
        if (n == 2) {
            throw Failure();
        }
    };
    EXPECT_THROW(h.run("q q 0 0 m 1 1 l S [1 2] 0 d 0 0 m 2 2 l (left) /Over 3 S 9 w"), Failure);
    EXPECT_EQ(h.consumer.lines.size(), 2u);
    // The rest of the page did not run.
    EXPECT_EQ(h.state()->lineWidth, 1);
    // Deleting the interpreter then frees the saved states and the operands left behind
    // (the leak checker watches).
}

TEST(GfxFailure, StandardAllocationFailurePassesThrough)
{
    expectFailurePassesThrough<std::bad_alloc>();
}

TEST(GfxFailure, ReaderAllocationFailurePassesThrough)
{
    expectFailurePassesThrough<GMemException>();
}

} // namespace
