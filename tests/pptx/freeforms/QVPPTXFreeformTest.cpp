// Freeforms: the exact p:sp of a painted path (custom geometry in the shape's box, fill,
// outline, theme references, empty text body), a closing edge for every closed subpath, the
// outline's width bound, and the dash: presets, custom dashes as shares of the line width, and
// odd arrays read twice over as PDF reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/graphics/QVColor.h"
#include "foundation/graphics/QVPath.h"
#include "pptx/freeforms/QVPPTXFreeform.h"
#include "pptx/freeforms/QVPPTXFreeformInfo.h"
#include "pptx/freeforms/QVPPTXPathElement.h"
#include "tests/pptx/PptxTestSupport.h"

namespace {

using pptxtest::captureXml;

// The defaults describe an opaque fill without an outline. A test changes just the members it is
// about.
struct Paint {
    bool fill = true;
    bool stroke = false;
    float lineWidth = 0.0f;
    std::vector<double> dash;
    float opacity = 1.0f;
    float fillAlpha = 1.0f;
};

// The XML of a freeform of path placed at (x, y) with size w × h.
std::string freeformXml(QVPath* path, QVRect box, const Paint& paint)
{
    // The setters run before the info is handed to the shape. The colours are locals of this
    // function, which outlive the writing below.
    auto* info = new QVPPTXFreeformInfo();
    info->hasFill = paint.fill;
    info->hasStroke = paint.stroke;
    QVColor red(255, 0, 0, 255);
    QVColor blue(0, 0, 255, 255);
    info->setFillcolor(&red);
    info->setStrokecolor(&blue);
    info->lineWidth = paint.lineWidth;
    // An empty dash is passed as a null pointer with a count of 0, and the outline is then
    // expected to be the solid preset.
    info->setStrokeDash(paint.dash.empty() ? nullptr : paint.dash.data(),
                        static_cast<int>(paint.dash.size()), 0);
    info->opacity = paint.opacity;
    info->setFillAlpha(paint.fillAlpha);
    info->setDisplayRect(box);
    // The shape made with 0 is expected to be written with id 2 and the name "Freeform 2".
    auto* shape = new QVPPTXFreeform(0);
    shape->setPath(path);
    shape->setInfo(info);
    // Gives up this function's reference only. The shape still needs the info when it writes, so
    // it has to hold its own. The path's reference stays with the caller, who releases it.
    info->release();
    const std::string xml = captureXml([&](QVXMLFileWriter* w) { shape->writeShapeWith(w); });
    shape->release();
    return xml;
}

// The caller owns the path. It has five elements: a move, three lines and a close. The fourth
// edge, back to (x, y), exists only through the close.
QVPath* rectangle(float x, float y, float w, float h)
{
    auto* path = new QVPath();
    path->moveTo(x, y);
    path->lineTo(x + w, y);
    path->lineTo(x + w, y + h);
    path->lineTo(x, y + h);
    path->close();
    return path;
}

// The piece of xml from the first from through the next to, both included. A to that stands before
// from is ignored, because the search for it begins at from. When either is absent the result is
// "(missing)", so a comparison fails with a readable text.
std::string part(const std::string& xml, const std::string& from, const std::string& to)
{
    const size_t start = xml.find(from);
    const size_t end = xml.find(to, start == std::string::npos ? 0 : start);
    if (start == std::string::npos || end == std::string::npos) {
        return "(missing)";
    }
    return xml.substr(start, end + to.size() - start);
}

// The two guides of path element i, as a share of the shape's width and height. The divisors are
// fixed at 635000 and 254000, the 50 by 20 point box of the rectangle test, so the helper fits no
// other size.
std::string guides(int i, const char* x, const char* y)
{
    const std::string n = std::to_string(i);
    return "<a:gd name=\"connsiteX" + n + "\" fmla=\"*/ " + x +
           " w 635000\"/><a:gd name=\"connsiteY" + n + "\" fmla=\"*/ " + y + " h 254000\"/>";
}

// The connection site of element i. It refers to the guides by name, so its number has to agree
// with the one given to guides(), and ang carries the same number.
std::string connection(int i)
{
    const std::string n = std::to_string(i);
    return "<a:cxn ang=\"" + n + "\"><a:pos x=\"connsiteX" + n + "\" y=\"connsiteY" + n +
           "\"/></a:cxn>";
}

// A path command with a single point, which suits a:moveTo and a:lnTo but not the curves.
std::string point(const char* name, const char* x, const char* y)
{
    return std::string("<") + name + "><a:pt x=\"" + x + "\" y=\"" + y + "\"/></" + name + ">";
}

TEST(QVPPTXFreeformTest, AClosedRectangleIsExactInEveryLocale)
{
    // Points are multiplied by 12700: the offset of 100 gives 1270000, the width of 50 gives
    // 635000 and the height of 20 gives 254000. Path coordinates count from the corner of the box,
    // so the path's point (100, 100) is written as (0, 0).
    const std::string expected =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Freeform 2\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"635000\" "
        "cy=\"254000\"/></a:xfrm><a:custGeom><a:avLst/><a:gdLst>" +
        guides(0, "0", "0") + guides(1, "635000", "0") + guides(2, "635000", "254000") +
        guides(3, "0", "254000") + "</a:gdLst><a:ahLst/><a:cxnLst>" + connection(0) +
        connection(1) + connection(2) + connection(3) +
        "</a:cxnLst><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"635000\" "
        "h=\"254000\">" +
        point("a:moveTo", "0", "0") + point("a:lnTo", "635000", "0") +
        point("a:lnTo", "635000", "254000") + point("a:lnTo", "0", "254000") +
        "<a:close/></a:path></a:pathLst></a:custGeom><a:solidFill><a:srgbClr val=\"FF0000\">"
        "<a:alpha val=\"100000\"/></a:srgbClr></a:solidFill><a:ln w=\"12700\" cap=\"flat\">"
        "<a:solidFill><a:srgbClr val=\"000000\"><a:alpha val=\"0\"/></a:srgbClr></a:solidFill>"
        "<a:prstDash val=\"solid\"/></a:ln></p:spPr><p:style><a:lnRef idx=\"1\"><a:schemeClr "
        "val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef><a:fillRef idx=\"1\">"
        "<a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr "
        "val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/>"
        "</a:fontRef></p:style><p:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/>"
        "<a:p/></p:txBody></p:sp>";
    // A locale with a decimal comma or digit grouping must not change a single character of the
    // XML. A locale that cannot be set stops the test, since the comparison would prove nothing.
    for (const char* locale : pptxtest::kLocales) {
        pptxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        QVPath* path = rectangle(100, 100, 50, 20);
        // Filled and not stroked: the outline is invisible, one point wide and black.
        EXPECT_EQ(freeformXml(path, {{100, 100}, {50, 20}}, Paint{}), expected) << locale;
        path->release();
    }
}

TEST(QVPPTXFreeformTest, EveryClosedSubpathKeepsItsClosingEdge)
{
    // Elements 0 to 4 are the first rectangle, its close being 4. After the append, 5 to 9 are the
    // second one, its close being 9.
    auto* path = rectangle(0, 0, 10, 10);
    QVPath* second = rectangle(20, 0, 10, 10);
    path->append(second);
    second->release();
    const std::string xml = freeformXml(path, {{0, 0}, {30, 10}}, Paint{});
    // Cut down to the path itself, so that the count and the order below look at path commands
    // alone.
    const std::string list = part(xml, "<a:path ", "</a:path>");
    size_t closes = 0;
    for (size_t at = list.find("<a:close/>"); at != std::string::npos;
         at = list.find("<a:close/>", at + 1)) {
        ++closes;
    }
    EXPECT_EQ(closes, 2u) << list;
    // The first close ends the first outline, before the second one moves away.
    EXPECT_NE(list.find("<a:close/><a:moveTo>"), std::string::npos) << list;
    // A close has no point: it leaves a gap in the guide numbering (element 4, then 5 on).
    EXPECT_EQ(xml.find("connsiteX4"), std::string::npos);
    EXPECT_NE(xml.find("connsiteX5"), std::string::npos);
    path->release();
}

TEST(QVPPTXFreeformTest, CurvesWriteTheirControlPointsFirst)
{
    // The box is 16 points wide, hence the 203200 that divides the guides. The quadratic's control
    // point (5, 10) becomes (63500, 127000) and its end (10, 0) becomes (127000, 0).
    auto* path = new QVPath();
    path->moveTo(0, 0);
    path->quadCurveTo(5, 10, 10, 0);
    path->curveTo(12, 2, 14, 4, 16, 0);
    const std::string xml = freeformXml(path, {{0, 0}, {16, 10}}, Paint{});
    EXPECT_NE(xml.find("<a:quadBezTo><a:pt x=\"63500\" y=\"127000\"/><a:pt x=\"127000\" "
                       "y=\"0\"/></a:quadBezTo><a:cubicBezTo><a:pt x=\"152400\" y=\"25400\"/>"
                       "<a:pt x=\"177800\" y=\"50800\"/><a:pt x=\"203200\" y=\"0\"/>"
                       "</a:cubicBezTo>"),
              std::string::npos)
        << xml;
    // The guide of a curve is its end point.
    EXPECT_NE(xml.find("<a:gd name=\"connsiteX1\" fmla=\"*/ 127000 w 203200\"/>"),
              std::string::npos)
        << xml;
    // The list holds references the caller must release, which the loop below does.
    std::vector<QVPPTXPathElement*> elements =
        QVPPTXPathElement::CreatePPTXPathElementsWithQVPath(path);
    // Fatal on purpose: the lines below index three elements.
    ASSERT_EQ(elements.size(), 3u);
    // The count takes in the control points and the end point: one for a move, two for a quadratic
    // curve and three for a cubic one.
    EXPECT_EQ(elements[0]->pointCount, 1);
    EXPECT_EQ(elements[1]->pointCount, 2);
    EXPECT_EQ(elements[2]->pointCount, 3);
    for (QVPPTXPathElement* e : elements) {
        e->release();
    }
    path->release();
}

TEST(QVPPTXFreeformTest, OutlinesAndAlphasFollowThePaint)
{
    struct Case {
        const char* name;
        Paint paint;
        std::string outline;
    };
    // The stroke colour freeformXml sets, fully opaque. It is expected in every case, since
    // stroked() leaves opacity at 1.
    const std::string blue = "<a:solidFill><a:srgbClr val=\"0000FF\"><a:alpha val=\"100000\"/>"
                             "</a:srgbClr></a:solidFill>";
    // Builds a stroked paint. Its fill stays on here and is switched off in the loop below.
    auto stroked = [](float width, std::vector<double> dash = {}) {
        Paint p;
        p.stroke = true;
        p.lineWidth = width;
        p.dash = std::move(dash);
        return p;
    };
    // Widths are in 12700ths of a point, so the bound of 960 gives 12192000. Custom dashes are
    // written as pairs of dash and gap. The five values 4, 2, 1, 2, 1 read twice pair up as (4,
    // 2), (1, 2), (1, 4), (2, 1) and (2, 1), so from the third pair on dashes and gaps have
    // changed places. In the hairline case the written width stays 0, while its dash of 2 is
    // measured against one point and gives 200000.
    const std::vector<Case> cases = {
        {"a thousand points wide is bounded to 960", stroked(1000),
         "<a:ln w=\"12192000\" cap=\"flat\">" + blue + "<a:prstDash val=\"solid\"/></a:ln>"},
        {"dash (3, 3)", stroked(1, {3, 3}),
         "<a:ln w=\"12700\" cap=\"flat\">" + blue + "<a:prstDash val=\"dash\"/></a:ln>"},
        {"dash (1, 4)", stroked(1, {1, 4}),
         "<a:ln w=\"12700\" cap=\"flat\">" + blue + "<a:prstDash val=\"lgDash\"/></a:ln>"},
        {"dash (0.2, 2)", stroked(1, {0.2, 2}),
         "<a:ln w=\"12700\" cap=\"flat\">" + blue + "<a:prstDash val=\"dot\"/></a:ln>"},
        {"six values", stroked(1, {4, 1, 1, 1, 1, 1}),
         "<a:ln w=\"12700\" cap=\"flat\">" + blue + "<a:prstDash val=\"lgDashDotDot\"/></a:ln>"},
        // Lengths are shares of the line width in 1/100000 (ECMA-376 Part 1, 20.1.8.22): at
        // width 2, a dash of 4 is 200000 and a gap of 1 is 50000.
        {"dash (4, 2, 1, 2) at width 2", stroked(2, {4, 2, 1, 2}),
         "<a:ln w=\"25400\" cap=\"flat\">" + blue +
             "<a:custDash><a:ds d=\"200000\" sp=\"100000\"/><a:ds d=\"50000\" sp=\"100000\"/>"
             "</a:custDash></a:ln>"},
        // An odd array repeats: (3) dashes as (3, 3).
        {"one value reads as two", stroked(1, {3}),
         "<a:ln w=\"12700\" cap=\"flat\">" + blue + "<a:prstDash val=\"dash\"/></a:ln>"},
        {"five values read as ten", stroked(1, {4, 2, 1, 2, 1}),
         "<a:ln w=\"12700\" cap=\"flat\">" + blue +
             "<a:custDash><a:ds d=\"400000\" sp=\"200000\"/><a:ds d=\"100000\" sp=\"200000\"/>"
             "<a:ds d=\"100000\" sp=\"400000\"/><a:ds d=\"200000\" sp=\"100000\"/><a:ds "
             "d=\"200000\" sp=\"100000\"/></a:custDash></a:ln>"},
        // A hairline counts as one point wide; a negative length as none.
        {"a hairline with a negative gap", stroked(0, {2, -1, 1, 1}),
         "<a:ln w=\"0\" cap=\"flat\">" + blue +
             "<a:custDash><a:ds d=\"200000\" sp=\"0\"/><a:ds d=\"100000\" sp=\"100000\"/>"
             "</a:custDash></a:ln>"},
    };
    for (const char* locale : pptxtest::kLocales) {
        pptxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const Case& c : cases) {
            QVPath* path = rectangle(0, 0, 10, 10);
            // A copy, because the cases are const and shared by all the locales.
            Paint paint = c.paint;
            paint.fill = false;
            // Only the a:ln element is compared, so a change elsewhere in the shape does not
            // disturb these cases.
            EXPECT_EQ(part(freeformXml(path, {{0, 0}, {10, 10}}, paint), "<a:ln ", "</a:ln>"),
                      c.outline)
                << c.name << " in " << locale;
            path->release();
        }
    }
    // Opacity 0.5 and a fill alpha of 0.8 give a fill alpha of 40000.
    Paint translucent;
    // The two factors are multiplied: 0.5 times 0.8 is 0.4, or 40000 in 100000ths. Taking just the
    // lower one would give 50000.
    translucent.opacity = 0.5f;
    translucent.fillAlpha = 0.8f;
    QVPath* path = rectangle(0, 0, 10, 10);
    EXPECT_NE(freeformXml(path, {{0, 0}, {10, 10}}, translucent)
                  .find("<a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/>"),
              std::string::npos);
    path->release();
}

TEST(QVPPTXFreeformTest, ColoursAndCapsHaveTheirNames)
{
    auto* info = new QVPPTXFreeformInfo();
    // A new info paints no fill, and the string is black rather than empty.
    EXPECT_EQ(info->fillcolorString(), "000000");
    QVColor green(0, 128, 0, 255);
    info->setFillcolor(&green);
    EXPECT_EQ(info->fillcolorString(), "000000") << "a colour that is not painted";
    info->hasFill = true;
    // The colour set earlier was kept while the fill was off. Green 128 is 80 in hexadecimal.
    EXPECT_EQ(info->fillcolorString(), "008000");
    info->setFillcolor(nullptr);
    // The fill is still on at this point, so the black comes from the colour itself and not from
    // the check on hasFill.
    EXPECT_EQ(info->fillcolorString(), "000000") << "null gives a new default colour";
    // Indexed by the cap number, 0 to 2 as PDF numbers its line caps. The last entry shows that 3,
    // which is no cap, gives an empty string and not a default.
    const char* caps[] = {"flat", "rnd", "sq", ""};
    for (int cap = 0; cap < 4; ++cap) {
        info->lineCap = cap;
        EXPECT_STREQ(info->lineCapString(), caps[cap]);
    }
    info->release();
}

} // namespace
