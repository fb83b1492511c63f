// The word-processing page parser under the real page driver: refman.pdf's first 200 pages
// give the same page models on 8 workers as on 1 (every page model belongs to its worker; the
// only things shared are the document's fonts, one copy per worker, and the options).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>

#include "converter/base/options/QVPDFOptions.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/docx/analysis/support/DocxModelExporter.h"

namespace {

constexpr int kPages = 200;

// r-doc-pdf puts the manual in one of these (scripts/install-deps installs it).
std::string referenceManual()
{
    for (const char* p :
         {"/usr/share/R/doc/manual/refman.pdf", "/usr/share/doc/r-doc-pdf/manual/refman.pdf"}) {
        struct stat st;
        if (stat(p, &st) == 0 && S_ISREG(st.st_mode)) {
            return p;
        }
    }
    return "";
}

std::map<int, std::string> pageModels(const std::string& pdf, int workers)
{
    testsupport::TempFolder folder("vc-docx-model");
    docxtest::DocxModelDocument document;
    docxtest::DocxModelExporter exporter(&document);
    QVPDFOptions options;
    options.threadCount = workers;
    convtest::DriverRun run;
    EXPECT_TRUE(convtest::runDriver(&run, &exporter, pdf, kPages, docxtest::kDocxModelCode,
                                    folder.path() + "/out", &options));
    EXPECT_TRUE(run.endOk) << run.endMessage;
    return document.pages;
}

TEST(DocxPageModelDriver, EightWorkersGiveOneWorkersPageModels)
{
    const std::string manual = referenceManual();
    ASSERT_FALSE(manual.empty()) << "refman.pdf of r-doc-pdf is missing";
    const std::map<int, std::string> one = pageModels(manual, 1);
    ASSERT_EQ(one.size(), static_cast<size_t>(kPages));
    // Every page of the manual has text: an empty model would pass the comparison for nothing.
    for (const auto& [ordinal, text] : one) {
        EXPECT_NE(text.find("\nrun "), std::string::npos) << "page " << ordinal;
    }
    const std::map<int, std::string> eight = pageModels(manual, 8);
    ASSERT_EQ(eight.size(), one.size());
    for (const auto& [ordinal, text] : one) {
        EXPECT_EQ(eight.at(ordinal), text) << "page " << ordinal;
    }
}

} // namespace
