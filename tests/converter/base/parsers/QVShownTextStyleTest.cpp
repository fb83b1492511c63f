/*
 * Checks how a shown string's font names, flags, rendering mode, matrix, colour and opacity become
 * a style under three sets of rules. A case describes a string with Shown, fill copies that into a
 * QVShownText, and a QVShownTextStyler built on one rule set answers styleOf, whose fields are
 * compared with the expected ones. Most of the tests are tables whose rows run through one loop.
 * Installed faces come from the fixture's fixed catalog, shared state that one test swaps and must
 * put back. That test also keeps one styler across fonts and catalogs, to show that names learned
 * for one are not reused for another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "converter/base/parsers/QVShownTextJoiner.h"
#include "converter/base/parsers/QVShownTextStyle.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "tests/pdf/fonts/fontbook/FontBookTestSupport.h"

namespace {

// The rules of the three office formats.
const QVShownTextStyleRules kWord = {.italic = QVShownTextItalicRule::ShearBand,
                                     .size = QVShownTextSizeRule::AtLeastMinimum,
                                     .namesLookOfChosenName = true};
// Unlike kWord, a face that is not installed gives way to the replacement: Helvetica with the
// replacement Arial yields the face Arial here and Helvetica under kWord. Bold and italic words in
// a name that is known only as the replacement do not count.
const QVShownTextStyleRules kSlide = {.italic = QVShownTextItalicRule::AcrossDownRatio,
                                      .size = QVShownTextSizeRule::FiniteAtLeastMinimumHundredths,
                                      .namesLookOfChosenName = false,
                                      .checksInstalledFace = true};
// As kSlide, but the size is not rounded (10.006 stays 10.006), and a name that is not valid UTF-8
// counts as no name at all.
const QVShownTextStyleRules kSheet = {.italic = QVShownTextItalicRule::AcrossDownRatio,
                                      .size = QVShownTextSizeRule::FiniteAtLeastMinimum,
                                      .namesLookOfChosenName = false,
                                      .utf8NamesOnly = true,
                                      .checksInstalledFace = true};

// Display space is y down: upright text maps text-space up to display-space up (d < 0).
constexpr QVTransform kUpright = {1, 0, 0, -1, 0, 0};

// The defaults describe a plain, opaque, black string, so a case names just what it changes.
// Designated initializers must follow the order of these fields, so moving a field breaks the
// cases that set several.
struct Shown {
    // Has no bold or italic word and is not in the fixture's catalog, so a case that leaves it
    // alone tests its flag, mode or matrix and not the name.
    std::string name = "Helvetica";
    // Empty stands for a font without a replacement; the chosen name then serves as the
    // replacement too.
    std::string replacement = {};
    unsigned int flags = 0;
    int render = 0;
    double fontSize = 12.0;
    // Components run from 0 to 65536 for full intensity, not to 255.
    int rgb[3] = {0, 0, 0};
    double opacity = 1.0;
};

// A string of one font as a parser hands it on.
void fill(QVShownText* text, const Shown& s)
{
    // Set for every case, so a string without a font is not covered by these tests.
    text->hasFont = true;
    text->fontName = s.name;
    text->fontNameReplace = s.replacement;
    text->fontFlags = s.flags;
    text->render = s.render;
    text->fontSize = s.fontSize;
    // Ascent and descent are the same for all cases; no expectation here varies with them.
    text->fontAscent = 0.8f;
    text->fontDescent = -0.2f;
    for (int i = 0; i < 3; ++i) {
        text->fillRGB[i] = s.rgb[i];
    }
    text->fillOpacity = s.opacity;
}

// Arial, Times New Roman and a few more western faces are installed; Helvetica is not.
using ShownTextStyle = fontbook_test::FixedCatalogTest;

// The ratio rows agree with |a + c| over |b + d|. A slant of 0.3 gives 1.3 and a squeeze gives
// 0.7, both outside 0.9..1.1 and so italic; a slant of 0.1 gives 1.1, which still counts as
// upright; the last row divides by zero and is italic. For the shear rows, a slant of 0.3 leans
// about 16.7 degrees and 0.1 about 5.7, beyond the 2 degrees the band allows, while 0.02 leans
// about 1.1 and stays upright.
TEST_F(ShownTextStyle, BoldAndItalicByNameFlagRenderingModeAndMatrix)
{
    struct Case {
        const char* name;
        const QVShownTextStyleRules& rules;
        Shown shown;
        QVTransform transform;
        // In degrees. The same quarter-turn matrix is upright with 90 here and italic with 0 under
        // the shear rule; the ratio rule finds it upright even with 0.
        float rotation;
        bool bold;
        bool italic;
    } cases[] = {
        {"plain", kWord, {}, kUpright, 0, false, false},
        {"bold by name", kSlide, {.name = "Helvetica-Bold"}, kUpright, 0, true, false},
        {"italic by name", kSheet, {.name = "Helvetica-Oblique"}, kUpright, 0, false, true},
        {"bold by the ForceBold flag", kWord, {.flags = kFontFlagBold}, kUpright, 0, true, false},
        {"italic by the Italic flag", kSlide, {.flags = kFontFlagItalic}, kUpright, 0, false, true},
        // Modes that stroke the outline too thicken the glyphs; stroke alone does not.
        {"fill and stroke", kWord, {.render = 2}, kUpright, 0, true, false},
        {"fill, stroke and clip", kSheet, {.render = 6}, kUpright, 0, true, false},
        {"stroke only", kSlide, {.render = 1}, kUpright, 0, false, false},
        {"invisible", kWord, {.render = 3}, kUpright, 0, false, false},
        // A name known only as the replacement is read by the chosen-name rule alone.
        {"replacement's name, chosen-name rule",
         kWord,
         {.name = "", .replacement = "Arial Bold Italic"},
         kUpright,
         0,
         true,
         true},
        {"replacement's name, own-name rule",
         kSlide,
         {.name = "", .replacement = "Arial Bold Italic"},
         kUpright,
         0,
         false,
         false},
        // The shear band (88..92 degrees) and the across/down ratio (0.9..1.1) part ways.
        {"slanted: shear", kWord, {}, {1, 0, 0.3f, -1, 0, 0}, 0, false, true},
        {"slanted: ratio", kSlide, {}, {1, 0, 0.3f, -1, 0, 0}, 0, false, true},
        {"hardly slanted: shear", kWord, {}, {1, 0, 0.02f, -1, 0, 0}, 0, false, false},
        {"hardly slanted: ratio", kSheet, {}, {1, 0, 0.02f, -1, 0, 0}, 0, false, false},
        {"squeezed: upright glyphs by shear", kWord, {}, {0.7f, 0, 0, -1, 0, 0}, 0, false, false},
        {"squeezed: distorted by ratio", kSheet, {}, {0.7f, 0, 0, -1, 0, 0}, 0, false, true},
        {"slant of a tenth: sheared", kWord, {}, {1, 0, 0.1f, -1, 0, 0}, 0, false, true},
        {"slant of a tenth: ratio at its bound",
         kSlide,
         {},
         {1, 0, 0.1f, -1, 0, 0},
         0,
         false,
         false},
        // A quarter turn is upright against its own rotation only.
        {"quarter turn, its rotation", kWord, {}, {0, 1, 1, 0, 0, 0}, 90, false, false},
        {"quarter turn, rotation 0", kWord, {}, {0, 1, 1, 0, 0, 0}, 0, false, true},
        {"quarter turn by ratio", kSlide, {}, {0, 1, 1, 0, 0, 0}, 0, false, false},
        {"no down at all", kSheet, {}, {1, -1, 0, 1, 0, 0}, 0, false, true},
    };
    for (const Case& c : cases) {
        // The expectations below sit on the same lines for every row, so a failure needs the row's
        // name to be traced.
        SCOPED_TRACE(c.name);
        QVShownText text;
        fill(&text, c.shown);
        // A new styler for each row keeps names learned from an earlier row out of the result.
        QVShownTextStyler styler(c.rules);
        const QVShownTextStyle& style = styler.styleOf(text, c.transform, c.rotation);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.italic, c.italic);
        // No row sets the all-caps flag, so this shows that the other flags and modes do not
        // switch it on.
        EXPECT_FALSE(style.allCaps);
    }
}

TEST_F(ShownTextStyle, AllCapsFollowsTheFontsMark)
{
    QVShownText text;
    // All else keeps its default, so the flag alone accounts for the result.
    fill(&text, {.flags = kFontFlagAllCap});
    QVShownTextStyler styler(kWord);
    EXPECT_TRUE(styler.styleOf(text, kUpright).allCaps);
}

TEST_F(ShownTextStyle, SizeHasAFloorAndTheSlideRoundsIt)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // A double, as in the string. In the last row 1e38 fits a float, but ten times that
        // exceeds the float maximum of about 3.4e38 and becomes infinite, which the two finite
        // rules replace by the floor.
        double fontSize;
        float scale;
        float word;
        float slide;
        float sheet;
    } cases[] = {
        {"as displayed", 12.0, 1.0f, 12.0f, 12.0f, 12.0f},
        {"scaled by the matrix", 10.0, 1.5f, 15.0f, 15.0f, 15.0f},
        {"below the floor", 2.0, 1.0f, 3.0f, 3.0f, 3.0f},
        {"at the floor", 3.0, 1.0f, 3.0f, 3.0f, 3.0f},
        {"the slide keeps 1/100 point", 10.004, 1.0f, 10.004f, 10.0f, 10.004f},
        {"rounded half up", 10.006, 1.0f, 10.006f, 10.01f, 10.006f},
        {"just above the floor", 3.004, 1.0f, 3.004f, 3.0f, 3.004f},
        {"not a number", std::nan(""), 1.0f, 3.0f, 3.0f, 3.0f},
        {"infinite: kept by the word processor only", 1e38, 10.0f, inf, 3.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVShownText text;
        fill(&text, {.fontSize = c.fontSize});
        // Scales both axes alike and keeps d negative, so the text stays upright in display space
        // and nothing but the size changes.
        const QVTransform t = {c.scale, 0, 0, -c.scale, 0, 0};
        QVShownTextStyler word(kWord), slide(kSlide), sheet(kSheet);
        // The comparison tolerates a few units in the last place, about 0.000004 near 10, so it
        // still tells 10.004 from 10.0. A result that is not a number would fail, since it equals
        // nothing.
        EXPECT_FLOAT_EQ(word.styleOf(text, t).fontSize, c.word);
        EXPECT_FLOAT_EQ(slide.styleOf(text, t).fontSize, c.slide);
        EXPECT_FLOAT_EQ(sheet.styleOf(text, t).fontSize, c.sheet);
    }
}

// Opacity times 255 is cut to a whole byte, so 0.5 gives 127. Below 30 the string's own colour is
// dropped for 230, 230, 230 at full alpha. The two rows at the limit use 30.5 and 29.5 over 255,
// so a rounding error in the division cannot push them into the neighbouring byte.
TEST_F(ShownTextStyle, FaintTextIsOpaqueLightGrey)
{
    const double nan = std::nan("");
    struct Case {
        const char* name;
        int rgb[3];
        double opacity;
        int red, green, blue, alpha;
        bool faint;
    } cases[] = {
        {"opaque", {65536, 32768, 0}, 1.0, 255, 128, 0, 255, false},
        {"components clamped", {70000, -5, 256}, 1.0, 255, 0, 1, 255, false},
        {"half transparent keeps its alpha", {0, 0, 65536}, 0.5, 0, 0, 255, 127, false},
        {"alpha byte 30", {0, 0, 0}, 30.5 / 255, 0, 0, 0, 30, false},
        {"alpha byte 29 is faint", {0, 0, 0}, 29.5 / 255, 230, 230, 230, 255, true},
        {"transparent", {0, 0, 0}, 0.0, 230, 230, 230, 255, true},
        {"negative opacity", {65536, 0, 0}, -1.0, 230, 230, 230, 255, true},
        {"opacity not a number", {65536, 0, 0}, nan, 230, 230, 230, 255, true},
        {"opacity above 1", {0, 65536, 0}, 4.0, 0, 255, 0, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVShownText text;
        // The components are passed one by one because an array member cannot be initialised from
        // another array.
        fill(&text, {.rgb = {c.rgb[0], c.rgb[1], c.rgb[2]}, .opacity = c.opacity});
        // Colour and faintness must come out the same under all three rule sets, so one expected
        // row serves them all.
        for (const QVShownTextStyleRules* rules : {&kWord, &kSlide, &kSheet}) {
            QVShownTextStyler styler(*rules);
            const QVShownTextStyle& style = styler.styleOf(text, kUpright);
            EXPECT_EQ(style.red, c.red);
            EXPECT_EQ(style.green, c.green);
            EXPECT_EQ(style.blue, c.blue);
            EXPECT_EQ(style.alpha, c.alpha);
            EXPECT_EQ(style.faint, c.faint);
        }
    }
}

// The font name is the own name, else the replacement, else Arial. The replacement name falls back
// to the chosen font name, so Helvetica without a replacement is its own. The face is the font
// name, unless the rules check installed faces and it is missing: then it is the replacement name.
// For the spreadsheet, Caf\xE9 ends in an incomplete UTF-8 sequence and is skipped, so the search
// moves on to the replacement and then to Arial.
TEST_F(ShownTextStyle, NamesChosenReplacedAndInstalled)
{
    struct Case {
        const char* name;
        const QVShownTextStyleRules& rules;
        // A std::string, not a char pointer, so that the row with a NUL hands over all seven bytes
        // and the cut to Abc happens in the code under test.
        std::string own;
        std::string replacement;
        const char* fontName;
        const char* replacementName;
        const char* faceName;
    } cases[] = {
        {"own name, not installed", kSlide, "Helvetica", "Arial", "Helvetica", "Arial", "Arial"},
        {"own name, installed", kSheet, "Times New Roman", "Arial", "Times New Roman", "Arial",
         "Times New Roman"},
        {"own name, unchecked", kWord, "Helvetica", "Arial", "Helvetica", "Arial", "Helvetica"},
        {"replacement only", kSlide, "", "Times New Roman", "Times New Roman", "Times New Roman",
         "Times New Roman"},
        {"no names: the default", kWord, "", "", "Arial", "Arial", "Arial"},
        {"not installed, no replacement", kSlide, "Helvetica", "", "Helvetica", "Helvetica",
         "Helvetica"},
        // A name that is not UTF-8 is missing to the spreadsheet alone.
        {"Latin-1 name, spreadsheet", kSheet, "Caf\xE9", "Arial", "Arial", "Arial", "Arial"},
        {"Latin-1 name, slide", kSlide, "Caf\xE9", "Arial", "Caf\xE9", "Arial", "Arial"},
        {"Latin-1 names only, spreadsheet", kSheet, "Caf\xE9", "Caf\xE9", "Arial", "Arial",
         "Arial"},
        // Names are text to their first NUL.
        {"NUL inside", kWord, std::string("Abc\0def", 7), "", "Abc", "Abc", "Abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVShownText text;
        fill(&text, {.name = c.own, .replacement = c.replacement});
        QVShownTextStyler styler(c.rules);
        const QVShownTextStyle& style = styler.styleOf(text, kUpright);
        EXPECT_STREQ(style.fontName->UTF8String(), c.fontName);
        EXPECT_STREQ(style.replacementName->UTF8String(), c.replacementName);
        EXPECT_STREQ(style.faceName->UTF8String(), c.faceName);
    }
}

TEST_F(ShownTextStyle, TheFamilyIsTheOneAReaderResolves)
{
    // Slides name the family whatever is installed here; the word-processing rules keep the
    // installed face and carry the family beside it.
    QVShownTextStyleRules families = kSlide;
    // Set on a copy, so kSlide stays as the other tests expect it. With this on, the face follows
    // the family even if it is not installed: the Times clone keeps its own family name instead of
    // taking its replacement, Times New Roman.
    families.facesAreFamilies = true;
    struct Case {
        const char* name;
        Shown shown;
        const char* family;
        const char* faceName;
    } cases[] = {
        {"a clone of Times",
         {.name = "NimbusRomNo9L Regu", .replacement = "Times New Roman"},
         "Nimbus Roman No9 L",
         "Nimbus Roman No9 L"},
        {"the font book's face",
         {.name = "Arial BoldMT", .replacement = "Arial"},
         "Arial",
         "Arial"},
        {"a tag takes the replacement's family",
         {.name = "F1", .replacement = "Arial"},
         "Arial",
         "Arial"},
        {"an unknown serif font", {.name = "Krynn Regular", .flags = 1u << 1}, "Krynn", "Krynn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVShownText text;
        fill(&text, c.shown);
        QVShownTextStyler styler(families);
        const QVShownTextStyle& style = styler.styleOf(text, kUpright);
        EXPECT_EQ(style.family.name, c.family);
        EXPECT_STREQ(style.faceName->UTF8String(), c.faceName);
        QVShownTextStyler word(kWord);
        // The family does not depend on facesAreFamilies: kWord leaves that unset and must still
        // report the same one. Its face is not compared here.
        EXPECT_EQ(word.styleOf(text, kUpright).family.name, c.family);
    }
}

// One styler is asked about two fonts in turn, so a name kept from the previous font would give
// the wrong weight or face at once. Each answer is read before the next call is made.
TEST_F(ShownTextStyle, NamesAreLearnedAgainForAnotherFontOrCatalog)
{
    QVShownTextStyler styler(kSlide);
    QVShownText bold;
    fill(&bold, {.name = "Helvetica-Bold"});
    QVShownText plain;
    fill(&plain, {.name = "Helvetica", .replacement = "Arial"});
    EXPECT_TRUE(styler.styleOf(bold, kUpright).bold);
    EXPECT_FALSE(styler.styleOf(plain, kUpright).bold);
    EXPECT_TRUE(styler.styleOf(bold, kUpright).bold);
    EXPECT_STREQ(styler.styleOf(plain, kUpright).faceName->UTF8String(), "Arial");

    // Once Helvetica is installed, the same font names it.
    QVFixedFontCatalog more;
    // The new catalog starts from western faces as well, so that Helvetica is the addition that
    // matters for the answer below.
    fontbook_test::AddWesternFaces(&more);
    more.addFace(fontbook_test::MakeFace("Helvetica", "Regular", "Helvetica", "Helvetica"));
    QVPDFFontUtilities::SystemFont_SetCatalog(&more);
    // Same styler, same string: the catalog is all that changed since the answer Arial, so learned
    // names must not outlive a change of catalog.
    EXPECT_STREQ(styler.styleOf(plain, kUpright).faceName->UTF8String(), "Helvetica");
    // The catalog was set by address and this one is a local that ends with the test, so the
    // fixture's must be back before then. The check above has to stay an EXPECT: a failing ASSERT
    // would return early and skip this line.
    QVPDFFontUtilities::SystemFont_SetCatalog(&catalog_);
}

TEST_F(ShownTextStyle, ColourAndAlphaBytes)
{
    struct Case {
        // Scaled by 255 / 65536 and rounded to the nearest: 128 gives 0.498 and so 0, 129 gives
        // 0.502 and so 1, and 32768 gives 127.5 and so 128. Values outside the range are limited
        // to 0 and 255; 1 << 30 times 255 would not fit a 32-bit int.
        int component;
        int byte;
    } components[] = {{0, 0},       {-1, 0},      {128, 0},     {129, 1},
                      {32768, 128}, {65535, 255}, {65536, 255}, {1 << 30, 255}};
    for (const Case& c : components) {
        EXPECT_EQ(QVShownTextColorByte(c.component), c.byte) << c.component;
    }
    EXPECT_EQ(QVShownTextAlphaByte(1.0), 255);
    // Alpha is cut, not rounded as colours are: 0.999 x 255 is 254.745 and gives 254, so only full
    // opacity or more reaches 255.
    EXPECT_EQ(QVShownTextAlphaByte(0.999), 254);
    EXPECT_EQ(QVShownTextAlphaByte(-0.0), 0);
    // Infinity is limited like any opacity above 1, whereas an opacity that is not a number ends
    // up faint.
    EXPECT_EQ(QVShownTextAlphaByte(std::numeric_limits<double>::infinity()), 255);
}

} // namespace
