// The attribute words of the property codes with their fallbacks, and the dash classes of
// drawn lines.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "docx/writers/properties/QVDocxNames.h"
#include "foundation/containers/QVArray.h"
#include "tests/support/LogCapture.h"

namespace {

std::string str(const char* text)
{
    return text ? text : "(null)";
}

QVArray* dashes(std::initializer_list<double> values)
{
    auto* array = new QVArray();
    for (double v : values) {
        array->addObject(v);
    }
    return array;
}

} // namespace

TEST(QVDocxNamesTest, WordsAndFallbacks)
{
    struct Case {
        const char* got;
        const char* want;
    } cases[] = {
        {TextAlignString(0), "left"},
        {TextAlignString(3), "both"},
        {TextAlignString(4), "distribute"},
        {TextAlignString(5), nullptr},
        {TextAlignString(-1), nullptr},
        {BOOLValueTypeString(true), "true"},
        {BOOLValueTypeString(false), "false"},
        {TableWidthTypeString(2), "dxa"},
        {TableWidthTypeString(4), "auto"},
        {TableMergeTypeString(3), "end"},
        {TableMergeTypeString(-2), "continue"},
        {TableHeightTypeString(1), "atLeast"},
        {TableHeightTypeString(3), "auto"},
        {TableVerticalAlignmentTypeString(2), "bottom"},
        {TableVerticalAlignmentTypeString(9), "top"},
        {TableTextAlignmentTypeString(2), "center"},
        {TableTextAlignmentTypeString(3), "left"},
        {TableShadingTypeString(10), "solid"},
        {TableShadingTypeString(11), "start"},
        {TableLayoutTypeString(1), "autofit"},
        {TableLayoutTypeString(2), "fixed"},
        {TableAnchorTypeString(3), "text"},
        {TableAnchorTypeString(4), "none"},
        {TableBorderTypeString(0), "none"},
        {TableBorderTypeString(13), "threeDEngrave"},
        {TableBorderTypeString(26), "thinThickThinSmallGap"},
        {TableBorderTypeString(27), "none"},
        {TableBorderTypeString(-1), "none"},
        {LineDashTypeString(7, 2006), "longDash"},
        {LineDashTypeString(7, 2007), "lgDash"},
        {LineDashTypeString(0, 2006), "solid"},
        {LineDashTypeString(11, 2010), "custom"},
        {LineDashTypeString(4, 2006), "shortDashDotDot"},
        {LineDashTypeString(4, 2007), "sysDashDotDot"},
        {LineDashTypeString(12, 2006), nullptr},
        {LineDashTypeString(-1, 2007), nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(c.got), str(c.want));
    }
}

TEST(QVDocxNamesTest, DashClassesAgainstTheLineWidth)
{
    struct Case {
        std::initializer_list<double> pattern;
        float width;
        QVDocx_LineDashType want;
        const char* vml;
    } cases[] = {
        {{3, 1}, 1.0f, 8, "dashDot"},
        {{0.5}, 1.0f, 2, "shortDot"},
        {{1.5, 1.5}, 1.0f, 5, "dot"},
        {{8}, 1.0f, 7, "longDash"},
        {{8, 1, 1}, 1.0f, 10, "longDashDotDot"},
        {{2.5}, 1.0f, 1, "shortDash"},
        {{2.5, 0.5}, 1.0f, 3, "shortDashDot"},
        {{2.5, 0.5, 0.5}, 1.0f, 4, "shortDashDotDot"},
        {{4, 1, 8}, 1.0f, 9, "longDashDot"},
        {{4}, 1.0f, 6, "dash"},
        {{0.5, 1.5}, 1.0f, 5, "dot"},
        {{6, 2}, 2.0f, 8, "dashDot"},
        {{NAN}, 1.0f, 7, "longDash"},
    };
    for (const Case& c : cases) {
        QVArray* array = dashes(c.pattern);
        EXPECT_EQ(LineDashTypeForDashPattern(array, c.width), c.want) << c.vml;
        EXPECT_EQ(str(LineDashTypeStringForDashPattern(array, c.width, 2006)), c.vml);
        array->release();
    }
    QVArray* empty = new QVArray();
    EXPECT_EQ(LineDashTypeForDashPattern(empty, 1.0f), -1);
    EXPECT_EQ(LineDashTypeStringForDashPattern(empty, 1.0f, 2006), nullptr);
    EXPECT_EQ(LineDashTypeForDashPattern(nullptr, 1.0f), -1);
    empty->release();
}

TEST(QVDocxNamesTest, ClassificationIsLoggedWhileLogging)
{
    QVArray* array = dashes({3, 1});
    testsupport::LogCapture capture;
    EXPECT_EQ(LineDashTypeForDashPattern(array, 1.0f), 8);
    const std::string log = capture.finish();
    EXPECT_NE(log.find(", lineWidth:1.000000 ==> dashType: 8"), std::string::npos) << log;
    EXPECT_EQ(log.rfind("dashPattern:", 0), 0u) << log;
    array->release();
}
