// Pages written by the page model and packaged by the document writer, laid out by a real
// word processor: LibreOffice turns the DOCX into a PDF whose text comes in page order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx/writers/document/QVDocxDocument.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/support/RunProgram.h"

using namespace docxtest;

// Takes three model pages through the document writer, has soffice turn the package into a PDF,
// pulls the text out with pdftotext and compares its lines with the expected reading order. The
// pages are handed over as 2, 3, 1, so lines in the order 1, 2, 3 show that place follows the
// ordinal and not the order of writing. Each stage reads the file or text the one before it
// produced.
TEST(QVDocxPageLayout, LibreOfficeLaysOutThePagesInOrder)
{
    testsupport::TempFolder tmp("vc-docx-layout");
    const std::string output = tmp.path() + "/layout.docx";
    QVString* format = newString("docx");
    QVString* path = newString(output);
    auto* document = new QVDocxDocument(format, path, 3);
    ASSERT_TRUE(document->writeDocumentBegin());
    for (int ordinal : {2, 3, 1}) {
        QVDocxPage* page = newPage(
            ordinal,
            {"Line " + std::to_string(ordinal) + "a", "Line " + std::to_string(ordinal) + "b"},
            ordinal == 3);
        document->writeDocumentPage2TempFile(page);
        page->release();
        // Asked after each page: with 2 and 3 handed over, page 1 is still outstanding until the
        // third round.
        document->mergeDocumentPageTempFileInOrderIfReady();
    }
    document->writeDocumentEnd();
    ASSERT_TRUE(document->packetZipFileIfNeed(nullptr)) << document->endFailureMessage();
    delete document;
    format->release();
    path->release();

    const std::string converted = tmp.path() + "/converted";
    // A profile inside the temporary folder keeps this run apart from the user's own office
    // profile and its lock.
    const testsupport::RunResult office = testsupport::runProgram(
        {"/usr/bin/soffice", "-env:UserInstallation=file://" + tmp.path() + "/profile",
         "--headless", "--convert-to", "pdf", "--outdir", converted, output});
    // soffice answers 0 even when it could not load the file: the output decides.
    const std::string pdf = converted + "/layout.pdf";
    ASSERT_EQ(testsupport::readFile(pdf).rfind("%PDF-", 0), 0u) << office.err;
    const testsupport::RunResult text = testsupport::runProgram({"/usr/bin/pdftotext", pdf, "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.out.size()) {
        size_t end = text.out.find('\n', start);
        end = end == std::string::npos ? text.out.size() : end;
        std::string line = text.out.substr(start, end - start);
        // pdftotext marks page breaks with a form feed, which lands before the next page's first
        // line. A line of blanks alone is erased whole and dropped below.
        line.erase(0, line.find_first_not_of(" \f"));
        if (!line.empty()) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Line 1a", "Line 1b", "Line 2a", "Line 2b",
                                               "Line 3a", "Line 3b"}));
}
