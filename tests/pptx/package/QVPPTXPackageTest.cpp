// Golden parts of a presentation package: every generated part of a two-slide package (of a
// three-page request whose second page failed, a picture on the last slide) equals its golden
// copy in tests/fixtures/pptx-package/ byte for byte once the dates and the drawn media id are
// normalised, in the "C" and a decimal-comma locale; the resource parts are the bundle's.
//
// After a deliberate change of a part, VC_PPTX_GOLDEN_DIR=<folder> writes the new parts there
// for review before they replace the golden copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/shapes/QVPPTXImageInfo.h"
#include "pptx/shapes/QVPPTXPicture.h"
#include "pptx/shapes/QVPPTXTextBoxInfo.h"
#include "pptx/shapes/QVPPTXTextbox.h"
#include "pptx/text/QVPPTXParagraph.h"
#include "tests/pptx/PptxTestSupport.h"
#include "tests/pptx/package/PptxPackageSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ZipEntries.h"

namespace {

using testsupport::zipPart;

// The generated parts, each with the golden file's name (slashes made dashes).
const char* const kGeneratedParts[] = {
    "[Content_Types].xml",
    "_rels/.rels",
    "docProps/app.xml",
    "docProps/core.xml",
    "ppt/presentation.xml",
    "ppt/_rels/presentation.xml.rels",
    "ppt/presProps.xml",
    "ppt/viewProps.xml",
    "ppt/tableStyles.xml",
    "ppt/slideMasters/_rels/slideMaster1.xml.rels",
    "ppt/slideLayouts/_rels/slideLayout7.xml.rels",
    "ppt/slides/slide1.xml",
    "ppt/slides/_rels/slide1.xml.rels",
    "ppt/slides/slide3.xml",
    "ppt/slides/_rels/slide3.xml.rels",
};

std::string goldenName(const std::string& part)
{
    std::string name = part;
    for (char& c : name) {
        if (c == '/') {
            c = '-';
        }
    }
    return name;
}

// Dates and the drawn media id differ from run to run.
std::string normalised(const std::string& xml)
{
    static const std::regex date("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ");
    static const std::regex mediaId("rId_[A-Za-z0-9]{4}\"");
    return std::regex_replace(std::regex_replace(xml, date, "DATE"), mediaId, "rId_MEDIA\"");
}

// The three-page request: slide 3 written first, slide 2 failed; A4 portrait and landscape.
std::string writePackage(const std::string& folder)
{
    const std::string out = folder + "/Quarterly report.pptx";
    QVPPTXDocument* document = pptxtest::newDocument(out, 3);
    EXPECT_TRUE(document->writeDocumentBegin());
    const std::string media = std::string(QVString::CharsOf(document->workFolder())) + "/tempMedia";
    mkdir(media.c_str(), 0700);
    const std::string picture = media + "/IMG_page3_Kq7.png";
    FILE* f = fopen(picture.c_str(), "wb");
    fputs("picture", f);
    fclose(f);

    EXPECT_TRUE(pptxtest::writeSlide(document, 3, [&](QVPPTXPage* slide) {
        auto* box = new QVPPTXTextbox(slide->shapeCount());
        auto* info = new QVPPTXTextBoxInfo();
        info->origin = {72.5f, 100};
        info->size = {210.25f, 28};
        box->setBoxInfo(info);
        info->release();
        auto* paragraph = new QVPPTXParagraph();
        paragraph->pProperty.lnSpc = 14;
        QVPPTXRunText* run = pptxtest::makeRun("Größe & Maß", [](QVPPTX_RunPr& p) {
            p.sz = 10.5f;
            p.b = true;
        });
        paragraph->addRun(run);
        run->release();
        box->addParagraph(paragraph);
        paragraph->release();
        slide->addShape(box);
        box->release();

        QVString* path = pptxtest::stringOf(picture);
        QVString* id = document->collectImageWithPath(path, slide);
        path->release();
        auto* shape = new QVPPTXPicture(slide->shapeCount());
        shape->setRelationId(id);
        id->release();
        auto* placement = new QVPPTXImageInfo({200, 0, 0, -100, 300, 400}, 0.75f);
        shape->setImageInfo(placement);
        placement->release();
        slide->addShape(shape);
        shape->release();
    }));
    EXPECT_TRUE(pptxtest::writeSlide(document, 1));
    document->updateDocumentPageSize({595.25f, 842});
    document->updateDocumentPageSize({842, 595.25f});
    EXPECT_TRUE(document->finishDocument(nullptr)) << document->endFailureMessage();
    document->dispose();
    return out;
}

TEST(QVPPTXPackageTest, GeneratedPartsEqualTheirGoldenCopiesInEveryLocale)
{
    QVAutoReleasePoolScope pool;
    const char* dump = std::getenv("VC_PPTX_GOLDEN_DIR");
    for (const char* locale : pptxtest::kLocales) {
        pptxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        testsupport::TempFolder tmp("vc-pptx-golden");
        const std::string out = writePackage(tmp.path());
        for (const char* part : kGeneratedParts) {
            const std::string actual = normalised(zipPart(out, part));
            const std::string golden =
                std::string(VC_FIXTURES_DIR) + "/pptx-package/" + goldenName(part);
            if (dump != nullptr) {
                FILE* f = fopen((std::string(dump) + "/" + goldenName(part)).c_str(), "wb");
                ASSERT_NE(f, nullptr);
                fwrite(actual.data(), 1, actual.size(), f);
                fclose(f);
            }
            EXPECT_EQ(actual, testsupport::readFile(golden)) << part << " in " << locale;
        }
        // The resource parts are the bundle's own files, unchanged.
        for (const char* resource :
             {"theme1.xml", "slideMaster1.xml", "slideLayout11.xml", "thumbnail.jpeg"}) {
            const std::string name = resource;
            const std::string part =
                name == "theme1.xml"         ? "ppt/theme/theme1.xml"
                : name == "slideMaster1.xml" ? "ppt/slideMasters/slideMaster1.xml"
                : name == "thumbnail.jpeg"   ? "docProps/thumbnail.jpeg"
                                             : "ppt/slideLayouts/slideLayout11.xml";
            EXPECT_EQ(zipPart(out, part.c_str()),
                      testsupport::readFile(QVPPTXPackageParts::PathForResource(resource)))
                << part;
        }
        EXPECT_EQ(zipPart(out, "ppt/media/IMG_page3_Kq7.png"), "picture");
    }
}

} // namespace
