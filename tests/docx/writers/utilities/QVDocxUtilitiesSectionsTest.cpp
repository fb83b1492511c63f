// Section properties and borders: the exact w:sectPr and border elements for the edge cases of
// each rule, in the "C" and a decimal-comma locale.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

namespace {

using docxtest::captureXml;

// At 20 twips per point the top margin is 63 points; the hidden defaults have no other margin.
const std::string kPgMar = "<w:pgMar w:top=\"1260\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" "
                           "w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/>";
const std::string kPgSz = "<w:pgSz w:w=\"11560\" w:h=\"12800\"/>";
const std::string kContinuous = "<w:type w:val=\"continuous\"/>";

std::string sect(const std::string& body)
{
    return "<w:sectPr>" + body + "</w:sectPr>";
}

// Columns of the tests: two of 250 points, 20 points apart.
const QVDocx_Col gColumns[2] = {{250.0f, 20.0f}, {250.0f, 0.0f}};

// Fills the list and its length but not columns.count, which each case sets itself: the list alone
// does not decide whether w:cols is written.
void listColumns(QVDocx_SectPr& s)
{
    s.columns.listedCount = 2;
    s.columns.columns[0] = gColumns[0];
    s.columns.columns[1] = gColumns[1];
}

// One row: edit changes a fresh copy of the hidden defaults, and expected is the whole w:sectPr,
// so an extra, missing or reordered element fails the comparison.
struct SectionCase {
    const char* name;
    std::function<void(QVDocx_SectPr&)> edit;
    std::string expected;
};

// The expected strings fix the child order: type, pgSz, pgMar, and after them pgBorders, cols or
// docGrid. Types 4 and 5 have a word, while 0 and 6 leave w:type out altogether.
std::vector<SectionCase> sectionCases()
{
    return {
        {"hidden defaults", [](QVDocx_SectPr&) {}, sect(kContinuous + kPgSz + kPgMar)},
        {"landscape page",
         [](QVDocx_SectPr& s) {
             // 842 points become 16840 twips and 595 become 11900. Landscape needs a width greater
             // than the height; the 600 by 600 row shows that equal sides do not count.
             s.pageWidth = 842.0f;
             s.pageHeight = 595.0f;
         },
         sect(kContinuous + "<w:pgSz w:w=\"16840\" w:h=\"11900\" w:orient=\"landscape\"/>" +
              kPgMar)},
        {"square page is not landscape",
         [](QVDocx_SectPr& s) { s.pageWidth = s.pageHeight = 600.0f; },
         sect(kContinuous + "<w:pgSz w:w=\"12000\" w:h=\"12000\"/>" + kPgMar)},
        {"next page", [](QVDocx_SectPr& s) { s.type = 4; },
         sect("<w:type w:val=\"nextPage\"/>" + kPgSz + kPgMar)},
        {"odd page", [](QVDocx_SectPr& s) { s.type = 5; },
         sect("<w:type w:val=\"oddPage\"/>" + kPgSz + kPgMar)},
        {"type 0 writes no type", [](QVDocx_SectPr& s) { s.type = 0; }, sect(kPgSz + kPgMar)},
        {"type 6 has no word and writes no type", [](QVDocx_SectPr& s) { s.type = 6; },
         sect(kPgSz + kPgMar)},
        {"margins in twips",
         [](QVDocx_SectPr& s) { s.margins = {72.0f, 54.0f, 36.0f, 18.0f, 9.0f, 4.5f, 100.0f}; },
         sect(kContinuous + kPgSz +
              "<w:pgMar w:top=\"1440\" w:right=\"1080\" w:bottom=\"720\" w:left=\"360\" "
              "w:header=\"180\" w:footer=\"90\" w:gutter=\"0\"/>")},
        {"page sizes from hostile numbers",
         [](QVDocx_SectPr& s) {
             // NaN is written as 0 and 1e30 is held at 2000000000, so both attributes stay plain
             // integers.
             s.pageWidth = NAN;
             s.pageHeight = 1e30f;
         },
         sect(kContinuous + "<w:pgSz w:w=\"0\" w:h=\"2000000000\"/>" + kPgMar)},
        {"page borders",
         [](QVDocx_SectPr& s) {
             // Type 2 is written as an offset from the page. The width of 0.6 points rounds to
             // 0.5, which is 4 in eighths of a point, and the space of 40 is held at 31.
             s.pageBorderType = 2;
             QVDocx_Border b = QVDocxUtilities::defaultBorder_SingleLine();
             b.size = 0.6f;
             b.space = 40.0f;
             s.pageBorders.top = s.pageBorders.left = s.pageBorders.bottom = s.pageBorders.right =
                 b;
         },
         sect(kContinuous + kPgSz + kPgMar +
              "<w:pgBorders w:offsetFrom=\"page\">"
              "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"31\" w:color=\"000000\"/>"
              "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"31\" w:color=\"000000\"/>"
              "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"31\" w:color=\"000000\"/>"
              "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"31\" w:color=\"000000\"/>"
              "</w:pgBorders>")},
        {"equal columns with spacing",
         [](QVDocx_SectPr& s) {
             // A spacing of 36 points gives w:space 720. With spacing set, the equal width of 200
             // leaves no trace in the output.
             s.columns.count = 2;
             s.columns.separator = true;
             s.columns.equalWidth = 200.0f;
             s.columns.spacing = 36.0f;
         },
         sect(kContinuous + kPgSz + kPgMar + "<w:cols w:sep=\"0\" w:num=\"2\" w:space=\"720\"/>")},
        {"equal columns without spacing take their width as the space",
         [](QVDocx_SectPr& s) {
             s.columns.count = 3;
             s.columns.equalWidth = 150.0f;
         },
         sect(kContinuous + kPgSz + kPgMar + "<w:cols w:num=\"3\" w:space=\"3000\"/>")},
        {"explicit columns",
         [](QVDocx_SectPr& s) {
             // w:equalWidth is 0 because the columns are listed with their own widths: 250 points
             // give 5000 and the gap of 20 gives 400. The second column has a gap of 0 and gets no
             // w:space.
             s.columns.count = 2;
             listColumns(s);
         },
         sect(kContinuous + kPgSz + kPgMar +
              "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"5000\" w:space=\"400\"/>"
              "<w:col w:w=\"5000\"/></w:cols>")},
        {"columns without a list write no columns of their own",
         [](QVDocx_SectPr& s) { s.columns.count = 2; },
         sect(kContinuous + kPgSz + kPgMar + "<w:cols w:num=\"2\"/>")},
        {"one column writes no cols",
         [](QVDocx_SectPr& s) {
             // The filled list shows that the count decides: with a count of 1 the two listed
             // columns are ignored.
             s.columns.count = 1;
             listColumns(s);
         },
         sect(kContinuous + kPgSz + kPgMar)},
        {"document grid",
         [](QVDocx_SectPr& s) {
             qv_utf8_copy(s.docGridType, sizeof s.docGridType, "lines");
             s.linePitch = 18.0f;
         },
         sect(kContinuous + kPgSz + kPgMar + "<w:docGrid w:type=\"lines\" w:linePitch=\"360\"/>")},
    };
}

// The rows fill the border by position, as style, width, colour, shadow and space, so reordering
// the fields of QVDocx_Border would change what they mean.
struct BorderCase {
    const char* name;
    QVDocx_Border border;
    std::string expected;
};

} // namespace

TEST(QVDocxUtilitiesSectionsTest, SectionPropertiesAreExactInEveryLocale)
{
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const SectionCase& c : sectionCases()) {
            // Taken anew for each row, so an edit cannot leak into the next one.
            QVDocx_SectPr sectPr = QVDocxUtilities::defaultSectPropertyHidden();
            c.edit(sectPr);
            EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) {
                          QVDocxUtilities::WriteSectProperty(sectPr, w);
                      }),
                      c.expected)
                << c.name << " in " << locale;
        }
    }
}

TEST(QVDocxUtilitiesSectionsTest, BordersRoundToQuarterPointsAndHoldTheirSpace)
{
    const QVDocx_Color red = {255, 0, 0, 255};
    // Widths round to the nearest quarter point and are then written in eighths: 1.1 becomes 1.0,
    // sz 8, while 0.125 lies halfway and goes up to 0.25, sz 2. Space rounds too, 2.9 to 3, and is
    // held between 0 and 31. A NaN width gives 0, and the blue component 999 is held at 255,
    // written FF.
    const BorderCase cases[] = {
        {"0.6 points is half a point",
         {2, 0.6f, red, false, 0.0f},
         "<w:b w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"FF0000\"/>"},
        {"space held to 31",
         {2, 1.0f, red, false, 40.0f},
         "<w:b w:val=\"single\" w:sz=\"8\" w:space=\"31\" w:color=\"FF0000\"/>"},
        {"space rounded to a quarter point",
         {15, 1.1f, red, true, 2.9f},
         "<w:b w:val=\"double\" w:sz=\"8\" w:space=\"3\" w:color=\"FF0000\" w:shadow=\"true\"/>"},
        {"style without a word is none",
         {99, 0.125f, red, false, 0.0f},
         "<w:b w:val=\"none\" w:sz=\"2\" w:space=\"0\" w:color=\"FF0000\"/>"},
        {"hostile numbers",
         {8, NAN, {0, 0, 999, 255}, false, -7.0f},
         "<w:b w:val=\"dotted\" w:sz=\"0\" w:space=\"0\" w:color=\"0000FF\"/>"},
        {"huge width stays a number",
         {2, 1e30f, red, false, 1e30f},
         "<w:b w:val=\"single\" w:sz=\"2000000000\" w:space=\"31\" w:color=\"FF0000\"/>"},
    };
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const BorderCase& c : cases) {
            // The caller names the element, so w:b lets the attributes be checked without a
            // surrounding border container.
            EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) {
                          QVDocxUtilities::_WriteBorderProperty(c.border, "w:b", w);
                      }),
                      c.expected)
                << c.name << " in " << locale;
        }
    }
}
