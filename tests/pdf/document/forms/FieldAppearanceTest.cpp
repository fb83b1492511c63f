#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "pdf/document/Annot.h"
#include "pdf/document/Annots.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/streams/Stream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/forms/FormTestSupport.h"

namespace {

using formtest::FormDocument;
using formtest::FormDocumentSpec;

struct AppearanceCase {
    const char* name;
    // The widget (object 10), then further objects from 11 on.
    std::string widget;
    std::vector<std::string> more;
    std::string expected;
    // A message the generator must report, or null.
    const char* message;
    // Replaces the AcroForm's Fields array when set.
    const char* fields = nullptr;
};

void PrintTo(const AppearanceCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kTx = "<< /Type /Annot /Subtype /Widget /FT /Tx ";
const std::string kNoBorder = " /Border [0 0 0]";

// The circle of radius 9.5 around (10, 10), stroked: the border of a 20 x 20 radio button
// with a 1-unit line.
const std::string kRadioRing = "19.50 10.00 m\n"
                               "19.50 15.25 15.25 19.50 10.00 19.50 c\n"
                               "4.75 19.50 0.50 15.25 0.50 10.00 c\n"
                               "0.50 4.75 4.75 0.50 10.00 0.50 c\n"
                               "15.25 0.50 19.50 4.75 19.50 10.00 c\n"
                               "s\n";

const std::string kRadioBox = "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 32768 "
                              "/Rect [0 0 20 20] /BS << /W 1 >> "
                              "/MK << /BG [1] /BC [0 0 1] >> /AS /A ";

std::vector<AppearanceCase> appearanceCases()
{
    return {
        // Width-limited automatic size: floor(min((40 - 4) / 2.056, 20)) = 17, centred.
        {"TextAutoSizeCentred",
         kTx + "/Rect [100 100 140 120] /V (ABC) /Q 1" + kNoBorder + " >>",
         {},
         "/Tx BMC\nq\nBT\n/Helv 17.00 Tf 0 g 1 0 0 1 2.52 3.20 Tm\n(ABC) Tj\nET\nQ\nEMC\n",
         nullptr},
        // No size from 20 down to 2 leaves the lines above the bottom.
        {"MultilineDownToSizeOne",
         kTx + "/Ff 4096 /Rect [0 0 10 4] /V (aaaa bbbb cccc dddd)" + kNoBorder + " >>",
         {},
         "/Tx BMC\nq\nBT\n/Helv 1.00 Tf 0 g 1 0 0 1 0 1.00 Tm\n2.00 -1.00 Td\n(aaaa bbbb) "
         "Tj\n0.00 -1.00 Td\n(cccc dddd) Tj\nET\nQ\nEMC\n",
         nullptr},
        {"MultilineRightAlignedByLine",
         kTx + "/Ff 4096 /Rect [0 0 100 40] /Q 2 /DA (/Helv 10 Tf) /V (AB\\nC)" + kNoBorder + " >>",
         {},
         "/Tx BMC\nq\nBT\n/Helv 10 Tf 1 0 0 1 0 37.00 Tm\n84.66 -10.00 Td\n(AB) Tj\n6.12 "
         "-10.00 Td\n(C) Tj\nET\nQ\nEMC\n",
         nullptr},
        {"EscapedBytes",
         kTx + "/Rect [0 0 100 20] /DA (/Helv 12 Tf 0 g) /V (\\(a\\007\\)\\\\\\351)" + kNoBorder +
             " >>",
         {},
         "/Tx BMC\nq\nBT\n/Helv 12 Tf 0 g 1 0 0 1 2.00 5.20 Tm\n(\\(a\\007\\)\\\\\\351) "
         "Tj\nET\nQ\nEMC\n",
         nullptr},
        // Cell 19.6 wide; three digits pushed right by two cells past w + 2.
        {"CombMaxLen5RightAligned",
         kTx + "/Ff 16777216 /MaxLen 5 /Q 2 /Rect [0 0 100 20] /V (123) >>",
         {},
         "/Tx BMC\nq\nBT\n/Helv 18.00 Tf 0 g 1 0 0 1 42.20 2.80 Tm\n(1) Tj\n19.60 0 Td\n(2) "
         "Tj\n19.60 0 Td\n(3) Tj\nET\nQ\nEMC\n",
         nullptr},
        {"CheckBoxZapfDingbatsCheck",
         "<< /Type /Annot /Subtype /Widget /FT /Btn /Rect [0 0 20 20] /V /On /AS /On /MK << >>" +
             kNoBorder + " >>",
         {},
         "q\nBT\n/ZaDb 18.00 Tf 0 g 1 0 0 1 2.39 2.80 Tm\n(3) Tj\nET\nQ\n",
         nullptr},
        {"CheckBoxOffDrawsNothing",
         "<< /Type /Annot /Subtype /Widget /FT /Btn /Rect [0 0 20 20] /V /Off" + kNoBorder + " >>",
         {},
         "",
         nullptr},
        {"RadioInAnotherStateKeepsBackgroundAndBorder",
         kRadioBox + "/V /B >>",
         {},
         "1.00 g\n0 0 20.00 20.00 re f\n1.00 w\n0.00 0.00 1.00 RG\n" + kRadioRing,
         nullptr},
        {"RadioInItsStateGetsADot",
         kRadioBox + "/V /A >>",
         {},
         "1.00 g\n0 0 20.00 20.00 re f\n1.00 w\n0.00 0.00 1.00 RG\n" + kRadioRing +
             "0.00 0.00 1.00 rg\n14.00 10.00 m\n14.00 12.21 12.21 14.00 10.00 14.00 c\n"
             "7.79 14.00 6.00 12.21 6.00 10.00 c\n6.00 7.79 7.79 6.00 10.00 6.00 c\n"
             "12.21 6.00 14.00 7.79 14.00 10.00 c\nf\n",
         nullptr},
        // Turned a quarter: the 20 x 100 box lays text out 100 wide and 20 high.
        {"Rotated90SwapsTheBox",
         kTx + "/Rect [0 0 20 100] /MK << /R 90 >> /Q 2 /DA (/Helv 12 Tf 0 g) /V (AB)" + kNoBorder +
             " >>",
         {},
         "/Tx BMC\nq\n0 1 -1 0 20.00 0 cm\nBT\n/Helv 12 Tf 0 g 1 0 0 1 81.99 5.20 Tm\n(AB) "
         "Tj\nET\nQ\nEMC\n",
         nullptr},
        {"Rotated180KeepsTheBox",
         kTx + "/Rect [0 0 100 20] /MK << /R 180 >> /Q 2 /DA (/Helv 12 Tf 0 g) /V (AB)" +
             kNoBorder + " >>",
         {},
         "/Tx BMC\nq\n-1 0 0 -1 100.00 20.00 cm\nBT\n/Helv 12 Tf 0 g 1 0 0 1 81.99 5.20 "
         "Tm\n(AB) Tj\nET\nQ\nEMC\n",
         nullptr},
        {"Rotated270SwapsTheBox",
         kTx + "/Rect [0 0 20 100] /MK << /R 270 >> /Q 2 /DA (/Helv 12 Tf 0 g) /V (AB)" +
             kNoBorder + " >>",
         {},
         "/Tx BMC\nq\n0 -1 1 0 0 100.00 cm\nBT\n/Helv 12 Tf 0 g 1 0 0 1 81.99 5.20 Tm\n(AB) "
         "Tj\nET\nQ\nEMC\n",
         nullptr},
        // The pair shows its second element; the plain string is the value and is highlighted.
        {"ListBoxWithAnOptPair",
         "<< /Type /Annot /Subtype /Widget /FT /Ch /Rect [0 0 50 40] /Opt [[(e1) (Shown)] "
         "(Plain)] /V (Plain)" +
             kNoBorder + " >>",
         {},
         "q\nBT\n/Helv 18.00 Tf 0 g 1 0 0 1 2.00 20.20 Tm\n(Shown) Tj\nET\nQ\n"
         "q\n0 g f\n0.00 -3.20 50.00 19.80 re f\nBT\n/Helv 18.00 Tf 0 g 1 0 0 1 2.00 0.40 "
         "Tm\n1 g\n(Plain) Tj\nET\nQ\n",
         nullptr},
        // Keys before the loop are found (Q 1 from object 11); the rest come from the AcroForm.
        {"LoopingParentChain",
         kTx + "/Rect [0 0 100 20] /V (Hi) /Parent 11 0 R" + kNoBorder + " >>",
         {"<< /Kids [10 0 R] /Q 1 /Parent 12 0 R >>", "<< /Parent 11 0 R >>"},
         "/Tx BMC\nq\nBT\n/Helv 20.00 Tf 0 g 1 0 0 1 40.00 2.00 Tm\n(Hi) Tj\nET\nQ\nEMC\n",
         "Loop in form field Parent chain",
         "[11 0 R]"},
    };
}

class FieldAppearanceTest : public ::testing::TestWithParam<AppearanceCase> { };

TEST_P(FieldAppearanceTest, WritesTheExpectedContent)
{
    const AppearanceCase& c = GetParam();
    FormDocumentSpec spec;
    spec.objects[10] = c.widget;
    for (size_t i = 0; i < c.more.size(); ++i) {
        spec.objects[11 + static_cast<int>(i)] = c.more[i];
    }
    if (c.fields) {
        spec.objects[4] = "<< /Fields " + std::string(c.fields) +
                          " /NeedAppearances true /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> "
                          ">> /DA (/Helv 0 Tf 0 g) >>";
    }
    ErrorCapture errors;
    FormDocument doc(spec.objects);
    ASSERT_TRUE(doc.isOk());
    ASSERT_EQ(doc.getAnnots()->getNumAnnots(), 1);
    doc.getAnnots()->generateAppearances();
    EXPECT_EQ(doc.appearanceText(0), c.expected);
    if (c.message) {
        EXPECT_GE(errors.count(c.message), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, FieldAppearanceTest, ::testing::ValuesIn(appearanceCases()),
                         [](const ::testing::TestParamInfo<AppearanceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
