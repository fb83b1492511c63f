/*
 * Decides whether two property records are close enough to be treated as one. The record
 * comparisons are built from small helpers: colours by component distance or exactly, sizes and
 * lengths by a tolerance in points, texts up to their terminator. Colour comparisons without a
 * tolerance argument include the limit, while those with one exclude it. Tolerant equality does
 * not carry over: sizes 10 and 11 match, as do 11 and 12, but 10 and 12 do not. The border
 * functions at the end rely on the numeric order of the style codes.
 */
#include "docx/writers/properties/QVDocxCompare.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Run properties merge when their sizes differ by at most this much, in points.
constexpr float kFontSizeTolerance = 1.0f;
// Paragraph lengths that differ by at most this much, in points, are the same.
constexpr double kParagraphTolerance = 0.1;
// The default colour tolerance of the highlight and border comparisons.
constexpr int32_t kColorTolerance = 4;

// |a - b| without signed overflow for any two 32-bit values.
int64_t distance(int32_t a, int32_t b)
{
    // The extremes of int32_t lie 4294967295 apart, which fits only after widening.
    return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b));
}

bool withinAtMost(QVDocx_Color c, int32_t r, int32_t g, int32_t b, int32_t a, int64_t tolerance)
{
    // Alpha counts like the colour components, so two equal colours with alphas 255 and 250 fail a
    // tolerance of 4.
    return distance(c.red, r) <= tolerance && distance(c.green, g) <= tolerance &&
           distance(c.blue, b) <= tolerance && distance(c.alpha, a) <= tolerance;
}

bool withinLessThan(QVDocx_Color c, int32_t r, int32_t g, int32_t b, int32_t a, int64_t tolerance)
{
    // The strict test means a tolerance of 0 matches nothing, not even identical colours.
    return distance(c.red, r) < tolerance && distance(c.green, g) < tolerance &&
           distance(c.blue, b) < tolerance && distance(c.alpha, a) < tolerance;
}

bool sameColor(QVDocx_Color a, QVDocx_Color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

bool sizesClose(float a, float b)
{
    // Sizes 10 and 11 match, 10 and 11.5 do not. A NaN size matches nothing, itself included.
    return std::fabs(a - b) <= kFontSizeTolerance;
}

// The difference is taken in single precision and compared in double precision, so that 6.0
// and 6.1 (as floats) still count as within 0.1.
bool paragraphLengthsClose(float a, float b)
{
    const float difference = std::fabs(a - b);
    return static_cast<double>(difference) <= kParagraphTolerance;
}

bool sameText(const char* a, const char* b, size_t size)
{
    // Comparison ends at the terminator, so leftover bytes behind it do not matter, and `size`
    // bounds it for a text that fills its field.
    return std::strncmp(a, b, size) == 0;
}

} // namespace

bool QVColorEqual(QVDocx_Color color, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    return withinAtMost(color, red, green, blue, alpha, kColorTolerance);
}

bool QVColorEqual(QVDocx_Color color, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                  int32_t tolerance)
{
    // Passing 4 here is stricter than leaving the tolerance out: a difference of 4 matches in the
    // other overload and fails in this one.
    return withinLessThan(color, red, green, blue, alpha, tolerance);
}

bool IsEqualColorValue(QVDocx_Color color, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                       int32_t tolerance)
{
    return withinLessThan(color, red, green, blue, alpha, tolerance);
}

bool IsEqualColor(QVDocx_Color a, QVDocx_Color b)
{
    return withinAtMost(a, b.red, b.green, b.blue, b.alpha, kColorTolerance);
}

bool IsEqualColor(QVDocx_Color a, QVDocx_Color b, int32_t tolerance)
{
    return withinLessThan(a, b.red, b.green, b.blue, b.alpha, tolerance);
}

// The text direction has to match as well. Scale and character spacing are compared by
// IsEqualRPrFont instead.
bool IsEqualRPr(QVDocx_RPr a, QVDocx_RPr b)
{
    // Colours of run properties are compared exactly: runs of nearly the same colour stay
    // apart, so a deliberate colour change in the text survives the merge.
    return sameText(a.fontName, b.fontName, sizeof a.fontName) &&
           sizesClose(a.fontSize, b.fontSize) && sameColor(a.color, b.color) &&
           a.highlighted == b.highlighted && sameColor(a.highlightColor, b.highlightColor) &&
           a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strike == b.strike && a.script == b.script && a.rightToLeft == b.rightToLeft;
}

bool IsEqualRPr_InParagraph(QVDocx_RPr a, QVDocx_RPr b)
{
    return sameText(a.fontNameGeneral, b.fontNameGeneral, sizeof a.fontNameGeneral) &&
           sizesClose(a.fontSize, b.fontSize);
}

bool IsEqualRPrFont(QVDocx_RPr a, QVDocx_RPr b)
{
    return sameText(a.fontName, b.fontName, sizeof a.fontName) &&
           sizesClose(a.fontSize, b.fontSize) && a.scale == b.scale &&
           a.characterSpacing == b.characterSpacing;
}

bool IsEqualPPr(QVDocx_PPr a, QVDocx_PPr b)
{
    return paragraphLengthsClose(a.firstLine, b.firstLine) &&
           paragraphLengthsClose(a.leftIndent, b.leftIndent) &&
           paragraphLengthsClose(a.spaceBefore, b.spaceBefore) &&
           paragraphLengthsClose(a.spaceAfter, b.spaceAfter) &&
           paragraphLengthsClose(a.lineSpacing, b.lineSpacing) &&
           sameText(a.lineRule, b.lineRule, sizeof a.lineRule) &&
           a.justification == b.justification && a.rightToLeft == b.rightToLeft;
}

bool IsEqualBorder(QVDocx_Border a, QVDocx_Border b)
{
    // Only the colour is tolerant; sizes 0.5 and 0.51 already make the borders differ.
    return a.style == b.style && a.size == b.size && IsEqualColor(a.color, b.color) &&
           a.shadow == b.shadow && a.space == b.space;
}

bool IsEqualBorders(QVDocx_Borders a, QVDocx_Borders b)
{
    return IsEqualBorder(a.top, b.top) && IsEqualBorder(a.left, b.left) &&
           IsEqualBorder(a.bottom, b.bottom) && IsEqualBorder(a.right, b.right);
}

bool IsEqualShading(QVDocx_Shading a, QVDocx_Shading b)
{
    return a.style == b.style && IsEqualColor(a.fill, b.fill) && IsEqualColor(a.color, b.color);
}

bool IsEqualThickThinBorderStyle(QVDocx_Border_Style style)
{
    // A range test on the style codes, so both orders of thick and thin must stay contiguous in
    // the enumeration.
    return style >= QVDocx_Border_Style_ThickThinLargeGap &&
           style <= QVDocx_Border_Style_ThinThickSmallGap;
}

bool IsEqualThinThickThinBorderStyle(QVDocx_Border_Style style)
{
    return style >= QVDocx_Border_Style_ThinThickThinLargeGap &&
           style <= QVDocx_Border_Style_ThinThickThinSmallGap;
}

int TableBorderLineCount(QVDocx_Border_Style style)
{
    // The tests climb through the codes, each one relying on those before it: codes below Single
    // draw nothing, up to Wave one line, up to ThinThickSmallGap two, and the rest three.
    if (style < QVDocx_Border_Style_Single) {
        return 0;
    }
    if (style <= QVDocx_Border_Style_Wave) {
        return 1;
    }
    if (style <= QVDocx_Border_Style_ThinThickSmallGap) {
        return 2;
    }
    return 3;
}

float DisplayBoarderSize(QVDocx_Border border)
{
    // An infinite size times a line count of 0 would give NaN, so sizes that are not finite are
    // replaced first.
    const float size = std::isfinite(border.size) ? border.size : 0.0f;
    // A double border of size 0.6 gives 2.4 quarters, rounded to 2, so 0.5 per line and 1.0 in
    // total. Sizes below 0.125 round to 0.
    const float quarterPoints = std::round(size * 4.0f) / 4.0f;
    return static_cast<float>(TableBorderLineCount(border.style)) * quarterPoints;
}
