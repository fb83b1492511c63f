// Floating objects of a finished page: a drop capital the layout boxed is anchored to the
// paragraph it starts, so the document writes it once; a box lying below every section is
// placed against the page from the first paragraph.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "pdf/document/config/GlobalParams.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/ReadFile.h"

namespace {

class QVDocxPageFloats : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("VELLUMCORE_RESOURCE_ROOT");
        const std::string base = root != nullptr && *root != '\0' ? root : VC_RESOURCE_ROOT_DIR;
        GlobalParams::XPDFSetupGlobalParams(
            (base + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile").c_str());
    }

    // How many write lines of the page's paragraphs hold object.
    static int timesWritten(QVDocxPage* page, QVObject* object)
    {
        int found = 0;
        for (int64_t s = 0; s < page->pageSectionArray->count(); ++s) {
            QVArray* list =
                page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(s)->writeObjectArray;
            for (int64_t o = 0; list != nullptr && o < list->count(); ++o) {
                auto* paragraph = list->objectAtIndexAs<QVDocxParagraph>(o);
                for (int64_t l = 0;
                     paragraph != nullptr && l < paragraph->writeRunGroupArray->count(); ++l) {
                    QVArray* line = paragraph->writeRunGroupArray->objectAtIndexAs<QVArray>(l);
                    found += line->indexOfObject(object, false) >= 0 ? 1 : 0;
                }
            }
        }
        return found;
    }

    QVAutoReleasePoolScope pool;
    std::atomic<bool> cancel{false};
};

TEST_F(QVDocxPageFloats, BoxedDropCapitalIsAnchoredToItsParagraphOnce)
{
    ScanDocument pdf(
        testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/docx-columns/drop-cap.pdf"));
    QVDocxPDFPageParser parser(nullptr, &cancel);
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    QVDocxPage* page = parser.docxPage();
    ASSERT_EQ(page->allRunTextBoxArray->count(), 1);
    auto* box = page->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(0);
    ASSERT_NE(box->anchorParagraph, nullptr);
    EXPECT_EQ(timesWritten(page, box), 1);
    // The capital stands beside the first lines of the paragraph it opens.
    const QVRect capital = box->displayRect();
    EXPECT_LT(box->anchorParagraph->contentFrame.origin.y, capital.origin.y + capital.size.height);
}

TEST_F(QVDocxPageFloats, BoxBelowEverySectionIsPlacedAgainstThePage)
{
    ScanDocument pdf(
        testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/docx-columns/drop-cap.pdf"));
    QVDocxPDFPageParser parser(nullptr, &cancel);
    // The box is added once the layout has made the sections, before anchoring.
    QVDocxRunTextBox* low = nullptr;
    parser.stageObserver = [&](const char* stage) {
        if (std::string(stage) != "insertAllFloatRunPicts") {
            return;
        }
        QVDocxPage* page = parser.docxPage();
        low = new QVDocxRunTextBox();
        auto* info = new QVDocxTextBoxInfo();
        info->displayX = 100;
        info->displayY = page->sectProperty.pageHeight + 50;
        info->displayWidth = 50;
        info->displayHeight = 20;
        low->setPictInfo(info);
        info->release();
        page->allRunTextBoxArray->addObject(low);
        low->release();
    };
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->anchorParagraph, nullptr);
    EXPECT_EQ(timesWritten(parser.docxPage(), low), 1);
}

} // namespace
