#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "pdf/document/Annot.h"
#include "pdf/document/Annots.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/streams/Stream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/forms/FormTestSupport.h"

namespace {

using formtest::FormDocument;
using formtest::FormDocumentSpec;

struct RuleCase {
    const char* name;
    std::string widget;
    std::string expected;
    const char* message;
    // Objects from 11 on, and the AcroForm's Fields array when set.
    std::vector<std::string> more = {};
    const char* fields = nullptr;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kWidget = "<< /Type /Annot /Subtype /Widget ";
const std::string kBox = " /Rect [0 0 40 20] ";
const std::string kTxAB = kWidget + "/FT /Tx /Rect [0 0 100 20] /Border [0 0 0] /Q 2 /V (AB) ";
const std::string kBevelClip = "2.00 2.00 36.00 16.00 re W n\n";
// The two bands of a 2-unit beveled or inset frame around a 40 x 20 box.
const std::string kUpperLeftBand =
    "0 0 m\n0 20.00 l\n40.00 20.00 l\n38.00 18.00 l\n2.00 18.00 l\n2.00 2.00 l\nf\n";
const std::string kLowerRightBand =
    "0 0 m\n40.00 0 l\n40.00 20.00 l\n38.00 18.00 l\n38.00 2.00 l\n2.00 2.00 l\nf\n";
const std::string kRing = "19.50 10.00 m\n"
                          "19.50 15.25 15.25 19.50 10.00 19.50 c\n"
                          "4.75 19.50 0.50 15.25 0.50 10.00 c\n"
                          "0.50 4.75 4.75 0.50 10.00 0.50 c\n"
                          "15.25 0.50 19.50 4.75 19.50 10.00 c\n"
                          "s\n";

std::vector<RuleCase> ruleCases()
{
    return {
        {"BeveledFrameLightensThenDarkens",
         kWidget + "/FT /Tx" + kBox + "/BS << /W 2 /S /B >> /MK << /BC [1 0 0] >> >>",
         "1.00 0.50 0.50 rg\n" + kUpperLeftBand + "0.50 0.00 0.00 rg\n" + kLowerRightBand +
             kBevelClip,
         nullptr},
        // Lighter is less ink in CMYK, so inset shading turns around there.
        {"InsetFrameInCmyk",
         kWidget + "/FT /Tx" + kBox + "/BS << /W 2 /S /I >> /MK << /BC [0 0 0 1] >> >>",
         "0.50 0.50 0.50 1.00 k\n" + kUpperLeftBand + "0.00 0.00 0.00 0.50 k\n" + kLowerRightBand +
             kBevelClip,
         nullptr},
        {"DashedFrame",
         kWidget + "/FT /Tx" + kBox + "/BS << /W 1 /S /D /D [3 2] >> /MK << /BC [0] >> >>",
         "[ 3.00 2.00] 0 d\n1.00 w\n0.00 G\n0.50 0.50 39.00 19.00 re s\n"
         "1.00 1.00 38.00 18.00 re W n\n",
         nullptr},
        {"UnderlineTakesTheBackgroundColour",
         kWidget + "/FT /Tx" + kBox + "/BS << /W 1 /S /U >> /MK << /BG [0.5] >> >>",
         "0.50 g\n0 0 40.00 20.00 re f\n1.00 w\n0.50 G\n0 0 m 40.00 0 l s\n"
         "1.00 1.00 38.00 18.00 re W n\n",
         nullptr},
        {"NoBorderWithoutColour", kWidget + "/FT /Tx" + kBox + "/BS << /W 1 >> /MK << >> >>", "",
         nullptr},
        {"BeveledRadioRing",
         kWidget + "/FT /Btn /Ff 32768 /Rect [0 0 20 20] /AS /A /V /Off "
                   "/BS << /W 2 /S /B >> /MK << /BC [0 0 1] >> >>",
         "1.00 w\n0.00 0.00 1.00 RG\n" + kRing +
             "0.50 0.50 1.00 RG\n16.01 16.01 m\n12.69 19.33 7.31 19.33 3.99 16.01 c\n"
             "0.67 12.69 0.67 7.31 3.99 3.99 c\nS\n"
             "0.00 0.00 0.50 RG\n3.99 3.99 m\n7.31 0.67 12.69 0.67 16.01 3.99 c\n"
             "19.33 7.31 19.33 12.69 16.01 16.01 c\nS\n",
         nullptr},
        {"PushButtonCaption",
         kWidget + "/FT /Btn /Ff 65536" + kBox + "/Border [0 0 0] /MK << /CA (OK) >> >>",
         "q\nBT\n/Helv 20.00 Tf 0 g 1 0 0 1 10.00 2.00 Tm\n(OK) Tj\nET\nQ\n", nullptr},
        // Nothing to measure: the height alone limits the size (no division by a zero width).
        {"EmptyValueSizedByHeight",
         kWidget + "/FT /Tx /Rect [0 0 100 20] /Border [0 0 0] /Q 1 /V () >>",
         "/Tx BMC\nq\nBT\n/Helv 20.00 Tf 0 g 1 0 0 1 50.00 2.00 Tm\n() Tj\nET\nQ\nEMC\n", nullptr},
        {"ComboBoxValue",
         kWidget + "/FT /Ch /Ff 131072 /Rect [0 0 100 20] /Border [0 0 0] /Q 2 /V (AB) "
                   "/DA (/Helv 12 Tf 0 g) >>",
         "/Tx BMC\nq\nBT\n/Helv 12 Tf 0 g 1 0 0 1 81.99 5.20 Tm\n(AB) Tj\nET\nQ\nEMC\n", nullptr},
        {"DefaultValueWhenNoValue",
         kWidget + "/FT /Tx /Rect [0 0 100 20] /Border [0 0 0] /DV (AB) "
                   "/DA (/Helv 12 Tf 0 g) >>",
         "/Tx BMC\nq\nBT\n/Helv 12 Tf 0 g 1 0 0 1 2.00 5.20 Tm\n(AB) Tj\nET\nQ\nEMC\n", nullptr},
        // Latin-1 characters keep their byte, others become "?".
        {"Utf16ValueNarrowed",
         kWidget + "/FT /Tx /Rect [0 0 100 20] /Border [0 0 0] /V <FEFF00410042263A> "
                   "/DA (/Helv 12 Tf 0 g) >>",
         "/Tx BMC\nq\nBT\n/Helv 12 Tf 0 g 1 0 0 1 2.00 5.20 Tm\n(AB?) Tj\nET\nQ\nEMC\n", nullptr},
        {"SignatureDrawsOnlyItsBackground",
         kWidget + "/FT /Sig" + kBox + "/Border [0 0 0] /MK << /BG [0 0 1] >> >>",
         "0.00 0.00 1.00 rg\n0 0 40.00 20.00 re f\n", nullptr},
        {"UnknownTypeKeepsBackground",
         kWidget + "/FT /Xx" + kBox + "/Border [0 0 0] /MK << /BG [0 0 1] >> >>",
         "0.00 0.00 1.00 rg\n0 0 40.00 20.00 re f\n", "Unknown field type"},
        {"MissingTypeIsUnknown", kWidget + kBox + "/Border [0 0 0] >>", "", "Unknown field type"},
        // Without a font every byte counts half a unit: AB is 12 wide at size 12.
        {"MissingTfGuessesWidths", kTxAB + "/DA (0 g) >>",
         "/Tx BMC\nq\nBT\n0 g 1 0 0 1 78.00 2.00 Tm\n(AB) Tj\nET\nQ\nEMC\n",
         "Missing 'Tf' operator in field's DA string"},
        {"FontNameWithoutSlash", kTxAB + "/DA (Helv 12 Tf) >>",
         "/Tx BMC\nq\nBT\nHelv 12 Tf 1 0 0 1 86.00 5.20 Tm\n(AB) Tj\nET\nQ\nEMC\n",
         "Invalid font name in 'Tf' operator in field's DA string"},
        {"UnknownFont", kTxAB + "/DA (/Nope 12 Tf 0 g) >>",
         "/Tx BMC\nq\nBT\n/Nope 12 Tf 0 g 1 0 0 1 86.00 5.20 Tm\n(AB) Tj\nET\nQ\nEMC\n",
         "Unknown font in field's DA string"},
        {"LastTfWins", kTxAB + "/DA (/Nope 5 Tf /Helv 12 Tf) >>",
         "/Tx BMC\nq\nBT\n/Nope 5 Tf /Helv 12 Tf 1 0 0 1 81.99 5.20 Tm\n(AB) Tj\nET\nQ\nEMC\n",
         nullptr},
        // The DA's own matrix takes the origin, and no Tm line follows.
        {"MatrixInTheDA", kTxAB + "/DA (/Helv 12 Tf 1 0 0 1 5 5 Tm 0 g) >>",
         "/Tx BMC\nq\nBT\n/Helv 12 Tf 1 0 0 1 81.99 5.20 Tm 0 g (AB) Tj\nET\nQ\nEMC\n", nullptr},
        {"ListBoxTopIndexPastTheEndShowsTheLast",
         kWidget + "/FT /Ch /Rect [0 0 50 40] /Border [0 0 0] /Opt [(a) (b) (c)] /TI 9 "
                   "/DA (/Helv 10 Tf 0 g) >>",
         "q\nBT\n/Helv 10 Tf 0 g 1 0 0 1 2.00 29.00 Tm\n(c) Tj\nET\nQ\n", nullptr},
        {"ListBoxNegativeTopIndexStartsAtTheFirst",
         kWidget + "/FT /Ch /Rect [0 0 50 40] /Border [0 0 0] /Opt [(a) (b)] /TI -2 "
                   "/V [(x) (b)] /DA (/Helv 10 Tf 0 g) >>",
         "q\nBT\n/Helv 10 Tf 0 g 1 0 0 1 2.00 29.00 Tm\n(a) Tj\nET\nQ\n"
         "q\n0 g f\n0.00 16.00 50.00 11.00 re f\nBT\n/Helv 10 Tf 0 g 1 0 0 1 2.00 18.00 Tm\n"
         "1 g\n(b) Tj\nET\nQ\n",
         nullptr},
        {"ListBoxWithoutOptions", kWidget + "/FT /Ch" + kBox + "/Border [0 0 0] >>", "", nullptr},
        {"NotAWidget", "<< /Type /Annot /Subtype /Link /FT /Tx /V (AB)" + kBox + ">>", "<none>",
         nullptr},
        // A widget without Parent under a field takes the field's entries.
        {"KidWithoutParentUsesTheField",
         kWidget + "/Rect [0 0 100 20] /Border [0 0 0] >>",
         "/Tx BMC\nq\nBT\n/Helv 12 Tf 0 g 1 0 0 1 2.00 5.20 Tm\n(AB) Tj\nET\nQ\nEMC\n",
         nullptr,
         {"<< /FT /Tx /V (AB) /DA (/Helv 12 Tf 0 g) /Kids [10 0 R] >>"},
         "[11 0 R]"},
    };
}

class FieldAppearanceRuleTest : public ::testing::TestWithParam<RuleCase> { };

TEST_P(FieldAppearanceRuleTest, WritesTheExpectedContent)
{
    const RuleCase& c = GetParam();
    FormDocumentSpec spec;
    spec.objects[10] = c.widget;
    for (size_t i = 0; i < c.more.size(); ++i) {
        spec.objects[11 + static_cast<int>(i)] = c.more[i];
    }
    if (c.fields) {
        spec.objects[4] = "<< /Fields " + std::string(c.fields) +
                          " /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >> "
                          "/DA (/Helv 0 Tf 0 g) >>";
    }
    ErrorCapture errors;
    FormDocument doc(spec.objects);
    ASSERT_TRUE(doc.isOk());
    ASSERT_EQ(doc.getAnnots()->getNumAnnots(), 1);
    doc.getAnnots()->generateAppearances();
    EXPECT_EQ(doc.appearanceText(0), c.expected);
    if (c.message) {
        EXPECT_EQ(errors.count(c.message), 1u);
    } else {
        EXPECT_EQ(errors.count(), 0u) << errors.all()[0].text;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, FieldAppearanceRuleTest, ::testing::ValuesIn(ruleCases()),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FieldAppearanceStreamTest, InstalledStreamReadsTheTextWithItsDictionary)
{
    FormDocumentSpec spec;
    spec.objects[10] = kWidget + "/FT /Tx /Rect [10 20 110 40] /V (AB) >>";
    FormDocument doc(spec.objects);
    ASSERT_TRUE(doc.isOk());
    Annot* annot = doc.getAnnots()->getAnnot(0);
    for (int round = 0; round < 2; ++round) {
        // A second generation replaces the first stream and its text.
        doc.getAnnots()->generateAppearances();
        ASSERT_TRUE(annot->getAppearance()->isStream());
        Stream* str = annot->getAppearance()->getStream();
        std::string bytes;
        str->reset();
        for (int ch; (ch = str->getChar()) != EOF;) {
            bytes += static_cast<char>(ch);
        }
        EXPECT_EQ(bytes, doc.appearanceText(0));
        EXPECT_NE(bytes.find("(AB) Tj"), std::string::npos);

        Dict* dict = str->getDict();
        Object obj;
        ASSERT_TRUE(dict->lookup("Length", &obj)->isInt());
        EXPECT_EQ(obj.getInt(), static_cast<int>(bytes.size()));
        obj.free();
        EXPECT_TRUE(dict->lookup("Subtype", &obj)->isName("Form"));
        obj.free();
        ASSERT_TRUE(dict->lookup("BBox", &obj)->isArray());
        const double bbox[4] = {0, 0, 100, 20};
        ASSERT_EQ(obj.arrayGetLength(), 4);
        for (int i = 0; i < 4; ++i) {
            Object e;
            ASSERT_TRUE(obj.arrayGet(i, &e)->isReal());
            EXPECT_EQ(e.getReal(), bbox[i]);
            e.free();
        }
        obj.free();
        Object font;
        ASSERT_TRUE(dict->lookup("Resources", &obj)->isDict());
        EXPECT_TRUE(obj.dictLookup("Font", &font)->isDict());
        font.free();
        obj.free();
    }
}

TEST(FieldAppearanceStreamTest, DirectAnnotationsAreNotMatched)
{
    FormDocumentSpec spec;
    spec.objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [<< "
                      "/Subtype /Widget /FT /Tx /V (AB) /Rect [0 0 10 10] >>] >>";
    spec.objects[4] = "<< /Fields [<< /Subtype /Widget /FT /Tx /V (AB) /Rect [0 0 10 10] >>] "
                      "/DA (/Helv 0 Tf) >>";
    FormDocument doc(spec.objects);
    ASSERT_TRUE(doc.isOk());
    doc.getAnnots()->generateAppearances();
    EXPECT_EQ(doc.appearanceText(0), "<none>");
    EXPECT_TRUE(doc.getAnnots()->getAnnot(0)->getAppearance()->isNull());
}

// Under a locale with a decimal comma the DA size 10.5 must still be 10.5: y = 10 - 0.4 * 10.5.
TEST(FieldAppearanceLocaleTest, DecimalSizeReadTheSameUnderAGermanLocale)
{
    FormDocumentSpec spec;
    spec.objects[10] =
        kWidget + "/FT /Tx /Rect [0 0 100 20] /Border [0 0 0] /V (AB) /DA (/Helv 10.5 Tf 0 g) >>";
    FormDocument doc(spec.objects);
    ASSERT_TRUE(doc.isOk());
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is needed for this test";
    doc.getAnnots()->generateAppearances();
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(doc.appearanceText(0),
              "/Tx BMC\nq\nBT\n/Helv 10.5 Tf 0 g 1 0 0 1 2.00 5.80 Tm\n(AB) Tj\nET\nQ\nEMC\n");
}

} // namespace

namespace {

// A long DA over many options would repeat the DA once per option without bound.
TEST(FieldAppearanceLimitTest, ListBoxTextStopsAtItsCap)
{
    std::string da = "/Helv 10 Tf";
    while (da.size() < 10000) {
        da += " 0 g";
    }
    std::string opt;
    for (int i = 0; i < 150; ++i) {
        opt += "(a) ";
    }
    FormDocumentSpec spec;
    spec.objects[10] = kWidget + "/FT /Ch /Rect [0 0 50 40] /Border [0 0 0] /DA (" + da +
                       ") /Opt [" + opt + "] >>";
    ErrorCapture errors;
    FormDocument doc(spec.objects);
    ASSERT_TRUE(doc.isOk());
    doc.getAnnots()->generateAppearances();
    size_t length = doc.appearanceText(0).size();
    // The list box text stops just past 1 MiB.
    EXPECT_GT(length, size_t{1024 * 1024});
    EXPECT_LT(length, size_t{1024 * 1024} + 2 * da.size());
    EXPECT_EQ(errors.count("Too much list box text in a form field appearance"), 1u);
}

} // namespace
