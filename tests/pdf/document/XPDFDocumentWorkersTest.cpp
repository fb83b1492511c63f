// One document opened by sixteen page workers at once, as the conversion driver does: each
// worker takes its copy of the document and scans pages through it while the others do the
// same, with the process-wide configuration, its shared maps and every per-document cache in
// use. Every worker must see exactly the text a lone reader sees. The separate ThreadSanitizer
// build runs this test to check that nothing is shared without a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "tests/pdf/document/config/BundleConfigTest.h"

namespace {

class TextOfPage : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString* text,
                                         QVSize advance) override
    {
        const char* bytes = text->UTF8String();
        lines += std::string(bytes ? bytes : "") + " " + std::to_string(advance.width) + "\n";
    }
    std::string lines;
};

std::string scanText(XPDFDocument* doc, int page)
{
    QVAutoReleasePoolScope pool;
    TextOfPage text;
    XPDFScanner scanner(&text, nullptr, nullptr);
    if (scanner.scanPageAtIndex(doc->getPage(page), page - 1, true, true) != kXPDFScanDone) {
        return "(failed)";
    }
    doc->doneWithPage(page);
    return text.lines;
}

class XPDFDocumentWorkers : public BundleConfigTest { };

} // namespace

TEST_F(XPDFDocumentWorkers, SixteenCopiesScanLikeOneReader)
{
    constexpr int kWorkers = 16;
    constexpr int kRounds = 3;
    QVAutoReleasePoolScope pool;
    QVString* path =
        new QVString(-1, (std::string(VC_FIXTURES_DIR) + "/xlsx-e2e/pages.pdf").c_str());
    XPDFDocument document(path, nullptr, nullptr, nullptr);
    path->release();
    ASSERT_TRUE(document.isOpenSuccess());
    const int pages = document.pageCount();
    ASSERT_GE(pages, 2);

    std::vector<std::string> expected;
    std::string all;
    {
        std::unique_ptr<XPDFDocument> lone(document.copy());
        for (int p = 1; p <= pages; ++p) {
            expected.push_back(scanText(lone.get(), p));
            ASSERT_NE(expected.back(), "(failed)") << p;
            all += expected.back();
        }
    }
    ASSERT_FALSE(all.empty());

    std::atomic<int> opened{0};
    std::atomic<int> scanned{0};
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            QVAutoReleasePoolScope workerPool;
            XPDFDocument* copy = document.copy();
            if (copy == nullptr || !copy->isOpenSuccess()) {
                delete copy;
                return;
            }
            opened.fetch_add(1);
            // Each worker walks the pages from another start, so the same page is read by
            // several workers at the same moment and again later through the same copy.
            for (int i = 0; i < kRounds * pages; ++i) {
                const int page = 1 + (w + i) % pages;
                if (scanText(copy, page) != expected[static_cast<size_t>(page - 1)]) {
                    wrong.fetch_add(1);
                }
                scanned.fetch_add(1);
            }
            delete copy;
        });
    }
    go.store(true);
    for (std::thread& t : workers) {
        t.join();
    }
    EXPECT_EQ(opened.load(), kWorkers);
    EXPECT_EQ(scanned.load(), kWorkers * kRounds * pages);
    EXPECT_EQ(wrong.load(), 0);
}
