#include <gtest/gtest.h>

#include <string>

#include "pdf/document/Annot.h"
#include "pdf/document/Annots.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/forms/FormTestSupport.h"
#include "tests/support/EngineConfiguration.h"

namespace {

// A form as reportlab writes it (tests/fixtures/forms/make_forms.py): kids that inherit from a
// radio group, the AcroForm's DA and DR, a font measured by the standard Helvetica widths, and
// captions in a font the DR does not offer.
TEST(ReportlabFormTest, EveryWidgetGetsItsValueDrawn)
{
    testsupport::setUpEngineConfiguration();
    ErrorCapture errors;
    PDFDoc doc(new GString((std::string(VC_FIXTURES_DIR) + "/forms/reportlab-form.pdf").c_str()),
               nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc.isOk());
    Object page, annotsObj;
    doc.getXRef()->fetch(32, 0, &page);
    page.dictLookup("Annots", &annotsObj);
    Annots annots(&doc, &annotsObj);
    annotsObj.free();
    page.free();
    ASSERT_EQ(annots.getNumAnnots(), 7);
    annots.generateAppearances();

    const std::string lavender = "0.80 0.84 1.00 rg\n";
    const std::string boxCheck = "1.00 1.00 1.00 rg\n0 0 20.00 20.00 re f\n1.00 w\n"
                                 "0.00 0.00 1.00 RG\n0.50 0.50 19.00 19.00 re s\n"
                                 "1.00 1.00 18.00 18.00 re W n\n";
    const std::string boxRadio = lavender + "0 0 20.00 20.00 re f\n1.00 w\n"
                                            "0.00 0.00 1.00 RG\n0.50 0.50 19.00 19.00 re s\n"
                                            "1.00 1.00 18.00 18.00 re W n\n";
    const std::string expected[7] = {
        // name: one line at the DA's own size.
        "1.00 1.00 1.00 rg\n0 0 200.00 24.00 re f\n1.00 w\n0.00 0.00 0.00 RG\n"
        "0.50 0.50 199.00 23.00 re s\n1.00 1.00 198.00 22.00 re W n\n"
        "/Tx BMC\nq\nBT\n/Helv 12 Tf 0 0 0 rg 1 0 0 1 3.00 7.20 Tm\n(Hello \\(world\\)) Tj\n"
        "ET\nQ\nEMC\n",
        // notes: size 15 would need a fourth line, 14 fits three (Helvetica widths).
        lavender + "0 0 100.00 50.00 re f\n1.00 w\n0.80 0.84 1.00 RG\n"
                   "0.50 0.50 99.00 49.00 re s\n1.00 1.00 98.00 48.00 re W n\n"
                   "/Tx BMC\nq\nBT\n/Helv 14.00 Tf .1 .1 .1 rg 1 0 0 1 0 47.00 Tm\n"
                   "3.00 -14.00 Td\n(one two three) Tj\n0.00 -14.00 Td\n(four five six) Tj\n"
                   "0.00 -14.00 Td\n(seven) Tj\nET\nQ\nEMC\n",
        // agree: the caption in ZapfDingbats, which the DR lacks, so half a unit per byte.
        boxCheck + "q\nBT\n/ZaDb 18.00 Tf 0 g 1 0 0 1 5.50 2.80 Tm\n(4) Tj\nET\nQ\n",
        // pick, first: the group's value names the other button.
        boxRadio,
        boxRadio + "q\nBT\n/ZaDb 18.00 Tf 0 g 1 0 0 1 5.50 2.80 Tm\n(l) Tj\nET\nQ\n",
        lavender + "0 0 100.00 20.00 re f\n1.00 w\n0.10 0.10 0.10 RG\n"
                   "0.50 0.50 99.00 19.00 re s\n1.00 1.00 98.00 18.00 re W n\n"
                   "/Tx BMC\nq\nBT\n/Helv 10 Tf .1 .1 .1 rg 1 0 0 1 3.00 6.00 Tm\n(beta) Tj\n"
                   "ET\nQ\nEMC\n",
        lavender + "0 0 100.00 60.00 re f\n1.00 w\n0.10 0.10 0.10 RG\n"
                   "0.50 0.50 99.00 59.00 re s\n1.00 1.00 98.00 58.00 re W n\n"
                   "q\nBT\n/Helv 10 Tf .1 .1 .1 rg 1 0 0 1 3.00 49.00 Tm\n(one) Tj\nET\nQ\n"
                   "q\n0 g f\n1.00 36.00 98.00 11.00 re f\n"
                   "BT\n/Helv 10 Tf .1 .1 .1 rg 1 0 0 1 3.00 38.00 Tm\n1 g\n(two) Tj\nET\nQ\n"
                   "q\nBT\n/Helv 10 Tf .1 .1 .1 rg 1 0 0 1 3.00 27.00 Tm\n(three) Tj\nET\nQ\n",
    };
    for (int i = 0; i < 7; ++i) {
        GString* text = annots.getAnnot(i)->getAppearanceText();
        ASSERT_NE(text, nullptr) << i;
        EXPECT_EQ(std::string(text->getCString(), text->getLength()), expected[i]) << i;
        EXPECT_TRUE(annots.getAnnot(i)->getAppearance()->isStream()) << i;
    }
    EXPECT_EQ(errors.count("Unknown font in field's DA string"), 2u);
}

} // namespace
