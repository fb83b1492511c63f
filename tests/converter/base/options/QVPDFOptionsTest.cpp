/*
 * Checks that a PDF option record starts with known defaults, that copying it yields an
 * independent deep copy, and that its DPI setter clamps. One helper holds the list of defaults, so
 * a fresh record and one built from a null source are held to the same values. The copy tests then
 * change, delete or null parts of the source and judge the result by the copy alone. The remaining
 * tests run the DPI limits from a value table and spot-check single entries of the exported
 * tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "converter/base/options/QVPDFOptions.h"
#include "foundation/text/QVCharString.h"

namespace {

// Each sub-record is asserted non-null before its fields are read, because a fatal assertion
// returns at once and so keeps a null pointer from being dereferenced. It returns from this helper
// only: the calling test goes on with its next statement.
void expectDefaults(const QVPDFOptions& o)
{
    EXPECT_EQ(o.reserved, 0);
    EXPECT_EQ(o.annotationsEnabled, 1);
    EXPECT_EQ(o.imageDPI, 300);
    EXPECT_FLOAT_EQ(o.imageQuality, 0.92f);
    EXPECT_EQ(o.threadCount, 2);
    EXPECT_FALSE(o.formatMark);
    EXPECT_FALSE(o.ocrEnabled);
    ASSERT_NE(o.wordOptions, nullptr);
    EXPECT_TRUE(o.wordOptions->isTrimmingBlankSpaceCharacters);
    EXPECT_EQ(o.wordOptions->outlineMode, 1);
    EXPECT_EQ(o.wordOptions->htmlNavigationBar, 1);
    EXPECT_EQ(o.wordOptions->htmlPackage, 0);
    ASSERT_NE(o.powerPointOptions, nullptr);
    ASSERT_NE(o.excelOptions, nullptr);
    EXPECT_TRUE(o.excelOptions->allInOneSheetAddToRow);
    EXPECT_TRUE(o.excelOptions->validNumbers);
    EXPECT_EQ(o.excelOptions->zipCSV, 0);
    ASSERT_NE(o.imageOptions, nullptr);
    EXPECT_EQ(o.imageOptions->dpi, 300);
    EXPECT_FLOAT_EQ(o.imageOptions->quality, 1.0f);
    EXPECT_STREQ(o.imageOptions->namePrefix, "IMG");
    ASSERT_NE(o.elementOptions, nullptr);
    EXPECT_STREQ(o.elementOptions->namePrefix, "IMG");
    ASSERT_NE(o.ocrOptions, nullptr);
    EXPECT_EQ(o.ocrOptions->dpi, 300);
    EXPECT_EQ(o.ocrOptions->engineMode, 1);
    EXPECT_STREQ(o.ocrOptions->language, "eng");
    EXPECT_FLOAT_EQ(o.ocrOptions->minConfidence, 50.0f);
}

TEST(QVPDFOptionsTest, DefaultsAndCopyOfNullAreEqualWithTheirOwnSubRecords)
{
    QVPDFOptions defaults;
    expectDefaults(defaults);
    QVPDFOptions fromNull(nullptr);
    expectDefaults(fromNull);
    // Both records are alive here, so differing addresses prove that the one built from null has
    // sub-records of its own.
    EXPECT_NE(fromNull.wordOptions, defaults.wordOptions);
    EXPECT_NE(fromNull.ocrOptions, defaults.ocrOptions);
}

TEST(QVPDFOptionsTest, CopyIsIndependentOfItsSource)
{
    // On the heap so that it can be deleted while the copy lives on. Values such as 7 threads
    // against the default 2 reveal a field the copy left at its default.
    auto* source = new QVPDFOptions();
    source->threadCount = 7;
    source->imageDPI = 150;
    source->formatMark = true;
    source->ocrEnabled = true;
    source->wordOptions->htmlPackage = 1;
    source->excelOptions->zipCSV = 1;
    source->imageOptions->formatIndex = 4;
    strcpy(source->imageOptions->namePrefix, "PAGE");
    source->elementOptions->zipOutput = 1;
    strcpy(source->ocrOptions->language, "deu+eng");
    QVPDFOptions copy(source);
    EXPECT_NE(copy.wordOptions, source->wordOptions);
    // Changed after the copy was taken: the copy must still show 1 and "PAGE" below, which a
    // shared sub-record would not.
    source->excelOptions->zipCSV = 0;
    strcpy(source->imageOptions->namePrefix, "CHANGED");
    delete source;
    EXPECT_EQ(copy.threadCount, 7);
    EXPECT_EQ(copy.imageDPI, 150);
    EXPECT_TRUE(copy.formatMark);
    EXPECT_TRUE(copy.ocrEnabled);
    EXPECT_EQ(copy.wordOptions->htmlPackage, 1);
    EXPECT_EQ(copy.excelOptions->zipCSV, 1);
    EXPECT_EQ(copy.imageOptions->formatIndex, 4);
    EXPECT_STREQ(copy.imageOptions->namePrefix, "PAGE");
    EXPECT_EQ(copy.elementOptions->zipOutput, 1);
    EXPECT_STREQ(copy.ocrOptions->language, "deu+eng");
}

TEST(QVPDFOptionsTest, NullSubRecordsInTheSourceGiveDefaults)
{
    QVPDFOptions source;
    delete source.excelOptions;
    // Nulled after the delete so that the copy constructor meets a null pointer and not a dangling
    // one.
    source.excelOptions = nullptr;
    delete source.ocrOptions;
    source.ocrOptions = nullptr;
    QVPDFOptions copy(&source);
    ASSERT_NE(copy.excelOptions, nullptr);
    EXPECT_TRUE(copy.excelOptions->validNumbers);
    ASSERT_NE(copy.ocrOptions, nullptr);
    EXPECT_STREQ(copy.ocrOptions->language, "eng");
}

TEST(QVPDFOptionsTest, OverlongCharacterFieldsAreCutAndTerminated)
{
    QVPDFOptions source;
    // Filled to the brim without a terminator: the copy must neither read past nor keep it.
    memset(source.imageOptions->namePrefix, 'p', sizeof source.imageOptions->namePrefix);
    memset(source.ocrOptions->language, 'l', sizeof source.ocrOptions->language);
    QVPDFOptions copy(&source);
    // One byte stays reserved for the terminator, so at most 255 characters of the prefix and 127
    // of the language survive.
    EXPECT_EQ(strlen(copy.imageOptions->namePrefix), 255u);
    EXPECT_EQ(strlen(copy.ocrOptions->language), 127u);

    // The same limits when the text is cut on its way into the field: 300 characters become 255
    // and 200 become 127, and copying the sub-record by itself keeps exactly that prefix.
    std::string prefix(300, 'x');
    QVPDF2ImageOptions image;
    qv_utf8_copy(image.namePrefix, sizeof image.namePrefix, prefix.c_str());
    QVPDF2ImageOptions imageCopy(&image);
    EXPECT_EQ(std::string(imageCopy.namePrefix), prefix.substr(0, 255));
    std::string language(200, 'e');
    QVPDFOCROptions ocr;
    qv_utf8_copy(ocr.language, sizeof ocr.language, language.c_str());
    QVPDFOCROptions ocrCopy(&ocr);
    EXPECT_EQ(std::string(ocrCopy.language), language.substr(0, 127));
}

struct DpiCase {
    int given;
    int stored;
};

class SetImageDpiTest : public ::testing::TestWithParam<DpiCase> { };

// Values inside the range are stored unchanged and the others move to the nearer limit: 71 and -5
// become 72, 601 becomes 600.
TEST_P(SetImageDpiTest, ClampsTo72Through600)
{
    QVPDFOptions o;
    o.setImageDPI(GetParam().given);
    EXPECT_EQ(o.imageDPI, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Values, SetImageDpiTest,
                         ::testing::Values(DpiCase{0, 72}, DpiCase{71, 72}, DpiCase{72, 72},
                                           DpiCase{300, 300}, DpiCase{600, 600}, DpiCase{601, 600},
                                           DpiCase{-5, 72}),
                         [](const ::testing::TestParamInfo<DpiCase>& info) {
                             // Test names may not contain a minus sign, so -5 drops its first
                             // character and becomes "minus5", while 72 becomes "dpi72".
                             std::string n = std::to_string(info.param.given);
                             return info.param.given < 0 ? "minus" + n.substr(1) : "dpi" + n;
                         });

// The entries are read by fixed index, so inserting or reordering values ahead of them fails here.
TEST(QVPDFOptionsTablesTest, ExportedTablesHoldTheListedValues)
{
    EXPECT_EQ(QVPDFOptions_Thread_Max[9], 10);
    EXPECT_EQ(QVPDF2ImageOptions_Image_DPIs[10], 1200);
    EXPECT_STREQ(QVPDF2ImageOptions_Format_Names[6], "JP2");
    EXPECT_STREQ(QVPDF2ImageOptions_Format_Titles[6], "JPEG2000 Image File(.jp2)");
    EXPECT_STREQ(QVPDF2WordOptions_htmlMergeResource_Titles[3], "Merge CSS, JS, and All Images");
    EXPECT_FLOAT_EQ(QVPDFOptions_Element_Image_JPEG_Qualities[2], 0.83f);
}

} // namespace
