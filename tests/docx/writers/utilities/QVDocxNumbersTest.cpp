// Whole numbers and colours as attribute values: the digits printf's "%0.0f" gives for the value
// rounded in the current mode (no minus on a zero), within the bound; colours as six upper-case
// hex digits with each component clamped to a byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "docx/writers/utilities/QVDocxNumbers.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

using namespace docxtest;

namespace {

std::string wholeNumber(double value)
{
    return captureXml([&](QVXMLFileWriter* writer) {
        writer->writeStartElement("n");
        QVDocxWriteWholeNumber(writer, "v", value);
        writer->writeEndElement();
    });
}

std::string element(const std::string& value)
{
    return "<n v=\"" + value + "\"/>";
}

} // namespace

TEST(QVDocxNumbersTest, WholeNumbersAreWrittenAsPrintfRoundsThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {-0.4, "0"},
        {0.5, "0"},
        {1.5, "2"},
        {-2.5, "-2"},
        {12345.6, "12346"},
        {-7.49, "-7"},
        {2.0e9, "2000000000"},
        {3.0e9, "2000000000"},
        {-1.0e12, "-2000000000"},
        {nan, "0"},
        {inf, "2000000000"},
        {-inf, "-2000000000"},
        {1999999999.5, "2000000000"},
    };
    for (const char* locale : kLocales) {
        ProcessLocale switched(locale);
        ASSERT_TRUE(switched.ok()) << locale;
        for (const auto& c : cases) {
            EXPECT_EQ(wholeNumber(c.value), element(c.text)) << c.value << " " << locale;
        }
    }
    // A sweep against printf itself, fractions and signs included.
    for (double v = -40000.0; v <= 40000.0; v += 123.37) {
        char expected[64];
        double whole = std::nearbyint(v);
        if (whole == 0.0) {
            whole = 0.0;
        }
        std::snprintf(expected, sizeof expected, "%0.0f", whole);
        EXPECT_EQ(wholeNumber(v), element(expected)) << v;
    }
}

TEST(QVDocxNumbersTest, ColoursAreSixHexDigitsOfClampedBytes)
{
    const struct {
        QVDocx_Color color;
        const char* hex;
    } cases[] = {
        {{0, 0, 0, 255}, "000000"},
        {{255, 255, 255, 255}, "FFFFFF"},
        {{18, 171, 205, 255}, "12ABCD"},
        {{-5, 300, 16, 0}, "00FF10"},
    };
    for (const auto& c : cases) {
        char out[7];
        QVDocxColorHex(c.color, out);
        EXPECT_STREQ(out, c.hex);
    }
}
