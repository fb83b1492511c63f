// Defaults, value tables and conversions of the property records: the values the page analysis
// starts from, the words and names the writers look up, the colours taken from colour objects
// and the text-path style.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

namespace {

// Turns a null result into the visible text "(null)", so that the tables below can list nullptr as
// an expected value. Building a std::string straight from a null pointer is undefined behaviour.
std::string str(const char* text)
{
    return text ? text : "(null)";
}

// Alpha is part of the comparison, so a colour that matches in red, green and blue but differs in
// opacity still fails.
bool sameColor(QVDocx_Color a, QVDocx_Color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

TEST(QVDocxUtilitiesNamesTest, DefaultsHoldTheStatedValues)
{
    const QVDocx_RPr r = QVDocxUtilities::defaultRProperty();
    EXPECT_STREQ(r.language, "en-US");
    // The five name fields are set separately in the record, so each is checked; a writer that
    // picks one slot must find the same font in it as in the others.
    for (const char* name :
         {r.fontName, r.fontNameHAnsi, r.fontNameCS, r.fontNameEastAsia, r.fontNameGeneral}) {
        EXPECT_STREQ(name, "Times New Roman");
    }
    for (const auto& replacement : r.replacementFontNames) {
        EXPECT_STREQ(replacement, "");
    }
    EXPECT_EQ(r.fontSize, 12.0f);
    EXPECT_EQ(r.scale, 100.0f);
    EXPECT_TRUE(sameColor(r.color, {0, 0, 0, 255}));
    EXPECT_FALSE(r.bold || r.italic || r.highlighted || r.upperCase);

    const QVDocx_PPr p = QVDocxUtilities::defaultPProperty();
    EXPECT_STREQ(p.lineRule, "exact");
    EXPECT_EQ(p.lineSpacing, 12.0f);
    // The paragraph mark carries a run record of its own that differs from defaultRProperty: 8
    // points instead of 12 and an empty font name instead of Times New Roman.
    EXPECT_EQ(p.markRProperty.fontSize, 8.0f);
    EXPECT_STREQ(p.markRProperty.fontName, "");
    EXPECT_TRUE(p.markRProperty.reservedFlag);

    const QVDocx_SectPr s = QVDocxUtilities::defaultSectPropertyHidden();
    EXPECT_FALSE(QVDocxSectPrIsPresent(s));
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.pageWidth, 578.0f);
    EXPECT_EQ(s.pageHeight, 640.0f);
    EXPECT_EQ(s.margins.top, 63.0f);
    EXPECT_EQ(s.margins.left, 0.0f);
    EXPECT_EQ(s.columns.count, 1);
    EXPECT_EQ(s.columns.listedCount, 0);
    EXPECT_EQ(s.pageBorders.tr2bl.style, 0);
    EXPECT_TRUE(sameColor(s.pageBorders.top.color, {0, 0, 0, 255}));

    const QVDocx_TblPr t = QVDocxUtilities::defaultTblProperty();
    EXPECT_STREQ(t.style, "TableGrid");
    EXPECT_STREQ(t.look, "01E0");
    EXPECT_EQ(t.position.vertAnchor, 2);
    // This is the four-letter text "NULL" held in the field, not a null pointer and not an empty
    // string.
    EXPECT_STREQ(t.position.tblpXSpec, "NULL");
    const QVDocx_TcPr c = QVDocxUtilities::defaultTcProperty();
    EXPECT_EQ(c.borders.insideH.style, 0);
    EXPECT_EQ(c.borders.top.style, 2);
    EXPECT_EQ(c.widthType, 1);
    EXPECT_EQ(QVDocxUtilities::defaultTrProperty().top.size, 8.0f);
    EXPECT_EQ(QVDocxUtilities::defaultShading().value, 255);
}

TEST(QVDocxUtilitiesNamesTest, WordsOfTheCodes)
{
    // Codes without a word give nullptr, as section types 0 and 6 do, so callers must test before
    // writing. Underline differs: 0 gives nullptr, while 3, 5 and 7 fall back to "single". Font
    // lookup is case-sensitive and accepts null. Colour names tolerate small differences: red 253
    // still counts as "red" and 250 does not, and alpha is held to a tolerance too, 251 passing
    // where 250 fails.
    struct Case {
        const char* got;
        const char* want;
    } cases[] = {
        {QVDocxUtilities::_BOOLValue(0), "off"},
        {QVDocxUtilities::_BOOLValue(-3), "on"},
        {QVDocxUtilities::_sectTypeValue(1), "continuous"},
        {QVDocxUtilities::_sectTypeValue(3), "nextColumn"},
        {QVDocxUtilities::_sectTypeValue(5), "oddPage"},
        {QVDocxUtilities::_sectTypeValue(6), nullptr},
        {QVDocxUtilities::_sectTypeValue(0), nullptr},
        {QVDocxUtilities::_underlineValue(0), nullptr},
        {QVDocxUtilities::_underlineValue(1), "single"},
        {QVDocxUtilities::_underlineValue(2), "double"},
        {QVDocxUtilities::_underlineValue(3), "single"},
        {QVDocxUtilities::_underlineValue(4), "dotted"},
        {QVDocxUtilities::_underlineValue(5), "single"},
        {QVDocxUtilities::_underlineValue(6), "dash"},
        {QVDocxUtilities::_underlineValue(7), "single"},
        {QVDocxUtilities::_scriptValue(0), "baseline"},
        {QVDocxUtilities::_scriptValue(1), "superscript"},
        {QVDocxUtilities::_scriptValue(2), "subscript"},
        {QVDocxUtilities::_scriptValue(3), nullptr},
        {QVDocxUtilities::_numFmtValue(42), "bullet"},
        {QVDocxUtilities::_LocalFontName("SimSun"), "新宋体"},
        {QVDocxUtilities::_LocalFontName("MicrosoftYaHei"), "微软雅黑"},
        {QVDocxUtilities::_LocalFontName("simsun"), nullptr},
        {QVDocxUtilities::_LocalFontName(nullptr), nullptr},
        {QVDocxUtilities::NameFromColorValue({253, 1, 2, 255}), "red"},
        {QVDocxUtilities::NameFromColorValue({250, 0, 0, 255}), nullptr},
        {QVDocxUtilities::NameFromColorValue({255, 0, 0, 250}), nullptr},
        {QVDocxUtilities::NameFromColorValue({0, 100, 0, 255}), "darkGreen"},
        {QVDocxUtilities::NameFromColorValue({213, 209, 215, 251}), "lightGray"},
    };
    for (const Case& c : cases) {
        // Both sides go through str, so the text is compared rather than the pointers, and a null
        // on one side only is reported as a readable mismatch.
        EXPECT_EQ(str(c.got), str(c.want));
    }
}

TEST(QVDocxUtilitiesNamesTest, ColoursFromColourObjectsStayInRange)
{
    QVAutoReleasePoolScope pool;
    // Components are scaled by 255 and the fraction is dropped: 0.5 gives 127.5 and so 127, 0.999
    // gives 254.745 and so 254. Values above 1 end at 255, and negative values and NaN at 0. The
    // limits have to apply before the conversion, because casting a float that does not fit the
    // integer type is undefined.
    struct Case {
        float r, g, b, a;
        QVDocx_Color want;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, {255, 127, 0, 255}},
        {2.0f, -1.0f, NAN, 1e30f, {255, 0, 0, 255}},
        {0.999f, 0.004f, 0.25f, 0.0f, {254, 1, 63, 0}},
    };
    for (const Case& c : cases) {
        auto* color = new QVColor(c.r, c.g, c.b, c.a);
        EXPECT_TRUE(sameColor(QVDocxUtilities::QVDocxColorFromQVColor(color), c.want)) << c.r;
        // The test owns the object it created with new and gives it up here; the converted colour
        // is a plain value and does not depend on it.
        color->release();
    }
    // A missing colour object means opaque black, the same value the default records start from.
    EXPECT_TRUE(sameColor(QVDocxUtilities::QVDocxColorFromQVColor(nullptr), {0, 0, 0, 255}));
}

TEST(QVDocxUtilitiesNamesTest, TextPathStyleIsSafeInAStyleAttribute)
{
    // Characters that would end the property or the attribute are dropped from the font name: the
    // semicolon, both quotes, the backslash and the control byte, while the colon and non-ASCII
    // letters stay. The hex escape ends before X because X is not a hex digit. Sizes become whole
    // points, 10.6 giving 11, and NaN gives 0.
    struct Case {
        const char* font;
        bool bold, italic;
        float size;
        std::string want;
    } cases[] = {
        {"Arial", false, false, 12.0f,
         "font-family:Arial;font-size:12pt;v-text-kern:t;mso-text-shadow:auto"},
        {"Times New Roman", true, true, 10.6f,
         "font-family:Times New Roman;font-weight:bold;font-style:italic;font-size:11pt;"
         "v-text-kern:t;mso-text-shadow:auto"},
        {"Evil;color:red\"'\\\x01X", false, false, 9.0f,
         "font-family:Evilcolor:redX;font-size:9pt;v-text-kern:t;mso-text-shadow:auto"},
        {"宋体", false, false, NAN,
         "font-family:宋体;font-size:0pt;v-text-kern:t;mso-text-shadow:auto"},
    };
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const Case& c : cases) {
            // Each case starts from a fresh default record, so the bold or italic of one case
            // cannot reach the next.
            QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
            qv_utf8_copy(rPr.fontName, sizeof rPr.fontName, c.font);
            rPr.bold = c.bold;
            rPr.italic = c.italic;
            rPr.fontSize = c.size;
            QVString* style = QVDocxUtilities::TextPathStyleForRProperty(rPr);
            // An ASSERT, not an EXPECT: the next lines use the string, so the test must stop here
            // if there is none.
            ASSERT_NE(style, nullptr);
            EXPECT_EQ(std::string(QVString::CharsOf(style)), c.want) << locale;
            style->release();
        }
    }
}

TEST(QVDocxUtilitiesNamesTest, LongNamesAreCutAtACharacterBoundary)
{
    // 31 three-byte characters are 93 bytes; one more does not fit a 96-byte field whole.
    static_assert(kQVDocxFontNameSize == 96);
    std::string name;
    // 32 characters of three bytes make 96 bytes, the size of the field, which leaves no room for
    // the terminator.
    for (int i = 0; i < 32; ++i) {
        name += "宋";
    }
    char field[kQVDocxFontNameSize];
    // The false result reports that text was cut. The field is still terminated and usable: a cut
    // by bytes alone would keep 95 and leave two bytes of a broken character, whereas this one
    // goes back to 93.
    EXPECT_FALSE(qv_utf8_copy(field, sizeof field, name.c_str()));
    EXPECT_EQ(std::strlen(field), 93u);
    EXPECT_EQ(std::string(field), name.substr(0, 93));
    EXPECT_TRUE(qv_utf8_copy(field, sizeof field, "Arial"));
    EXPECT_STREQ(field, "Arial");
    // A null source counts as empty text: the copy succeeds and clears what the field held before.
    EXPECT_TRUE(qv_utf8_copy(field, sizeof field, nullptr));
    EXPECT_STREQ(field, "");

    // A field filled to the brim without its terminator is read only to its end.
    char full[4] = {'a', 'b', 'c', 'd'};
    char out[8];
    // The source length bounds the read, which strlen could not do here because the array has no
    // terminator. The copy adds one of its own in the larger buffer.
    EXPECT_TRUE(qv_utf8_copy_n(out, sizeof out, full, sizeof full));
    EXPECT_STREQ(out, "abcd");

    // The written font name of such a run is whole characters too.
    QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
    qv_utf8_copy(rPr.fontName, sizeof rPr.fontName, name.c_str());
    char written[kQVDocxFontNameSize];
    QVDocxUtilities::WrittenFontName(rPr, written, sizeof written);
    EXPECT_EQ(std::string(written), name.substr(0, 93));
}
