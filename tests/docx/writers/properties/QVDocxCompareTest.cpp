// Tolerant equality of the property records: the tolerances at their edges, the fields each
// comparison looks at and the ones it ignores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "docx/writers/properties/QVDocxCompare.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"

TEST(QVDocxCompareTest, ColourTolerances)
{
    const QVDocx_Color base = {10, 20, 30, 255};
    struct Case {
        const char* name;
        bool got;
        bool want;
    } cases[] = {
        {"4 apart everywhere", IsEqualColor(base, {14, 16, 34, 251}), true},
        {"one component 5 apart", IsEqualColor(base, {15, 20, 30, 255}), false},
        {"tolerance 4 rejects a difference of 4", IsEqualColor(base, {14, 20, 30, 255}, 4), false},
        {"tolerance 4 accepts 3", IsEqualColor(base, {13, 17, 33, 252}, 4), true},
        {"by value within 4", QVColorEqual(base, 6, 24, 26, 251), true},
        {"by value 5 apart", QVColorEqual(base, 10, 20, 30, 250), false},
        {"by value with tolerance", QVColorEqual(base, 12, 20, 30, 255, 3), true},
        {"by value at the tolerance", IsEqualColorValue(base, 13, 20, 30, 255, 3), false},
        {"extremes do not overflow", IsEqualColor({INT32_MIN, 0, 0, 0}, {INT32_MAX, 0, 0, 0}),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.name;
    }
}

TEST(QVDocxCompareTest, RunPropertyEquality)
{
    struct Case {
        const char* name;
        std::function<void(QVDocx_RPr&)> edit;
        bool rPr;         // IsEqualRPr
        bool inParagraph; // IsEqualRPr_InParagraph
        bool font;        // IsEqualRPrFont
    } cases[] = {
        {"character spacing ignored by the run comparison",
         [](QVDocx_RPr& r) { r.characterSpacing = 2.0f; }, true, true, false},
        {"scale ignored by the run comparison", [](QVDocx_RPr& r) { r.scale = 90.0f; }, true, true,
         false},
        {"size 1 point apart", [](QVDocx_RPr& r) { r.fontSize = 11.0f; }, true, true, true},
        {"size 1.5 points apart", [](QVDocx_RPr& r) { r.fontSize = 10.5f; }, false, false, false},
        {"colour 1 apart is different",
         [](QVDocx_RPr& r) {
             r.color = {1, 0, 0, 255};
         },
         false, true, true},
        {"highlight colour exact",
         [](QVDocx_RPr& r) {
             r.highlightColor = {0, 0, 1, 255};
         },
         false, true, true},
        {"highlight flag", [](QVDocx_RPr& r) { r.highlighted = true; }, false, true, true},
        {"bold", [](QVDocx_RPr& r) { r.bold = true; }, false, true, true},
        {"underline", [](QVDocx_RPr& r) { r.underline = 1; }, false, true, true},
        {"strike", [](QVDocx_RPr& r) { r.strike = 1; }, false, true, true},
        {"script", [](QVDocx_RPr& r) { r.script = 2; }, false, true, true},
        {"font name", [](QVDocx_RPr& r) { qv_utf8_copy(r.fontName, 128, "Arial"); }, false, true,
         false},
        {"scanned font name only", [](QVDocx_RPr& r) { qv_utf8_copy(r.fontNameGeneral, 128, "X"); },
         true, false, true},
        {"language ignored", [](QVDocx_RPr& r) { qv_utf8_copy(r.language, 16, "de-DE"); }, true,
         true, true},
    };
    const QVDocx_RPr base = QVDocxUtilities::defaultRProperty();
    for (const Case& c : cases) {
        QVDocx_RPr other = base;
        c.edit(other);
        EXPECT_EQ(IsEqualRPr(base, other), c.rPr) << c.name;
        EXPECT_EQ(IsEqualRPr_InParagraph(base, other), c.inParagraph) << c.name;
        EXPECT_EQ(IsEqualRPrFont(base, other), c.font) << c.name;
    }
}

TEST(QVDocxCompareTest, ParagraphPropertyEquality)
{
    struct Case {
        const char* name;
        std::function<void(QVDocx_PPr&)> edit;
        bool want;
    } cases[] = {
        {"right indent ignored", [](QVDocx_PPr& p) { p.rightIndent = 30.0f; }, true},
        {"6.0 and 6.1 are equal", [](QVDocx_PPr& p) { p.spaceBefore = 6.1f; }, true},
        {"6.0 and 6.2 are not", [](QVDocx_PPr& p) { p.spaceBefore = 6.2f; }, false},
        {"first line", [](QVDocx_PPr& p) { p.firstLine = 6.2f; }, false},
        {"left indent", [](QVDocx_PPr& p) { p.leftIndent = 6.2f; }, false},
        {"space after", [](QVDocx_PPr& p) { p.spaceAfter = 6.2f; }, false},
        {"line spacing", [](QVDocx_PPr& p) { p.lineSpacing = 6.2f; }, false},
        {"line rule", [](QVDocx_PPr& p) { qv_utf8_copy(p.lineRule, 16, "auto"); }, false},
        {"justification", [](QVDocx_PPr& p) { p.justification = 3; }, false},
    };
    QVDocx_PPr base = QVDocxUtilities::defaultPProperty();
    base.spaceBefore = 6.0f;
    base.firstLine = base.leftIndent = base.spaceAfter = base.lineSpacing = 6.0f;
    for (const Case& c : cases) {
        QVDocx_PPr other = base;
        c.edit(other);
        EXPECT_EQ(IsEqualPPr(base, other), c.want) << c.name;
    }
}

TEST(QVDocxCompareTest, BordersAndShadings)
{
    const QVDocx_Border single = QVDocxUtilities::defaultBorder_SingleLine();
    struct Case {
        const char* name;
        std::function<void(QVDocx_Border&)> edit;
        bool want;
    } cases[] = {
        {"colour within 4",
         [](QVDocx_Border& b) {
             b.color = {4, 4, 4, 251};
         },
         true},
        {"size exact", [](QVDocx_Border& b) { b.size = 1.01f; }, false},
        {"space exact", [](QVDocx_Border& b) { b.space = 0.5f; }, false},
        {"style", [](QVDocx_Border& b) { b.style = 4; }, false},
        {"shadow", [](QVDocx_Border& b) { b.shadow = true; }, false},
    };
    for (const Case& c : cases) {
        QVDocx_Border other = single;
        c.edit(other);
        EXPECT_EQ(IsEqualBorder(single, other), c.want) << c.name;
    }

    QVDocx_Borders a = QVDocxUtilities::defaultTableBorders();
    QVDocx_Borders b = a;
    b.insideH.style = 8;
    b.tl2br.size = 3.0f;
    EXPECT_TRUE(IsEqualBorders(a, b)) << "inside and diagonal borders are not compared";
    b.right.style = 0;
    EXPECT_FALSE(IsEqualBorders(a, b));

    QVDocx_Shading s = QVDocxUtilities::defaultShading();
    QVDocx_Shading t = s;
    t.value = 0;
    t.fill = {3, 0, 0, 255};
    EXPECT_TRUE(IsEqualShading(s, t));
    t.style = 1;
    EXPECT_FALSE(IsEqualShading(s, t));
}

TEST(QVDocxCompareTest, LineCountsAndVisibleSizes)
{
    struct Case {
        QVDocx_Border_Style style;
        int lines;
        bool thickThin;
        bool thinThickThin;
    } cases[] = {{-1, 0, false, false}, {0, 0, false, false},  {1, 0, false, false},
                 {2, 1, false, false},  {14, 1, false, false}, {15, 2, false, false},
                 {17, 2, true, false},  {22, 2, true, false},  {23, 3, false, false},
                 {24, 3, false, true},  {26, 3, false, true},  {27, 3, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(TableBorderLineCount(c.style), c.lines) << c.style;
        EXPECT_EQ(IsEqualThickThinBorderStyle(c.style), c.thickThin) << c.style;
        EXPECT_EQ(IsEqualThinThickThinBorderStyle(c.style), c.thinThickThin) << c.style;
    }
    QVDocx_Border doubleLine = QVDocxUtilities::defaultBorder_SingleLine();
    doubleLine.style = 15;
    doubleLine.size = 1.1f;
    EXPECT_FLOAT_EQ(DisplayBoarderSize(doubleLine), 2.0f);
    doubleLine.style = 23;
    doubleLine.size = 0.625f;
    EXPECT_FLOAT_EQ(DisplayBoarderSize(doubleLine), 3.0f * 0.75f);
    doubleLine.size = NAN;
    EXPECT_EQ(DisplayBoarderSize(doubleLine), 0.0f);
    doubleLine.style = 1;
    doubleLine.size = 5.0f;
    EXPECT_EQ(DisplayBoarderSize(doubleLine), 0.0f);
}
