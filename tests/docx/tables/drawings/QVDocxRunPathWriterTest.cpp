// The WordprocessingML of path runs: the exact VML shape and DrawingML shape with its VML
// fallback, thin fills written as lines, identifiers from the scan index, z-order numbers,
// the choice of form by word version, dashes and opacities. Every part is written through a
// real XML writer into a file of a private folder, with the main part's prefixes declared
// outside, as the document writer declares them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "tests/docx/tables/drawings/PathRunBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

using namespace pathtest;

namespace {

// The bytes `write` puts into a part whose root declared the main part's prefixes (the
// drawing ones only when asked, as for the DrawingML revision 2007). Fails the test when the
// writer's error flag is set (an undeclared namespace sets it).
std::string partXml(const std::function<void(QVXMLFileWriter*)>& write, bool drawingPrefixes)
{
    // The order matters here: the file is closed and the writer released before the bytes are
    // read, and the returned string is filled before the folder's destructor runs.
    testsupport::TempFolder folder("vc-docx-path");
    const std::string file = folder.file("part.xml");
    QVAutoReleasePoolScope pool;
    auto* path = new QVString(-1, file.c_str());
    auto* writer = new QVXMLFileWriter(path, false);
    path->release();
    // The prefixes are made known to the writer without any element that carries them, so a
    // fragment begins at a bare "<w:r>" with no xmlns attributes and the exact strings below can
    // be compared whole.
    QVDocxPackageParts::SetMainPartPrefixes(writer, drawingPrefixes);
    writer->pushNamespaceStack();
    write(writer);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, so it cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(writer->closeFile());
    writer->release();
    return testsupport::readFile(file);
}

// Writes one run for one word version. Writing can change the run's info (a thin fill is turned
// into a line), so a test that needs the original info must build a new run for each call.
std::string runXml(QVDocxRunPath* run, int version, bool drawingPrefixes = false)
{
    return partXml([&](QVXMLFileWriter* w) { run->writeWithXMLWriterVersion(w, version); },
                   drawingPrefixes);
}

// The run properties that stand before every drawing, taken from the same utility the product uses
// instead of being typed out. The exact strings therefore survive a change of the defaults, and
// they do not check the properties themselves.
std::string defaultRPr()
{
    return partXml(
        [](QVXMLFileWriter* w) {
            QVDocxUtilities::WriteRProperty(QVDocxUtilities::defaultRProperty(), w);
        },
        false);
}

// The text from `open` through the end of the first `close` after it; "" when absent.
std::string between(const std::string& xml, const std::string& open, const std::string& close)
{
    // The search for `close` begins where `open` begins, not after it, so `close` must not be a
    // text that already occurs inside `open`. The result includes both marks.
    const size_t start = xml.find(open);
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = xml.find(close, start);
    return end == std::string::npos ? "" : xml.substr(start, end + close.size() - start);
}

const std::string kA = gl_namespace_xmlns_a;
const std::string kWps = gl_namespace_xmlns_wps;

// The values are fill on, stroke on, red, green, blue and line width. In the DrawingML case below
// {true, true, 1, 0, 0, 2} gives a filled and stroked shape, a fill of #FF0000 and a 2.00pt line.
const Paint kRedFill = {true, false, 1.0f, 0.0f, 0.0f, 1.0f};

// The red 30 x 40 rectangle at (10, 20) of the exact cases, drawn fifth on its page, third
// picture behind the text.
QVDocxRunPath* newExactRect()
{
    // The scan index counts from zero and the written number from one, so index 4 becomes
    // "WS_Shape_5" and "Index(5)". Z number 3 behind the text becomes -251657216 + 3 x 1024 =
    // -251654144.
    QVDocxRunPath* run = newRect(10, 20, 30, 40, kRedFill, 4);
    run->pictZIndex = 3;
    run->pictLayer = QVDocxRunPict::kLayerBehindText;
    return run;
}

QVArray* numbers(std::initializer_list<double> values)
{
    auto* array = new QVArray();
    for (double v : values) {
        array->addObject(v);
    }
    return array;
}

} // namespace

// Path coordinates are twentieths of a point: the corner (10, 20) is 200,400 and the opposite one
// (40, 60) is 800,1200. The style is in points and leaves one point on each side of the box: width
// 30 + 2 = 32, height 40 + 2 = 42, left 10 - 1 = 9, top 20 - 1 = 19.
TEST(QVDocxRunPathWriter, ExactVMLShape)
{
    Ref<QVDocxRunPath> run(newExactRect());
    const std::string expected =
        "<w:r>" + defaultRPr() +
        "<w:pict><v:shape id=\"WS_Shape_5\" type=\"Shape_5\""
        " alt=\"Rectangle, Index(5), Rect(10, 20, 30, 40), Stroked(0), Filled(1)\""
        " coordorigin=\"200,400\" coordsize=\"600,800\" "
        "path=\"m200,400l800,400l800,1200l200,1200xe\""
        " style=\"position:absolute;width:32.00pt;height:42.00pt;"
        "mso-position-horizontal-relative:page;margin-left:9.00pt;"
        "mso-position-vertical-relative:page;margin-top:19.00pt;z-index:-251654144\""
        " filled=\"true\" fillcolor=\"#FF0000\" stroked=\"false\">"
        "<v:path arrowok=\"t\"/><v:fill type=\"solid\"/><w10:wrap type=\"none\"/>"
        "</v:shape></w:pict></w:r>";
    // The whole string is compared, so the order of attributes and child elements is part of what
    // this test holds fixed.
    EXPECT_EQ(runXml(run.get(), 2006), expected);
}

// DrawingML lengths are in units of 12700 to the point: left 10 is 127000, the size 30 x 40 is
// 381000 by 508000, and the 2 point line is 25400. Path points count from the shape's own corner,
// so the first one is 0,0, whereas the VML path keeps page coordinates.
TEST(QVDocxRunPathWriter, ExactDrawingMLShapeWithItsFallback)
{
    QVAutoReleasePoolScope pool;
    Ref<QVDocxRunPath> run(newRect(10, 20, 30, 40, {true, true, 1.0f, 0.0f, 0.0f, 2.0f}, 0));
    QVColor black(0.0f, 0.0f, 0.0f, 1.0f);
    // The builder gives fill and stroke one colour. Setting the stroke to black keeps the two
    // apart, so a writer that mixed them up would fail here.
    run->pathInfo()->setStrokecolor(&black);
    // Half opacity is written as 50000 of 100000 in DrawingML and as 32896f in VML, which counts
    // in 65536ths and so lies a little above the exact half, 32768.
    run->pathInfo()->setFillAlpha(0.5f);
    const double dashes[] = {6, 3};
    // Two dash lengths with phase 2. Both forms name the pattern dashDot, but only the VML stroke
    // carries the phase, as dashPhase.
    run->pathInfo()->setStrokeDash(dashes, 2, 2.0);
    Ref<QVDocxParagraph> paragraph(new QVDocxParagraph());
    run->anchorParagraph = paragraph.get();
    // With an anchor paragraph the vertical position counts from its top, here 20 - 15 = 5 points,
    // while the horizontal one still counts from the page. The two forms expect different offsets
    // for that same distance: 4.00pt in VML, and 38100 or 3 points in DrawingML. One cannot be
    // copied from the other.
    run->anchorParagraphTop = 15;
    // In front of the text, number 2 gives the z-index 251659264 + 2 x 1024 = 251661312. The
    // relativeHeight is that plus 251657216, which is 503318528.
    run->pictZIndex = 2;
    run->pictLayer = QVDocxRunPict::kLayerInFrontOfText;

    const std::string choice =
        "<mc:Choice Requires=\"wps\"><w:drawing>"
        "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\""
        " relativeHeight=\"503318528\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\""
        " allowOverlap=\"1\">"
        "<wp:simplePos x=\"0\" y=\"0\"/>"
        "<wp:positionH relativeFrom=\"page\"><wp:posOffset>127000</wp:posOffset></wp:positionH>"
        "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>38100</wp:posOffset>"
        "</wp:positionV>"
        "<wp:extent cx=\"381000\" cy=\"508000\"/>"
        "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>"
        "<wp:docPr id=\"1\" name=\"Freeform: Shape 1\"/>"
        "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"" +
        kA +
        "\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
        "<a:graphic xmlns:a=\"" +
        kA + "\"><a:graphicData uri=\"" + kWps +
        "\"><wps:wsp><wps:cNvPr id=\"1\" name=\"Shape 1\"/><wps:cNvSpPr/><wps:spPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"381000\" cy=\"508000\"/></a:xfrm>"
        "<a:custGeom><a:avLst/><a:gdLst/><a:rect b=\"b\" l=\"l\" r=\"r\" t=\"t\"/><a:pathLst>"
        "<a:path w=\"381000\" h=\"508000\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
        "<a:lnTo><a:pt x=\"381000\" y=\"0\"/></a:lnTo>"
        "<a:lnTo><a:pt x=\"381000\" y=\"508000\"/></a:lnTo>"
        "<a:lnTo><a:pt x=\"0\" y=\"508000\"/></a:lnTo><a:close/></a:path>"
        "</a:pathLst></a:custGeom>"
        "<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill>"
        "<a:ln cap=\"flat\" cmpd=\"sng\" w=\"25400\"><a:solidFill><a:srgbClr val=\"000000\">"
        "<a:alpha val=\"100000\"/></a:srgbClr></a:solidFill><a:prstDash val=\"dashDot\"/></a:ln>"
        "</wps:spPr>"
        "<wps:bodyPr bIns=\"0\" lIns=\"0\" rIns=\"0\" tIns=\"0\" wrap=\"square\">"
        "<a:prstTxWarp prst=\"textNoShape\"><a:avLst/></a:prstTxWarp><a:noAutofit/></wps:bodyPr>"
        "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>";
    const std::string fallback =
        "<mc:Fallback><w:pict><v:shape id=\"WS_Shape_1\" type=\"Shape_1\""
        " alt=\"Rectangle, Index(1), Rect(10, 20, 30, 40), Stroked(1), Filled(1)\""
        " coordorigin=\"200,400\" coordsize=\"600,800\" "
        "path=\"m200,400l800,400l800,1200l200,1200xe\""
        " style=\"position:absolute;width:32.00pt;height:42.00pt;"
        "mso-position-horizontal-relative:page;margin-left:9.00pt;"
        "mso-position-vertical-relative:paragraph;margin-top:4.00pt;z-index:251661312\""
        " filled=\"true\" fillcolor=\"#FF0000\" stroked=\"true\" strokeweight=\"2.00pt\""
        " strokecolor=\"#000000\">"
        "<v:path arrowok=\"t\"/><v:fill type=\"solid\"/><v:fill opacity=\"32896f\"/>"
        "<v:stroke dashstyle=\"dashDot\" dashPhase=\"2\"/><w10:wrap type=\"none\"/>"
        "</v:shape></w:pict></mc:Fallback>";
    // Revision 2008's part declares no shape prefix: the alternate content declares it.
    EXPECT_EQ(runXml(run.get(), 2008), "<w:r>" + defaultRPr() +
                                           "<mc:AlternateContent xmlns:wps=\"" + kWps + "\">" +
                                           choice + fallback + "</mc:AlternateContent></w:r>");
    // The same run is written a second time with the drawing prefixes already declared outside,
    // and only the xmlns:wps attribute goes. The next test but two writes 2007 without those
    // prefixes and gets the attribute, so it depends on what is declared and not on the version.
    EXPECT_EQ(runXml(run.get(), 2007, true), "<w:r>" + defaultRPr() + "<mc:AlternateContent>" +
                                                 choice + fallback +
                                                 "</mc:AlternateContent></w:r>");
}

// A fill with at least one side below a point, and the line expected in its place: the box and
// path in twentieths of a point, the weight in points.
struct ThinCase {
    const char* name;
    QVRect fill;
    const char* coordsize;
    const char* path;
    const char* weight;
};

TEST(QVDocxRunPathWriter, ThinFillIsWrittenAsALine)
{
    // In "narrow" the 0.5 x 8 box is 10,160 in twentieths. The line runs down the left edge from y
    // 400 to (20 + 8) x 20 = 560 and is as heavy as the fill was wide. "flat" runs along the top
    // edge to (10 + 8) x 20 = 360 with the height as its weight. When both sides are thin the line
    // is vertical, although the width is the smaller side in that row.
    const ThinCase cases[] = {
        {"narrow", {{10, 20}, {0.5f, 8}}, "10,160", "m200,400l200,560e", "0.50pt"},
        {"flat", {{10, 20}, {8, 0.25f}}, "160,5", "m200,400l360,400e", "0.25pt"},
        {"both: the width decides",
         {{10, 20}, {0.5f, 0.75f}},
         "10,15",
         "m200,400l200,415e",
         "0.50pt"},
    };
    for (const ThinCase& c : cases) {
        QVAutoReleasePoolScope pool;
        Ref<QVDocxRunPath> run(newRect(c.fill.origin.x, c.fill.origin.y, c.fill.size.width,
                                       c.fill.size.height, {true, false, 0, 0.5f, 0, 1}));
        // Version 2006 writes the VML shape alone, so there is just one "<v:shape" for between()
        // to find.
        const std::string xml = runXml(run.get(), 2006);
        const std::string shape = between(xml, "<v:shape", "</v:shape>");
        EXPECT_NE(
            shape.find(std::string(" coordsize=\"") + c.coordsize + "\" path=\"" + c.path + "\""),
            std::string::npos)
            << c.name << ": " << shape;
        // The fill's colour has moved to the stroke. Half green is 0.5 x 255 = 127.5, cut down to
        // 127, hence 7F and not 80.
        EXPECT_NE(shape.find(std::string("filled=\"false\" stroked=\"true\" strokeweight=\"") +
                             c.weight + "\" strokecolor=\"#007F00\">"),
                  std::string::npos)
            << c.name << ": " << shape;
        EXPECT_NE(shape.find("Stroked(1), Filled(0)"), std::string::npos) << c.name;
        // Being unfilled is written out as a fill of opacity 0, and the new line is solid because
        // the run never had a dash pattern.
        EXPECT_NE(shape.find("<v:fill opacity=\"0\"/><v:stroke dashstyle=\"solid\"/>"),
                  std::string::npos)
            << c.name << ": " << shape;
        // The info is that of the line from now on.
        EXPECT_TRUE(run->pathInfo()->stroked) << c.name;
        EXPECT_FALSE(run->pathInfo()->filled) << c.name;
    }
}

TEST(QVDocxRunPathWriter, ThinFillIsTheSameLineInBothForms)
{
    QVAutoReleasePoolScope pool;
    Ref<QVDocxRunPath> run(newRect(10, 20, 0.5f, 8));
    run->pathInfo()->setFillAlpha(0.5f);
    const std::string xml = runXml(run.get(), 2009);
    // The line has no width of its own in the DrawingML box: w is 0 and h is 8 x 12700 = 101600.
    // The thickness appears only in the line's weight, 0.5 x 12700 = 6350.
    EXPECT_NE(xml.find("<a:path w=\"0\" h=\"101600\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
                       "<a:lnTo><a:pt x=\"0\" y=\"101600\"/></a:lnTo></a:path>"),
              std::string::npos)
        << xml;
    // The line keeps the fill's colour and opacity.
    EXPECT_NE(xml.find("</a:custGeom><a:ln cap=\"flat\" cmpd=\"sng\" w=\"6350\"><a:solidFill>"
                       "<a:srgbClr val=\"000000\"><a:alpha val=\"50000\"/></a:srgbClr>"
                       "</a:solidFill><a:miter lim=\"400000\"/></a:ln>"),
              std::string::npos)
        << xml;
    const std::string fallback = between(xml, "<mc:Fallback>", "</mc:Fallback>");
    EXPECT_NE(fallback.find("path=\"m200,400l200,560e\""), std::string::npos) << fallback;
    // The fill's half opacity is expected on the stroke here, since the fill it was set on is no
    // longer drawn.
    EXPECT_NE(fallback.find("<v:stroke opacity=\"32896f\"/>"), std::string::npos) << fallback;
}

struct VersionCase {
    int version;
    const char* drawingStart; // "" when the run holds only its properties
};

TEST(QVDocxRunPathWriter, FormByWordVersion)
{
    // Only 2006 gives plain VML. 2007, 2008, 2009 and 20010 give the alternate content, while
    // 2010, 2005 and 0 are not recognised and leave a run with its properties but no drawing. Note
    // that 20010 and 2010 are different versions here.
    const VersionCase cases[] = {
        {2006, "<w:pict><v:shape "},
        {2007, "<mc:AlternateContent xmlns:wps="},
        {2008, "<mc:AlternateContent xmlns:wps="},
        {2009, "<mc:AlternateContent xmlns:wps="},
        {20010, "<mc:AlternateContent xmlns:wps="},
        {2010, ""},
        {2005, ""},
        {0, ""},
    };
    const std::string start = "<w:r>" + defaultRPr();
    for (const VersionCase& c : cases) {
        // A new run for each version, so that nothing one writing leaves in the info can affect
        // the next.
        Ref<QVDocxRunPath> run(newExactRect());
        const std::string xml = runXml(run.get(), c.version);
        if (*c.drawingStart == '\0') {
            EXPECT_EQ(xml, start + "</w:r>") << c.version;
        } else {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // a prefix.
            EXPECT_EQ(xml.rfind(start + c.drawingStart, 0), 0u) << c.version << ": " << xml;
        }
    }
    // Without its info a run has nothing to draw.
    Ref<QVDocxRunPath> bare(new QVDocxRunPath());
    EXPECT_EQ(runXml(bare.get(), 2006), start + "</w:r>");
    EXPECT_EQ(runXml(bare.get(), 2008), start + "</w:r>");
}

// One z number on one layer, with the VML z-index and the two DrawingML attributes expected for
// it.
struct ZCase {
    int64_t number;
    int32_t layer;
    const char* zIndex;
    const char* relativeHeight;
    const char* behindDoc;
};

// Layer 5 starts at -251657216 and steps by 1024, layer 6 starts at 251659264 with the same step,
// and layer 0 uses the number as it is. The relativeHeight is the z-index plus 251657216, so the
// lowest start lands on 0: for 245000 on layer 5, -251657216 + 250880000 = -777216, and the height
// is 250880000.
TEST(QVDocxRunPathWriter, ZOrderNumbers)
{
    // In the order of z: behind the text, on another layer, in front of the text.
    const ZCase cases[] = {
        {0, 5, "-251657216", "0", "1"},
        {3, 5, "-251654144", "3072", "1"},
        {245000, 5, "-777216", "250880000", "1"},
        {0, 0, "0", "251657216", "0"},
        {3, 0, "3", "251657219", "0"},
        {0, 6, "251659264", "503316480", "0"},
        {3, 6, "251662336", "503319552", "0"},
    };
    // The first expected height is 0 and the comparison is strict, so the start has to lie below
    // it. The rows must stay sorted by z, or the comparison at the end of the loop fails.
    long long previous = -1;
    for (const ZCase& c : cases) {
        Ref<QVDocxRunPath> run(newExactRect());
        run->pictZIndex = c.number;
        run->pictLayer = c.layer;
        // The alternate content holds both forms, so a single writing shows the z-index of the
        // fallback and the relativeHeight of the choice.
        const std::string xml = runXml(run.get(), 2007, true);
        EXPECT_NE(xml.find(std::string(";z-index:") + c.zIndex + "\""), std::string::npos)
            << c.number << "/" << c.layer;
        EXPECT_NE(xml.find(std::string(" relativeHeight=\"") + c.relativeHeight +
                           "\" behindDoc=\"" + c.behindDoc + "\""),
                  std::string::npos)
            << c.number << "/" << c.layer;
        const long long height = std::stoll(c.relativeHeight);
        EXPECT_GT(height, previous) << c.number << "/" << c.layer;
        previous = height;
    }
    // Out of range numbers stay inside the unsigned 32-bit attribute, in order.
    EXPECT_EQ(QVDocxRunPict::RelativeHeightFor(std::numeric_limits<int64_t>::min()), 0);
    // One below the lowest start would give -1 and is held at 0.
    EXPECT_EQ(QVDocxRunPict::RelativeHeightFor(-251657217), 0);
    // Adding the offset to the largest 64-bit number would overflow, so the limit has to be
    // applied without forming that sum.
    EXPECT_EQ(QVDocxRunPict::RelativeHeightFor(std::numeric_limits<int64_t>::max()), 4294967295LL);
    // The largest number that still fits exactly: the offset brings it to 4294967295, the top of
    // the unsigned 32-bit range.
    EXPECT_EQ(QVDocxRunPict::RelativeHeightFor(4294967295LL - 251657216), 4294967295LL);
}

// A dash array with its phase, and the element expected for it in each form.
struct DashCase {
    const char* name;
    std::vector<double> dashes; // empty: no array at all when `none`
    bool none;
    double phase;
    const char* vml;
    const char* drawingML;
};

TEST(QVDocxRunPathWriter, DashesAndSolidLines)
{
    // The three ways of having no dashes (no array, an empty one, only zeros) all give a solid
    // line, and the phase 3 of the zeros is dropped with them. In DrawingML a solid line carries a
    // miter join and a dashed one a prstDash in its place.
    const DashCase cases[] = {
        {"no array", {}, true, 0, "<v:stroke dashstyle=\"solid\"/>", "<a:miter lim=\"400000\"/>"},
        {"empty array",
         {},
         false,
         0,
         "<v:stroke dashstyle=\"solid\"/>",
         "<a:miter lim=\"400000\"/>"},
        {"all zero",
         {0, 0},
         false,
         3,
         "<v:stroke dashstyle=\"solid\"/>",
         "<a:miter lim=\"400000\"/>"},
        {"dash dot with a phase",
         {6, 3},
         false,
         2,
         "<v:stroke dashstyle=\"dashDot\" dashPhase=\"2\"/>",
         "<a:prstDash val=\"dashDot\"/>"},
        {"dots",
         {1, 1},
         false,
         0,
         "<v:stroke dashstyle=\"shortDot\"/>",
         "<a:prstDash val=\"sysDot\"/>"},
    };
    for (const DashCase& c : cases) {
        QVAutoReleasePoolScope pool;
        // The line lies along y = 10, so its box has no height. It has a stroke only and is not a
        // thin fill.
        Ref<QVDocxRunPath> run(newRun(polyline({{0, 10}, {100, 10}}), {false, true, 0, 0, 0, 2}));
        if (!c.none) {
            run->pathInfo()->setStrokeDash(c.dashes.data(), static_cast<int>(c.dashes.size()),
                                           c.phase);
            if (c.dashes.empty()) {
                // setStrokeDash keeps no array for no values; an empty one can still arrive.
                QVArray* empty = numbers({});
                // Set on the field directly, because going through setStrokeDash would leave the
                // info without an array and repeat the "no array" case.
                run->pathInfo()->dashPattern = empty;
            }
        }
        const std::string xml = runXml(run.get(), 2008);
        // The text on both sides is part of the search: the dash element must be the last one
        // before the wrap, with nothing added after it.
        EXPECT_NE(xml.find(std::string("/>") + c.vml + "<w10:wrap"), std::string::npos)
            << c.name << ": " << xml;
        // The same for DrawingML: between the line's colour and its end tag there may be only the
        // miter or the dash, never both.
        EXPECT_NE(xml.find(std::string("</a:solidFill>") + c.drawingML + "</a:ln>"),
                  std::string::npos)
            << c.name << ": " << xml;
    }
}

TEST(QVDocxRunPathWriter, OpacitiesOfFillAndStroke)
{
    QVAutoReleasePoolScope pool;
    Ref<QVDocxRunPath> run(newRect(0, 0, 50, 50, {true, true, 0, 0, 1, 1}));
    // The general alpha multiplies the separate ones. The fill has 0.5 x 1 = 0.5, written 50000,
    // and the stroke 0.5 x 0.8 = 0.4, written 40000. In VML the stroke's 26317f is 0.8 x 32896 =
    // 26316.8, rounded up.
    run->pathInfo()->alpha = 0.5f;
    run->pathInfo()->setStrokeAlpha(0.8f);
    const std::string xml = runXml(run.get(), 2008);
    EXPECT_NE(xml.find("<v:fill type=\"solid\"/><v:fill opacity=\"32896f\"/>"
                       "<v:stroke opacity=\"26317f\"/><v:stroke dashstyle=\"solid\"/>"),
              std::string::npos)
        << xml;
    // Fill and stroke share the colour 0000FF, so only the alpha value tells which of the two was
    // found.
    EXPECT_NE(xml.find("<a:srgbClr val=\"0000FF\"><a:alpha val=\"50000\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<a:srgbClr val=\"0000FF\"><a:alpha val=\"40000\"/>"), std::string::npos);

    // An unfilled shape shows no fill at all.
    Ref<QVDocxRunPath> outline(newRect(0, 0, 50, 50, {false, true, 0, 0, 1, 1}));
    const std::string vml = runXml(outline.get(), 2006);
    EXPECT_NE(vml.find("<v:path arrowok=\"t\"/><v:fill opacity=\"0\"/><v:stroke "),
              std::string::npos)
        << vml;
    // An absent fillcolor is checked apart from the zero opacity, since the search above would
    // still succeed with the attribute present.
    EXPECT_EQ(vml.find("fillcolor="), std::string::npos) << vml;
}

TEST(QVDocxRunPathWriter, CurvesInTheDrawingMLPath)
{
    QVAutoReleasePoolScope pool;
    // The path is not released here: newRun takes over the caller's reference, as it does with
    // curve.release() in the last test.
    auto* path = new QVPath();
    path->moveTo(10, 10);
    path->curveTo(20, 10, 30, 20, 30, 30);
    path->quadCurveTo(20, 40, 10, 30);
    path->close();
    // A move that draws nothing is not written, though it counts in the box.
    path->moveTo(40, 40);
    Ref<QVDocxRunPath> run(newRun(path));
    EXPECT_TRUE(run->isHaveCurve);
    const std::string xml = runXml(run.get(), 2007, true);
    // The box runs from 10 to 40 both ways, 30 x 12700 = 381000. The drawn part reaches only x =
    // 30, so the width comes from the last move. Points count from (10, 10): the control point
    // (20, 40) becomes 127000,381000 and the end (10, 30) becomes 0,254000. The quadratic curve
    // stays a quadBezTo and is not turned into a cubic one.
    EXPECT_EQ(between(xml, "<a:path ", "</a:path>"),
              "<a:path w=\"381000\" h=\"381000\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
              "<a:cubicBezTo><a:pt x=\"127000\" y=\"0\"/><a:pt x=\"254000\" y=\"127000\"/>"
              "<a:pt x=\"254000\" y=\"254000\"/></a:cubicBezTo>"
              "<a:quadBezTo><a:pt x=\"127000\" y=\"381000\"/><a:pt x=\"0\" y=\"254000\"/>"
              "</a:quadBezTo><a:close/></a:path>");
}

TEST(QVDocxRunPathWriter, MainPartWithEveryFormIsWellFormed)
{
    // A document part as the document writer opens it for revision 2006 (no drawing
    // prefixes), holding a path in every form; xmllint resolves every prefix.
    testsupport::TempFolder folder("vc-docx-path-lint");
    const std::string file = folder.file("document.xml");
    {
        QVAutoReleasePoolScope pool;
        auto* path = new QVString(-1, file.c_str());
        auto* writer = new QVXMLFileWriter(path, false);
        path->release();
        writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        QVDocxPackageParts::SetMainPartPrefixes(writer, false);
        const char* w = gl_namespace_xmlns_w;
        writer->writeStartElementWithNamespace(w, "document");
        writer->writeStartElementWithNamespace(w, "body");
        writer->writeStartElementWithNamespace(w, "p");
        for (int version : {2006, 2007, 2008, 2009, 20010}) {
            // The thin rectangle takes the path through the conversion to a line, and the curve
            // below adds a quadratic segment with both fill and stroke.
            Ref<QVDocxRunPath> run(newRect(10, 20, 0.5f, 8));
            run->writeWithXMLWriterVersion(writer, version);
            Ref<QVPath> curve(new QVPath());
            curve->moveTo(0, 0);
            curve->quadCurveTo(5, 10, 10, 0);
            Ref<QVDocxRunPath> shape(newRun(curve.release(), {true, true, 0.2f, 0.4f, 0.6f, 1}));
            shape->writeWithXMLWriterVersion(writer, version);
        }
        // The paragraph, body and document elements are still open at this point, and
        // writeEndDocument is what closes them.
        EXPECT_TRUE(writer->writeEndDocument());
        writer->release();
    }
    // Runs after the inner block, so the writer has been released and the file is complete when
    // xmllint reads it.
    const testsupport::RunResult lint = testsupport::runProgram({"xmllint", "--noout", file});
    EXPECT_EQ(lint.status, 0) << lint.err;
}
