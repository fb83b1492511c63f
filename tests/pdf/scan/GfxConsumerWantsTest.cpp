// What a consumer asks the interpreter for: tiling cells, soft-mask groups, glyph events and
// Type 3 procedures run only when asked, with the state and clip events a drawing consumer
// needs; the scanner's defaults keep everything as it was.
#include <gtest/gtest.h>

#include <ostream>

#include "pdf/scan/interpreter/GfxScannerConsumer.h"
#include "tests/pdf/scan/interpreter/GfxTestSupport.h"
#include "tests/pdf/scan/text/TextTestSupport.h"

namespace {

std::string matrixText(const double* m)
{
    std::string out;
    for (int i = 0; i < 6; ++i) {
        out += (i ? " " : "") + gfxtest::num(m[i]);
    }
    return out;
}

// Records the scanner's reports and every event of the wider dispatch, asking for `asked`.
class WantingConsumer : public gfxtest::RecordingConsumer {
public:
    explicit WantingConsumer(GfxConsumerWants asked, bool runCells = true)
        : wanted(asked), run(runCells)
    { }

    GfxConsumerWants wants() override { return wanted; }
    void didSaveState(GfxState*) override { record("save", nullptr); }
    void didRestoreState(GfxState*) override { record("restore", nullptr); }
    void didClip(GfxState* state, GfxClipType type) override
    {
        record("clip " + std::to_string(type) + ": " + gfxtest::describePath(state->path), nullptr);
    }
    void didClipToStrokePath(GfxState*) override { record("strokeclip", nullptr); }
    bool beginTilingCell(GfxState*, GfxTilingPattern*, const double* m) override
    {
        record("cell " + matrixText(m), nullptr);
        return run;
    }
    void endTilingCell(GfxState*, GfxTilingPattern*) override { record("cell end", nullptr); }
    bool beginSoftMask(GfxState*, bool luminosity, GfxColorSpace*, const GfxColor*,
                       const unsigned char*) override
    {
        record(std::string("smask ") + (luminosity ? "luminosity" : "alpha"), nullptr);
        return run;
    }
    void endSoftMask(GfxState*) override { record("smask end", nullptr); }
    void clearSoftMask(GfxState*) override { record("smask none", nullptr); }
    void didShowGlyph(GfxState*, GfxFont*, const GfxGlyph& g) override
    {
        record("glyph " + std::to_string(g.code) + "/" + std::to_string(g.codeBytes) + " cid " +
                   std::to_string(g.cid) + " gid " + std::to_string(g.gid) + " tm " +
                   matrixText(g.textMat) + " r" + std::to_string(g.render) + " @" +
                   gfxtest::num(g.x) + "," + gfxtest::num(g.y) + " d " + gfxtest::num(g.dx),
               nullptr);
    }
    bool beginType3Glyph(GfxState* state, GfxFont*, const GfxGlyph&) override
    {
        record("t3 ctm " + matrixText(state->ctm), nullptr);
        return run;
    }
    void endType3Glyph(GfxState*) override { record("t3 end", nullptr); }

private:
    GfxConsumerWants wanted;
    bool run;
};

GfxConsumerWants wantsAll()
{
    GfxConsumerWants w;
    w.tilingCells = w.softMaskGroups = w.glyphs = w.type3Glyphs = true;
    return w;
}

// A page interpreter over pattern and graphics-state resources, reporting to `consumer`.
struct PatternPage {
    explicit PatternPage(GfxConsumerWants asked, bool runCells = true)
        : h("<< /Pattern << >> /ExtGState << /GS0 << /ca 0.5 /SMask << /S /Luminosity >> >> "
            "/GS1 << /SMask /None >> >> >>"),
          consumer(asked, runCells)
    {
        h.addStream({"Pattern"}, "P0",
                    "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                    "/YStep 10 /Matrix [2 0 0 2 5 0] /Resources << >> >>",
                    "0 0 4 4 re f");
        h.addStream({"ExtGState", "GS0", "SMask"}, "G",
                    "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S "
                    "/Transparency /CS /DeviceGray >> >>",
                    "1 g 0 0 20 20 re f");
        h.gfx()->setConsumer(&consumer);
    }
    gfxtest::GfxHarness h;
    WantingConsumer consumer;
};

struct WantsCase {
    const char* name;
    bool tilingCells;
    bool softMaskGroups;
    bool runCells;
    const char* content;
    const char* events;
};

void PrintTo(const WantsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConsumerWantsTable : public ::testing::TestWithParam<WantsCase> { };

TEST_P(ConsumerWantsTable, RunsWhatTheConsumerAsksFor)
{
    const WantsCase& c = GetParam();
    GfxConsumerWants asked;
    asked.tilingCells = c.tilingCells;
    asked.softMaskGroups = c.softMaskGroups;
    PatternPage page(asked, c.runCells);
    page.h.run(c.content);
    EXPECT_EQ(gfxtest::join(page.consumer.lines), c.events);
    EXPECT_EQ(gfxtest::join(page.h.messages()), "");
}

const WantsCase kWantsCases[] = {
    {"TilingFillUnaskedIsOnePatternReport", false, false, true,
     "/Pattern cs /P0 scn 0 0 30 20 re f", "pattern F Pattern: M 0 0 L 30 0 L 30 20 L 0 20 Z"},
    // The cell runs in pattern space (the pattern's matrix in the page's space), clipped to
    // the filled path, between a save and its restore.
    {"TilingFillAskedRunsTheCell", true, false, true, "/Pattern cs /P0 scn 0 0 30 20 re f",
     "save | clip 1: M 0 0 L 30 0 L 30 20 L 0 20 Z | cell 2 0 0 2 5 0 | "
     "path F clip 1: M 0 0 L 4 0 L 4 4 L 0 4 Z | cell end | restore"},
    {"EvenOddTilingFillClipsEvenOdd", true, false, true, "/Pattern cs /P0 scn 0 0 30 20 re f*",
     "save | clip 2: M 0 0 L 30 0 L 30 20 L 0 20 Z | cell 2 0 0 2 5 0 | "
     "path F clip 1: M 0 0 L 4 0 L 4 4 L 0 4 Z | cell end | restore"},
    {"TilingStrokeClipsToTheOutline", true, false, true, "/Pattern CS /P0 SCN 0 0 m 30 0 l S",
     "save | strokeclip | cell 2 0 0 2 5 0 | path F clip 1: M 0 0 L 4 0 L 4 4 L 0 4 Z | "
     "cell end | restore"},
    {"CellRefusedRunsNothing", true, false, false, "/Pattern cs /P0 scn 0 0 30 20 re f",
     "save | clip 1: M 0 0 L 30 0 L 30 20 L 0 20 Z | cell 2 0 0 2 5 0 | restore"},
    {"SoftMaskUnaskedRunsNoGroup", false, false, true, "/GS0 gs 0 0 5 5 re f",
     "path F clip 1: M 0 0 L 5 0 L 5 5 L 0 5 Z"},
    {"SoftMaskAskedRunsItsGroupThenTheContent", false, true, true, "/GS0 gs 0 0 5 5 re f",
     "smask luminosity | save | clip 1: M 0 0 L 50 0 L 50 50 L 0 50 Z | "
     "path F clip 1: M 0 0 L 20 0 L 20 20 L 0 20 Z | restore | smask end | "
     "path F clip 1: M 0 0 L 5 0 L 5 5 L 0 5 Z"},
    {"SoftMaskNoneIsReported", false, true, true, "/GS1 gs", "smask none"},
    // Saves and restores pair up; a "Q" without a save is not reported.
    {"StateEventsPairUp", false, false, true, "q q 0 0 9 9 re W n Q Q Q",
     "save | save | clip 1: M 0 0 L 9 0 L 9 9 L 0 9 Z | restore | restore"},
};

INSTANTIATE_TEST_SUITE_P(Dispatch, ConsumerWantsTable, ::testing::ValuesIn(kWantsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsumerWantsTest, SoftMaskGroupKeepsTheFillOpacity)
{
    // Unasked, a mask only halves the fill opacity; a consumer that runs the group gets the
    // opacity the file set.
    PatternPage unasked{GfxConsumerWants()};
    unasked.h.run("/GS0 gs");
    EXPECT_DOUBLE_EQ(unasked.h.state()->fillOpacity, 0.25);
    PatternPage asked(wantsAll());
    asked.h.run("/GS0 gs");
    EXPECT_DOUBLE_EQ(asked.h.state()->fillOpacity, 0.5);
}

TEST(ConsumerWantsTest, ScannerConsumerAsksForNothing)
{
    GfxScannerConsumer scanner;
    const GfxConsumerWants w = scanner.wants();
    EXPECT_FALSE(w.tilingCells || w.softMaskGroups || w.glyphs || w.type3Glyphs);
}

class GlyphEventTest : public texttest::TextTest { };

// The test fonts' page run with a consumer of its own.
std::vector<std::string> runText(const std::string& content, GfxConsumerWants asked)
{
    texttest::TextPage page(content);
    Page* p = page.doc->isOk() ? page.doc->getCatalog()->getPage(1) : nullptr;
    if (!p) {
        ADD_FAILURE() << "the test page did not open";
        return {};
    }
    WantingConsumer consumer(asked);
    PDFRectangle box(0, 0, 612, 792);
    Gfx gfx(page.doc.get(), 1, p->getResourceDict(), 72, 72, &box, nullptr, 0,
            &texttest::AbortSwitch::check, &page.abort);
    gfx.setConsumer(&consumer);
    Object contents;
    p->getContents(&contents);
    gfx.display(&contents);
    contents.free();
    return consumer.lines;
}

TEST_F(GlyphEventTest, EachCodeIsReportedWithItsMatrices)
{
    GfxConsumerWants asked;
    asked.glyphs = true;
    EXPECT_EQ(gfxtest::join(runText("BT /FA 10 Tf 2 0 0 2 5 6 Tm 1 Tr (AB) Tj ET", asked)),
              "font 10 | text 1 5 0 | glyph 65/1 cid 65 gid -1 tm 2 0 0 2 5 6 r1 @0,0 d 5 | "
              "text 0 5 0 | glyph 66/1 cid 66 gid -1 tm 2 0 0 2 5 6 r1 @5,0 d 5");
    // A composite font reports two-byte codes with the CID its CMap gives.
    EXPECT_EQ(gfxtest::join(runText("BT /FH 10 Tf <0041> Tj ET", asked)),
              "font 10 | text 1 10 0 | glyph 65/2 cid 65 gid -1 tm 1 0 0 1 0 0 r0 @0,0 d 10");
}

// An ActualText span takes the text of its glyphs, not the glyphs: they still draw.
TEST_F(GlyphEventTest, GlyphsOfAnActualTextSpanStillDraw)
{
    GfxConsumerWants asked;
    asked.glyphs = true;
    EXPECT_EQ(gfxtest::join(
                  runText("BT /FA 10 Tf /Span << /ActualText (X) >> BDC (AC) Tj EMC ET", asked)),
              "font 10 | glyph 65/1 cid 65 gid -1 tm 1 0 0 1 0 0 r0 @0,0 d 5 | "
              "glyph 67/1 cid 67 gid -1 tm 1 0 0 1 0 0 r0 @5,0 d 6 | text 1 11 0");
}

TEST_F(GlyphEventTest, Type3ProceduresRunOnlyWhenAsked)
{
    EXPECT_EQ(gfxtest::join(runText("BT /F3 10 Tf 1 0 0 1 20 30 Tm (A) Tj ET", GfxConsumerWants())),
              "font 10 | text 1 5 0");
    GfxConsumerWants asked;
    asked.type3Glyphs = true;
    // Glyph space: the font matrix (0.01) times the size (10), at the text position.
    EXPECT_EQ(gfxtest::join(runText("BT /F3 10 Tf 1 0 0 1 20 30 Tm (A) Tj ET", asked)),
              "font 10 | text 1 5 0 | save | t3 ctm 0.1 0 0 0.1 20 30 | "
              "path F clip 1: M 0 0 L 100 0 L 100 100 L 0 100 Z | t3 end | restore");
}

} // namespace
