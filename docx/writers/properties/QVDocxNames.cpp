/*
 * Maps style codes to the words used in the document markup and classes a dash pattern as one of
 * the preset line dashes. The code-to-word functions look up a table through wordAt, which answers
 * a fallback for codes outside it; the boolean one chooses directly. The words are string
 * literals, so callers never free them. For dashes, LineDashTypeStringForDashPattern first gets a
 * code from LineDashTypeForDashPattern and then takes the word from the VML or the DrawingML
 * table, depending on the version.
 */
#include "docx/writers/properties/QVDocxNames.h"

#include <cmath>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVLog.h"

namespace {

// The drawing-form selector that picks VML words; any other version picks DrawingML.
constexpr int kVMLWordVersion = 2006;

// The table's length is deduced, so a word appended to a table becomes reachable without changing
// a bound here.
template <size_t N>
const char* wordAt(const char* const (&words)[N], int32_t value, const char* fallback)
{
    // With the 27 border words, code 26 gives "thinThickThinSmallGap" while 27 and -1 give the
    // fallback.
    if (value < 0 || static_cast<size_t>(value) >= N) {
        return fallback;
    }
    return words[value];
}

const char* const kTextAlign[] = {"left", "right", "center", "both", "distribute"};
const char* const kWidthType[] = {"nil", "auto", "dxa", "pct"};
const char* const kMergeType[] = {"nil", "continue", "restart", "end"};
const char* const kHeightType[] = {"auto", "atLeast", "exact"};
const char* const kVerticalAlignment[] = {"top", "center", "bottom"};
const char* const kTableAlignment[] = {"left", "right", "center"};
const char* const kShading[] = {"nil",        "clear",         "pct10",      "pct12",
                                "pct15",      "diagCross",     "diagStripe", "horzCross",
                                "horzStripe", "thinDiagCross", "solid"};
const char* const kLayout[] = {"fixed", "autofit"};
const char* const kAnchor[] = {"none", "margin", "page", "text"};
// A word's position is its style code. Inserting or moving one shifts the words after it, and the
// range tests in QVDocxCompare.cpp depend on the same order.
const char* const kBorder[] = {"none",
                               "nil",
                               "single",
                               "dashDotStroked",
                               "dashed",
                               "dashSmallGap",
                               "dotDash",
                               "dotDotDash",
                               "dotted",
                               "inset",
                               "outset",
                               "thick",
                               "threeDEmboss",
                               "threeDEngrave",
                               "wave",
                               "double",
                               "doubleWave",
                               "thickThinLargeGap",
                               "thickThinMediumGap",
                               "thickThinSmallGap",
                               "thinThickLargeGap",
                               "thinThickMediumGap",
                               "thinThickSmallGap",
                               "triple",
                               "thinThickThinLargeGap",
                               "thinThickThinMediumGap",
                               "thinThickThinSmallGap"};
// This table and the DrawingML one run in parallel: code 1 is "shortDash" here and "sysDash"
// there. A change to one needs the same position changed in the other.
const char* const kDashVML[] = {"solid",           "shortDash",   "shortDot",       "shortDashDot",
                                "shortDashDotDot", "dot",         "dash",           "longDash",
                                "dashDot",         "longDashDot", "longDashDotDot", "custom"};
const char* const kDashDrawingML[] = {"solid",         "sysDash",   "sysDot",       "sysDashDot",
                                      "sysDashDotDot", "dot",       "dash",         "lgDash",
                                      "dashDot",       "lgDashDot", "lgDashDotDot", "custom"};

} // namespace

const char* TextAlignString(QVDocx_PPr_JC justification)
{
    // There is no fallback word, so callers must be ready for null when the code is outside the
    // table.
    return wordAt(kTextAlign, justification, nullptr);
}

const char* BOOLValueTypeString(bool value)
{
    return value ? "true" : "false";
}

const char* TableWidthTypeString(QVDocx_Width_Type type)
{
    return wordAt(kWidthType, type, "auto");
}

const char* TableMergeTypeString(QVDocx_Merge_Type type)
{
    return wordAt(kMergeType, type, "continue");
}

const char* TableHeightTypeString(QVDocx_Height_Type type)
{
    return wordAt(kHeightType, type, "auto");
}

const char* TableVerticalAlignmentTypeString(QVDocx_VerticalAlignment_Type type)
{
    return wordAt(kVerticalAlignment, type, "top");
}

const char* TableTextAlignmentTypeString(QVDocx_TextAlignment_Type type)
{
    return wordAt(kTableAlignment, type, "left");
}

const char* TableShadingTypeString(QVDocx_Shading_Style style)
{
    return wordAt(kShading, style, "start");
}

const char* TableLayoutTypeString(QVDocx_Layout_Type type)
{
    return wordAt(kLayout, type, "fixed");
}

const char* TableAnchorTypeString(QVDocx_Anchor_Type type)
{
    return wordAt(kAnchor, type, "none");
}

const char* TableBorderTypeString(QVDocx_Border_Style style)
{
    return wordAt(kBorder, style, "none");
}

const char* LineDashTypeString(QVDocx_LineDashType type, int version)
{
    return version == kVMLWordVersion ? wordAt(kDashVML, type, nullptr)
                                      : wordAt(kDashDrawingML, type, nullptr);
}

// Each entry is classed by its length relative to the line width: below 2 widths it is a dot, from
// there on a dash. Entries for gaps are classed like those for strokes. The longest dash class and
// the number of dots then choose the type. At width 1, the pattern 3, 1 has one dash and one dot
// and gives 8, "dashDot".
QVDocx_LineDashType LineDashTypeForDashPattern(QVArray* dashes, float lineWidth)
{
    if (!dashes || dashes->count() == 0) {
        // Negative marks a line without a dash pattern, which keeps it apart from code 0, "solid".
        return -1;
    }
    // Classes only ever grow: a pattern with any long dash is a long-dash pattern.
    int dotClass = 0;  // 1 short dot, 2 dot
    int dashClass = 0; // 1 short dash, 2 dash, 3 long dash
    int dotCount = 0;
    const float w = lineWidth;
    const int64_t count = dashes->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* number = dashes->objectAtIndexAs<QVNumber>(i);
        // A missing number counts as length 0, which is a short dot for a positive line width.
        const float v = number ? static_cast<float>(number->value) : 0.0f;
        // Strict comparisons; a NaN length fails them all and lands with the long dashes.
        if (v < w) {
            // A short dot must not turn a pattern that already holds a longer dot back into a
            // short-dot one.
            if (dotClass != 2) {
                dotClass = 1;
            }
            ++dotCount;
        } else if (v < 2.0f * w) {
            dotClass = 2;
            ++dotCount;
        } else if (v < 3.0f * w) {
            if (dashClass < 1) {
                dashClass = 1;
            }
        } else if (v < 6.0f * w) {
            if (dashClass < 2) {
                dashClass = 2;
            }
        } else {
            // Entries of 6 widths or more end here. With a line width of 0, no length from 0
            // upwards passes the tests above, so such entries also count as long dashes.
            dashClass = 3;
        }
    }
    QVDocx_LineDashType type = -1;
    // Two is the highest count the presets distinguish, and the limit keeps the index inside the
    // three-entry tables below.
    const int dots = dotCount >= 2 ? 2 : dotCount;
    switch (dashClass) {
    case 1: {
        // Indexed by the number of dots: none, one, or two and more.
        const QVDocx_LineDashType byDots[] = {1, 3, 4};
        type = byDots[dots];
        break;
    }
    case 2: {
        // The word tables have no plain dash with two dots, so that case shares code 10,
        // "longDashDotDot", with the long dashes.
        const QVDocx_LineDashType byDots[] = {6, 8, 10};
        type = byDots[dots];
        break;
    }
    case 3: {
        const QVDocx_LineDashType byDots[] = {7, 9, 10};
        type = byDots[dots];
        break;
    }
    default:
        // Reached when no entry was a dash. Only here does the dot class matter: at width 1, the
        // pattern 1, 1 gives Dot, while 0.5, 0.5 gives ShortDot.
        type = dotClass == 2 ? QVDocx_LineDashType_Dot : QVDocx_LineDashType_ShortDot;
        break;
    }
    QV_LOG("dashPattern:%s, lineWidth:%f ==> dashType: %d", dashes->descriptionN(0),
           static_cast<double>(lineWidth), type);
    return type;
}

const char* LineDashTypeStringForDashPattern(QVArray* dashes, float lineWidth, int version)
{
    const QVDocx_LineDashType type = LineDashTypeForDashPattern(dashes, lineWidth);
    // A missing or empty pattern gives null, so callers can tell an undashed line from a dashed
    // one.
    if (type < 0) {
        return nullptr;
    }
    return LineDashTypeString(type, version);
}
