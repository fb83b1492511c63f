// The presentation document: the package lists exactly the slides written, in request order;
// a slide is written once and only inside the request; media get one id per file name and ids
// never repeat; the slide size follows the largest page within ECMA-376's bounds; a missing
// resource or a zip that fails ends the run with a message and leaves no output and no work
// folder; a long output name still gets its work folder.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "pptx/package/QVPPTXDocument.h"
#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/slides/QVPPTXPage.h"
#include "tests/pptx/package/PptxPackageSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ZipEntries.h"

namespace {

using pptxtest::exists;
using pptxtest::namesIn;
using pptxtest::newDocument;
using pptxtest::writeSlide;
using testsupport::zipNames;
using testsupport::zipPart;

// The match is byte for byte, so an expected piece also fixes the order of attributes and the
// spacing of the XML it is looked up in.
bool contains(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

// The search resumes one byte after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t countOf(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++n;
    }
    return n;
}

// Each test gets a fresh pool and folder. Members are destroyed in reverse order, so the folder
// goes first and the pool last; keep the pool declared first so that it outlives the rest.
class QVPPTXDocumentTest : public ::testing::Test {
protected:
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder tmp{"vc-pptx-document"};
};

TEST_F(QVPPTXDocumentTest, ThePackageListsExactlyTheSlidesWritten)
{
    const std::string out = tmp / "deck.pptx";
    QVPPTXDocument* document = newDocument(out, 4);
    ASSERT_TRUE(document->writeDocumentBegin());
    // Workers finish in any order; slide 2 failed and slide 4 was never parsed.
    EXPECT_TRUE(writeSlide(document, 3));
    EXPECT_TRUE(writeSlide(document, 1));
    // Both counts follow the slides written, not the 4 requested.
    EXPECT_EQ(document->getWritePagesCount(), 2);
    EXPECT_EQ(document->getMergePagesCount(), 2);
    ASSERT_TRUE(document->finishDocument(nullptr)) << document->endFailureMessage();
    document->dispose();

    // The archive is read after dispose(), so what is checked is the finished file and nothing the
    // document still holds.
    const std::vector<std::string> names = zipNames(out);
    const std::set<std::string> entries(names.begin(), names.end());
    EXPECT_TRUE(entries.count("ppt/slides/slide1.xml"));
    EXPECT_TRUE(entries.count("ppt/slides/slide3.xml"));
    EXPECT_TRUE(entries.count("ppt/slides/_rels/slide3.xml.rels"));
    EXPECT_FALSE(entries.count("ppt/slides/slide2.xml"));
    EXPECT_FALSE(entries.count("ppt/slides/slide4.xml"));

    const std::string types = zipPart(out, "[Content_Types].xml");
    EXPECT_TRUE(contains(types, "PartName=\"/ppt/slides/slide1.xml\""));
    EXPECT_TRUE(contains(types, "PartName=\"/ppt/slides/slide3.xml\""));
    EXPECT_FALSE(contains(types, "slide2.xml"));
    EXPECT_FALSE(contains(types, "slide4.xml"));

    const std::string rels = zipPart(out, "ppt/_rels/presentation.xml.rels");
    // Relationship ids follow a slide's place among those written, not its number: slide 1 takes
    // rId6 and slide 3 takes rId7, with no gap for slide 2.
    EXPECT_TRUE(contains(rels, "Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/"
                               "officeDocument/2006/relationships/slide\" "
                               "Target=\"slides/slide1.xml\""));
    EXPECT_TRUE(contains(rels, "Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/"
                               "officeDocument/2006/relationships/slide\" "
                               "Target=\"slides/slide3.xml\""));
    // The closing quote belongs to the piece: without it the slideMaster relationship type would
    // be counted as well.
    EXPECT_EQ(countOf(rels, "relationships/slide\""), 2u);

    const std::string presentation = zipPart(out, "ppt/presentation.xml");
    // Slide ids start at 256, the least value the standard allows, and also run without gaps. Each
    // r:id has to name the relationship checked above, or the slide list would point at the wrong
    // part.
    EXPECT_TRUE(contains(presentation, "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId6\"/>"
                                       "<p:sldId id=\"257\" r:id=\"rId7\"/></p:sldIdLst>"));
    const std::string app = zipPart(out, "docProps/app.xml");
    EXPECT_TRUE(contains(app, "<Slides>2</Slides>"));
    // The titles, unlike the ids, keep the page's own number: the second slide is still called
    // Slide 3.
    EXPECT_TRUE(contains(app, "<vt:lpstr>Slide 1</vt:lpstr><vt:lpstr>Slide 3</vt:lpstr>"));
    // The work folder stands beside the output and is named after it with a leading dot.
    EXPECT_FALSE(exists(tmp / ".deck.pptx")) << "the work folder is removed";
}

TEST_F(QVPPTXDocumentTest, NoSlideWrittenListsNone)
{
    const std::string out = tmp / "empty.pptx";
    QVPPTXDocument* document = newDocument(out, 0);
    ASSERT_TRUE(document->writeDocumentBegin());
    EXPECT_FALSE(writeSlide(document, 1)) << "no slide has a place in an empty request";
    ASSERT_TRUE(document->finishDocument(nullptr)) << document->endFailureMessage();
    document->dispose();
    // The list element is left out altogether, not written empty.
    EXPECT_FALSE(contains(zipPart(out, "ppt/presentation.xml"), "sldIdLst"));
    EXPECT_FALSE(contains(zipPart(out, "[Content_Types].xml"), "/ppt/slides/"));
    // The slash after the word matters: the targets in slideMasters/ and slideLayouts/ do not
    // contain "slides/", so only a real slide would match.
    EXPECT_FALSE(contains(zipPart(out, "ppt/_rels/presentation.xml.rels"), "slides/"));
    EXPECT_TRUE(contains(zipPart(out, "docProps/app.xml"), "<Slides>0</Slides>"));
}

TEST_F(QVPPTXDocumentTest, ASlideIsWrittenOnceAndOnlyInsideTheRequest)
{
    QVPPTXDocument* document = newDocument(tmp / "once.pptx", 2);
    ASSERT_TRUE(document->writeDocumentBegin());
    // With two slides requested the valid numbers are 1 and 2, so 0 and 3 test both edges and -7 a
    // negative number.
    EXPECT_FALSE(writeSlide(document, 0));
    EXPECT_FALSE(writeSlide(document, 3));
    EXPECT_FALSE(writeSlide(document, -7));
    EXPECT_TRUE(writeSlide(document, 2));
    EXPECT_FALSE(writeSlide(document, 2)) << "a second slide 2";
    EXPECT_FALSE(document->writeParsedPage(nullptr));
    // The refused calls leave no trace in the list: neither the numbers out of range nor a second
    // 2.
    EXPECT_EQ(document->writtenSlides(), std::vector<int>{2});
    EXPECT_EQ(document->getWritePagesCount(), 1);
    // No part of a refused slide is left to be zipped.
    EXPECT_EQ(namesIn(std::string(QVString::CharsOf(document->workFolder())) + "/ppt/slides"),
              (std::vector<std::string>{"_rels", "slide2.xml"}));
    // finishDocument is not called in this test, so the work folder is removed by hand, after its
    // contents have been listed.
    document->removeWorkFolder();
    document->dispose();
}

// Width and height are maximised separately, at 12700 EMU a point. Portrait and landscape A4
// therefore give a square of 842 points, 842 × 12700 = 10693400, which neither page has. The type
// attribute stays screen4x3 whatever the size.
TEST_F(QVPPTXDocumentTest, TheSlideSizeIsTheLargestPageWithinTheStandardsBounds)
{
    struct Case {
        const char* name;
        std::vector<QVSize> pages;
        const char* expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"portrait and landscape A4",
         {{595, 842}, {842, 595}},
         "<p:sldSz cx=\"10693400\" cy=\"10693400\" type=\"screen4x3\"/>"},
        {"no page reported a size",
         {},
         "<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/>"},
        {"a NaN side leaves the other page's",
         {{nan, 100}, {612, nan}},
         "<p:sldSz cx=\"7772400\" cy=\"1270000\" type=\"screen4x3\"/>"},
        // 7 × 140 points would be 88900 EMU wide: ECMA-376 wants at least one inch.
        {"a page under an inch",
         {{7, 140}},
         "<p:sldSz cx=\"914400\" cy=\"1778000\" type=\"screen4x3\"/>"},
        {"a page over 56 inches",
         {{5000, 100}},
         "<p:sldSz cx=\"51206400\" cy=\"1270000\" type=\"screen4x3\"/>"},
    };
    for (const Case& c : cases) {
        // The file name uses the case's index, found from its address; this works only while the
        // loop variable is a reference into the vector.
        const std::string out =
            tmp / (std::string("size-") + std::to_string(&c - cases.data()) + ".pptx");
        QVPPTXDocument* document = newDocument(out, 1);
        ASSERT_TRUE(document->writeDocumentBegin());
        // No slide is written here: the size comes from the reported pages alone, and they must be
        // reported before finishDocument for the presentation part to show them.
        for (QVSize page : c.pages) {
            document->updateDocumentPageSize(page);
        }
        ASSERT_TRUE(document->finishDocument(nullptr)) << c.name;
        document->dispose();
        EXPECT_TRUE(contains(zipPart(out, "ppt/presentation.xml"), c.expected)) << c.name;
    }
    // The second argument is the fallback for a side that is zero or NaN. It comes back as it is,
    // without the one-inch minimum: 42 stays 42. A usable side is converted: 1583 × 12700 =
    // 20104100.
    EXPECT_EQ(QVPPTXPackageParts::SlideSideEmu(0, 42), 42);
    EXPECT_EQ(QVPPTXPackageParts::SlideSideEmu(nan, 42), 42);
    EXPECT_EQ(QVPPTXPackageParts::SlideSideEmu(1583, 42), 20104100);
}

TEST_F(QVPPTXDocumentTest, MediaGetOneIdPerFileAndIdsNeverRepeat)
{
    const std::string out = tmp / "media.pptx";
    QVPPTXDocument* document = newDocument(out, 1);
    ASSERT_TRUE(document->writeDocumentBegin());
    // The pictures are put in tempMedia inside the work folder; the checks at the end expect them
    // under ppt/media and not under this name.
    const std::string media = std::string(QVString::CharsOf(document->workFolder())) + "/tempMedia";
    ASSERT_EQ(mkdir(media.c_str(), 0700), 0);
    auto* slide = new QVPPTXPage(1);
    std::set<std::string> ids;
    std::string firstId;
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i) {
        const std::string file = media + "/IMG_" + std::to_string(i) + ".png";
        FILE* f = fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("png", f);
        fclose(f);
        QVString* path = pptxtest::stringOf(file);
        QVString* id = document->collectImageWithPath(path, slide);
        ASSERT_NE(id, nullptr);
        // The text is copied into the set before the id is released below. A repeated id would
        // leave the set smaller than the number of files.
        ids.insert(QVString::CharsOf(id));
        if (i == 0) {
            firstId = QVString::CharsOf(id);
            // The same file again (one slide drawing it twice): the same id, no new entry.
            QVString* again = document->collectImageWithPath(path, slide);
            EXPECT_EQ(std::string(QVString::CharsOf(again)), firstId);
            again->release();
        }
        id->release();
        path->release();
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kFiles));
    // A picture with the layout's relationship id would make two relationships of one slide share
    // an id.
    EXPECT_FALSE(ids.count(QVPPTXPage::kLayoutRelationshipId));
    // The count is 300 and not 301: collecting the first file twice added no second relationship.
    EXPECT_EQ(slide->imageRelationships().size(), static_cast<size_t>(kFiles));
    EXPECT_EQ(document->collectImageWithPath(nullptr, slide), nullptr);
    // A name that is no safe part name is made one.
    const std::string odd = media + "/a b&c.png";
    FILE* f = fopen(odd.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    QVString* oddPath = pptxtest::stringOf(odd);
    QVString* oddId = document->collectImageWithPath(oddPath, slide);
    oddPath->release();
    // The blank and the ampersand each become an underscore, in the relationship target and in the
    // name of the zipped part alike.
    EXPECT_EQ(slide->imageRelationships().back().target, "../media/a_b_c.png");
    oddId->release();

    EXPECT_TRUE(document->writeParsedPage(slide));
    slide->release();
    ASSERT_TRUE(document->finishDocument(nullptr)) << document->endFailureMessage();
    document->dispose();
    EXPECT_EQ(zipPart(out, "ppt/media/IMG_7.png"), "png");
    // This file was created without content, so an empty string means the part is there; an absent
    // part reads as "<missing>".
    EXPECT_EQ(zipPart(out, "ppt/media/a_b_c.png"), "");
    EXPECT_EQ(zipPart(out, "tempMedia/IMG_7.png"), "<missing>");
    const std::string rels = zipPart(out, "ppt/slides/_rels/slide1.xml.rels");
    EXPECT_TRUE(contains(rels, "Id=\"" + firstId +
                                   "\" Type=\"http://schemas.openxmlformats.org/"
                                   "officeDocument/2006/relationships/image\" "
                                   "Target=\"../media/IMG_0.png\""))
        << rels;
    // The two extra entries are the oddly named picture and the slide layout. The blank after the
    // tag name keeps the enclosing Relationships element out of the count.
    EXPECT_EQ(countOf(rels, "<Relationship "), static_cast<size_t>(kFiles) + 2);
}

TEST_F(QVPPTXDocumentTest, AFailedPackageLeavesNoOutputAndNoWorkFolder)
{
    struct Case {
        const char* name;
        bool emptyResources;
        bool destinationIsFolder;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a resource is missing", true, false, "The resource slideLayout1.xml is missing"},
        {"the zip cannot take the destination's place", false, true,
         "The presentation could not be written to"},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder folder("vc-pptx-fail");
        testsupport::TempFolder emptyRoot("vc-pptx-root");
        // Only the first case swaps in an empty resource root; the other passes the present value
        // through, so that its failure comes from the destination alone.
        testsupport::ScopedEnvironment root(
            "VELLUMCORE_RESOURCE_ROOT",
            c.emptyResources ? emptyRoot.path().c_str() : std::getenv("VELLUMCORE_RESOURCE_ROOT"));
        const std::string out = folder / "deck.pptx";
        if (c.destinationIsFolder) {
            // A folder already standing at the output path keeps the archive from being put there.
            ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        }
        QVPPTXDocument* document = newDocument(out, 1);
        // Neither fault shows while the document is begun or the slide written; both surface in
        // finishDocument.
        ASSERT_TRUE(document->writeDocumentBegin()) << c.name;
        EXPECT_TRUE(writeSlide(document, 1));
        EXPECT_FALSE(document->finishDocument(nullptr)) << c.name;
        const char* message = document->endFailureMessage();
        ASSERT_NE(message, nullptr) << c.name;
        EXPECT_TRUE(contains(message, c.message)) << c.name << ": " << message;
        document->dispose();
        // Only what was there before: no archive, no work folder.
        const std::vector<std::string> left = namesIn(folder.path());
        // In the second case the one entry left is the folder made above, which must still be
        // empty.
        EXPECT_EQ(left.size(), c.destinationIsFolder ? 1u : 0u) << c.name;
        EXPECT_TRUE(c.destinationIsFolder ? namesIn(out).empty() : !exists(out)) << c.name;
    }
}

TEST_F(QVPPTXDocumentTest, ALongOutputNameStillGetsItsWorkFolder)
{
    // 70 three-byte characters: 215 bytes with the extension. The work folder keeps 128 bytes
    // of it, cut before the character that byte 128 falls in.
    std::string name;
    for (int i = 0; i < 70; ++i) {
        name += "\xE5\xAE\x8B";
    }
    const std::string out = tmp / (name + ".pptx");
    QVPPTXDocument* document = newDocument(out, 1);
    ASSERT_TRUE(document->writeDocumentBegin()) << document->endFailureMessage();
    // The path is copied because it is used again after dispose(), to check that the folder is
    // gone.
    const std::string folder = QVString::CharsOf(document->workFolder());
    // The folder's own name is what follows the last slash.
    const std::string folderName = folder.substr(folder.rfind('/') + 1);
    // "." and 42 whole characters (126 bytes): the cut never splits one.
    EXPECT_EQ(folderName, "." + name.substr(0, 126));
    EXPECT_TRUE(writeSlide(document, 1));
    ASSERT_TRUE(document->finishDocument(nullptr)) << document->endFailureMessage();
    document->dispose();
    EXPECT_NE(zipPart(out, "ppt/slides/slide1.xml"), "<missing>");
    EXPECT_FALSE(exists(folder));
}

} // namespace
