// Damaged and encrypted documents scanned page by page, with annotations and images on: every
// page ends with a result (done, missing or failed) and the next page still scans.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/pdf/document/config/ConfigTestSupport.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    return testsupport::readFile(path.string());
}

TEST(XObjectBadInput, DamagedAndEncryptedFixturesScanEveryPage)
{
    GlobalParams params(bundleCMapFile().c_str());
    ScopedGlobalParams scope(&params);
    testsupport::TempFolder temp("vc-xobj-bad");
    ASSERT_TRUE(temp.ok());
    QVString* work = new QVString(-1, temp.path().c_str());

    int files = 0;
    int pagesDone = 0;
    for (const char* folder : {"damaged", "xref", "catalog"}) {
        std::error_code ec;
        for (const fs::directory_entry& entry :
             fs::directory_iterator(fs::path(VC_FIXTURES_DIR) / folder, ec)) {
            if (entry.path().extension() != ".pdf") {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            ++files;
            ScanDocument doc(readFile(entry.path()));
            const int pages =
                doc.doc->isOk() && doc.doc->getCatalog() ? doc.doc->getCatalog()->getNumPages() : 0;
            for (int n = 1; n <= pages && n <= 50; ++n) {
                RecordingDelegate delegate;
                XPDFScanner scanner(&delegate, work, nullptr);
                const int result = scanner.scanPageAtIndex(doc.page(n), n - 1, false, true);
                EXPECT_TRUE(result == kXPDFScanDone || result == kXPDFScanFailed ||
                            result == kXPDFScanMissingPage)
                    << "page " << n << " gave " << result;
                pagesDone += result == kXPDFScanDone ? 1 : 0;
            }
        }
    }
    work->release();
    EXPECT_GT(files, 40);
    EXPECT_GT(pagesDone, 20);
}

} // namespace
