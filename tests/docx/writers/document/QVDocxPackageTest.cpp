// The parts of a DOCX package, byte for byte, as the document writes them: declarations, byte
// order marks, attribute and entry order, the default relationship ids, settings and font
// table, and the document properties (dates normalised). The bytes do not change with the
// process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/docx/writers/document/DocxPackageReader.h"

using namespace docxtest;

namespace {

// The first three bytes are the UTF-8 byte order mark. A hex escape runs on for as long as hex
// digits follow, and here the "<" ends the last one; text starting with a letter from a to f or a
// digit would be swallowed into it. The space before "?>" is compared too.
const std::string kHead =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
const std::string kWord = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Serves two purposes: whole, it is the namespace bound to the r prefix, and with a suffix such as
// "/styles" or "/officeDocument" it becomes a relationship type. It therefore has no trailing
// slash.
const std::string kOffice = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a dot, so a suffix such as "styles+xml" completes the content type. The theme,
// relationship and property parts have content types outside this family and are spelled out in
// full.
const std::string kWordMl = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// One part name inside the archive and the exact text it must hold once withoutDates has been
// applied to what was read.
struct PartCase {
    // Points at a string literal, so it stays valid however the case is copied; it also labels a
    // failed comparison.
    const char* part;
    // Holds its own string because the text is joined at run time from the shared prefixes above.
    std::string bytes;
};

// Covers eight parts. The styles, theme and web settings parts are checked by name only, in the
// entry list of the first test. The texts fit a package made by packageEmpty with empty metadata
// and an output called report.final.docx; another file name changes the title in
// docProps/core.xml.
std::vector<PartCase> expectedParts()
{
    // The order here is only the order of comparison, since each part is looked up by name. Inside
    // a part, order counts: in [Content_Types].xml the image defaults come after the overrides,
    // and the ids are rId1 to rId3 in the package relationships but rId_1 to rId_5 in the
    // document's.
    return {
        {"_rels/.rels",
         kHead +
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\"><Relationship Id=\"rId1\" Type=\"" +
             kOffice +
             "/extended-properties\" Target=\"docProps/app.xml\"/><Relationship "
             "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"" +
             kOffice + "/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"docProps/app.xml",
         kHead + "<Properties xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "docPropsVTypes\" xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "extended-properties\"><Template>Normal.dotm</Template><TotalTime>0</TotalTime>"
                 "<Application>Microsoft Office Word</Application><DocSecurity>0</DocSecurity>"
                 "<ScaleCrop>false</ScaleCrop><Manager>Microsoft</Manager><Company>, Powered by "
                 "Quenbrook PDF SDK</Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false"
                 "</SharedDoc><HyperlinksChanged>false</HyperlinksChanged></Properties>"},
        {"docProps/core.xml",
         kHead + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                 "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                 "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/"
                 "dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                 "<dc:title>report.final</dc:title><cp:revision>3</cp:revision><dcterms:created "
                 "xsi:type=\"dcterms:W3CDTF\">DATE</dcterms:created><dcterms:modified "
                 "xsi:type=\"dcterms:W3CDTF\">DATE</dcterms:modified></cp:coreProperties>"},
        {"[Content_Types].xml",
         kHead +
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-"
             "package.relationships+xml\"/><Default Extension=\"xml\" ContentType=\""
             "application/xml\"/><Override PartName=\"/docProps/app.xml\" ContentType=\""
             "application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
             "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
             "vnd.openxmlformats-package.core-properties+xml\"/><Override PartName=\"/word/"
             "document.xml\" ContentType=\"" +
             kWordMl +
             "document.main+xml\"/><Override PartName=\"/word/styles.xml\" "
             "ContentType=\"" +
             kWordMl + "styles+xml\"/><Override PartName=\"/word/settings.xml\" ContentType=\"" +
             kWordMl +
             "settings+xml\"/><Override PartName=\"/word/theme/theme1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
             "<Override PartName=\"/word/fontTable.xml\" ContentType=\"" +
             kWordMl +
             "fontTable+xml\"/><Override PartName=\"/word/webSettings.xml\" "
             "ContentType=\"" +
             kWordMl +
             "webSettings+xml\"/><Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
             "<Default Extension=\"jpg\" ContentType=\"image/jpg\"/><Default Extension="
             "\"png\" ContentType=\"image/png\"/></Types>"},
        {"word/_rels/document.xml.rels",
         kHead +
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\"><Relationship Id=\"rId_1\" Type=\"" +
             kOffice + "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId_2\" Type=\"" +
             kOffice + "/fontTable\" Target=\"fontTable.xml\"/><Relationship Id=\"rId_3\" Type=\"" +
             kOffice + "/theme\" Target=\"theme/theme1.xml\"/><Relationship Id=\"rId_4\" Type=\"" +
             kOffice + "/settings\" Target=\"settings.xml\"/><Relationship Id=\"rId_5\" Type=\"" +
             kOffice + "/webSettings\" Target=\"webSettings.xml\"/></Relationships>"},
        {"word/fontTable.xml",
         kHead + "<w:fonts xmlns:r=\"" + kOffice + "\" xmlns:w=\"" + kWord +
             "\"><w:font w:name=\"Times New Roman\"><w:altName w:val=\"Times New Roman\"/>"
             "<w:charset w:val=\"00\"/><w:family w:val=\"roman\"/><w:pitch w:val=\"variable\"/>"
             "</w:font><w:font w:name=\"Arial\"><w:altName w:val=\"Arial\"/><w:charset w:val="
             "\"00\"/><w:family w:val=\"swiss\"/><w:pitch w:val=\"variable\"/></w:font>"
             "</w:fonts>"},
        {"word/settings.xml",
         kHead + "<w:settings xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:r=\"" +
             kOffice +
             "\" xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
             "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-"
             "microsoft-com:office:word\" xmlns:w=\"" +
             kWord +
             "\" xmlns:sl=\"http://schemas.openxmlformats.org/schemaLibrary/2006/main\">"
             "<w:proofState w:spelling=\"clean\" w:grammar=\"clean\"/><w:zoom w:percent="
             "\"120\"/><w:defaultTabStop w:val=\"720\"/><w:drawingGridHorizontalSpacing "
             "w:val=\"110\"/><w:displayHorizontalDrawingGridEvery w:val=\"2\"/><w:compat>"
             "<w:ulTrailSpace/><w:useFELayout/></w:compat></w:settings>"},
        {"word/document.xml",
         kHead + "<w:document xmlns:w=\"" + kWord +
             "\" xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:r=\"" + kOffice +
             "\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:wp=\"http://"
             "schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" xmlns:w10=\"urn:"
             "schemas-microsoft-com:office:word\" xmlns:m=\"http://schemas.openxmlformats.org/"
             "officeDocument/2006/math\" xmlns:wne=\"http://schemas.microsoft.com/office/word/"
             "2006/wordml\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
             "2006\" xml:space=\"preserve\"><w:body><w:docPr><w:view w:val=\"page\"/><w:zoom "
             "w:percent=\"120\"/></w:docPr></w:body></w:document>"},
    };
}

// Packages a document of no pages at folder/name with the metadata given; true when it was
// written.
bool packageEmpty(const std::string& destination, const QVPDFDocumentMetadata& metadata = {})
{
    // Both strings are held by this function until the document has been deleted, and are then
    // released here.
    QVString* format = newString("docx");
    QVString* path = newString(destination);
    // The last argument is 0 because no page follows; the font table test passes 2 and writes two
    // pages.
    auto* document = new QVDocxDocument(format, path, 0);
    // The metadata is set before writeDocumentBegin, so it is in place before any writing step
    // runs.
    document->setMetadata(metadata);
    // The steps depend on each other: begin, end, then zip. If begin fails, && skips the other two
    // and the result is false. The comma operator runs writeDocumentEnd and drops its value, so
    // the answer is that of the zip step.
    const bool ok = document->writeDocumentBegin() &&
                    (document->writeDocumentEnd(), document->packetZipFileIfNeed(nullptr));
    // The result is already stored in ok, so this cleanup runs on success and failure alike. The
    // document goes before the strings it was built from.
    delete document;
    format->release();
    path->release();
    return ok;
}

// GoogleTest builds a new fixture object for every test, so each one works with its own TempFolder
// object.
class QVDocxPackage : public ::testing::Test {
protected:
    testsupport::TempFolder tmp{"vc-docx-package"};
};

} // namespace

TEST_F(QVDocxPackage, EveryGeneratedPartByteForByte)
{
    // The name has two dots on purpose: the expected title is "report.final", which shows that
    // only the last extension is dropped.
    const std::string output = tmp.path() + "/report.final.docx";
    ASSERT_TRUE(packageEmpty(output));
    for (const PartCase& c : expectedParts()) {
        // EXPECT rather than ASSERT, so one differing part does not hide the others, and the part
        // name tells which one failed.
        EXPECT_EQ(withoutDates(zipPart(output, c.part)), c.bytes) << c.part;
    }
    // Compares the complete list, so an extra entry fails as surely as a missing one. The names
    // stand in byte order, where "[" sorts before "_" and both before small letters.
    EXPECT_EQ(zipNames(output),
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
                                        "docProps/core.xml", "word/_rels/document.xml.rels",
                                        "word/document.xml", "word/fontTable.xml",
                                        "word/settings.xml", "word/styles.xml",
                                        "word/theme/theme1.xml", "word/webSettings.xml"}));
    // Nothing else is left beside the output.
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"report.final.docx"});
}

// Under this locale the C library prints 0.5 as "0,5" and reads numbers the same way, so any
// number formatted through it would change the bytes. The expected texts are the same ones as in
// the test above.
TEST_F(QVDocxPackage, SameBytesUnderADecimalCommaLocale)
{
    // A null locale argument only asks for the current setting and changes nothing.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string saved = old != nullptr ? old : "C";
    // A failed setlocale leaves the locale as it was, so returning here needs no restoring.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing; scripts/install-deps generates it";
    const std::string output = tmp.path() + "/report.final.docx";
    // The result is kept instead of asserted at once: a failing ASSERT returns from the test, and
    // the process would stay in the German locale for the tests that follow.
    const bool ok = packageEmpty(output);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(ok);
    for (const PartCase& c : expectedParts()) {
        EXPECT_EQ(withoutDates(zipPart(output, c.part)), c.bytes) << c.part;
    }
}

TEST_F(QVDocxPackage, MetadataGoesIntoBothPropertyParts)
{
    const std::string output = tmp.path() + "/a.docx";
    // The first two values contain characters that XML must escape, so the test covers escaping as
    // well as placement.
    ASSERT_TRUE(packageEmpty(output, {"Ann & Co", "Tool <1>", ""}));
    // The first value goes in front of the fixed suffix. With empty metadata nothing precedes it,
    // which is why the expected part above starts its company with a comma.
    EXPECT_NE(zipPart(output, "docProps/app.xml")
                  .find("<Company>Ann &amp; Co, Powered by Quenbrook PDF SDK</Company>"),
              std::string::npos);
    // Searching for the elements as one string also checks that they are adjacent and in this
    // order. With empty metadata the creator and last-modified elements are absent altogether, as
    // the expected core part shows.
    EXPECT_NE(zipPart(output, "docProps/core.xml")
                  .find("<dc:title>a</dc:title><dc:creator>Ann &amp; Co</dc:creator>"
                        "<cp:lastModifiedBy>Tool &lt;1&gt;</cp:lastModifiedBy>"),
              std::string::npos);
}

namespace {

// A page (owned by the caller) of one paragraph per font, each a run named by that family.
QVDocxPage* pageNaming(int ordinal, std::initializer_list<const char*> fonts)
{
    // The size is US Letter in points, 8.5 by 11 inches at 72 per inch. The ordinal is passed
    // twice, and the flag after it is true for page 1 alone.
    auto* page = new QVDocxPage({612, 792}, QVTransformIdentity, ordinal, ordinal, ordinal == 1,
                                false, nullptr);
    auto* section = new QVDocxPageSection();
    // Gives the section the page's own section properties, so the two agree.
    section->sectProperty = page->sectProperty;
    for (const char* font : fonts) {
        auto* paragraph = new QVDocxParagraph();
        QVDocxRunText* run = newRun("words", 72, 72, 30, 12);
        // The bound is the size of the field itself, which works because fontName is an array
        // inside the run property; with a pointer, sizeof would give the pointer's size.
        qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, font);
        addLine(paragraph, {run});
        paragraph->pProperty.lineSpacing = 14;
        paragraph->columnFrameA = {{72, 72}, {468, 600}};
        // Reads the run's frame, so it has to come before this function gives up its reference to
        // the run on the next line.
        paragraph->contentFrame = run->ctmInfo.frame;
        run->release();
        // Added first and released after, the same pattern as for the section below: the local
        // reference is dropped only once the container has the object.
        section->addWriteObject(paragraph);
        paragraph->release();
    }
    page->pageSectionArray->addObject(section);
    section->release();
    return page;
}

} // namespace

// Page 1 names two fonts and page 2 names three, one of them a repeat. Nimbus Roman No9 L must
// appear once, and Arial must add nothing because it is already one of the standard faces, so five
// entries result from five names plus two standard faces.
TEST_F(QVDocxPackage, TheFontTableDeclaresEveryFontTheRunsName)
{
    const std::string output = tmp.path() + "/fonts.docx";
    QVString* format = newString("docx");
    QVString* path = newString(output);
    auto* document = new QVDocxDocument(format, path, 2);
    ASSERT_TRUE(document->writeDocumentBegin());
    // Both pages are built before the loop body first runs, then written in ordinal order.
    for (QVDocxPage* page : {pageNaming(1, {"Nimbus Roman No9 L", "Latin Modern Mono"}),
                             pageNaming(2, {"Nimbus Roman No9 L", "Symbol", "Arial"})}) {
        document->writeDocumentPage2TempFile(page);
        // Called after each page is written, so page 1 can be merged before page 2 is handed over.
        document->mergeDocumentPageTempFileInOrderIfReady();
        // Drops the reference pageNaming returned, once the page has been written and the merge
        // call made.
        page->release();
    }
    // Comes after the last page and before zipping, the same order packageEmpty follows.
    document->writeDocumentEnd();
    ASSERT_TRUE(document->packetZipFileIfNeed(nullptr));
    // Deleted before its two strings are released, and before the archive is read back.
    delete document;
    format->release();
    path->release();
    // The two standard faces first, then each font once in the order the pages named them:
    // a clone names the face it stands in for, a symbol font its character set.
    EXPECT_EQ(
        zipPart(output, "word/fontTable.xml"),
        kHead + "<w:fonts xmlns:r=\"" + kOffice + "\" xmlns:w=\"" + kWord +
            "\"><w:font w:name=\"Times New Roman\"><w:altName w:val=\"Times New Roman\"/>"
            "<w:charset w:val=\"00\"/><w:family w:val=\"roman\"/><w:pitch w:val=\"variable\"/>"
            "</w:font><w:font w:name=\"Arial\"><w:altName w:val=\"Arial\"/><w:charset w:val="
            "\"00\"/><w:family w:val=\"swiss\"/><w:pitch w:val=\"variable\"/></w:font>"
            "<w:font w:name=\"Nimbus Roman No9 L\"><w:altName w:val=\"Times New Roman\"/>"
            "<w:charset w:val=\"00\"/><w:family w:val=\"roman\"/><w:pitch w:val=\"variable\"/>"
            "</w:font><w:font w:name=\"Latin Modern Mono\"><w:charset w:val=\"00\"/><w:family "
            "w:val=\"modern\"/><w:pitch w:val=\"fixed\"/></w:font><w:font w:name=\"Symbol\">"
            "<w:altName w:val=\"Symbol\"/><w:charset w:val=\"02\"/><w:family w:val="
            "\"decorative\"/><w:pitch w:val=\"variable\"/></w:font></w:fonts>");
}
