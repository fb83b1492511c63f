#pragma once
// Page 1 of a whole document through one office road, as a page worker takes it: the format's
// exporter makes its document in a private folder and begins it, the road's page parser (chosen
// from the registry as the exporter chooses it) parses the page, the page model is entered
// into the document and merged, then the work folder goes. The packaging at the end is left
// out: it does not read the page. An allocation failure of the reader fails the page, as the
// page worker's guard has it; any other exception escapes as a finding.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "converter/base/exporters/QVPDFExportDocument.h"
#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/gmem.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TempFolder.h"

// Larger documents only cost time: the reader has targets of its own, and a page's work is
// bounded by the scanner's budgets, not by the file's size.
constexpr size_t kVcFuzzMaxRoadInput = 256 * 1024;

// Exporter is the road's exporter class; it registers its page parsers when made. Its
// makeDocument is reached through a subclass, so the document is the one a run would make.
template <typename Exporter> class VcFuzzRoad final : public Exporter {
public:
    using Exporter::makeDocument;
};

template <typename Exporter>
int vcFuzzPageRoad(const char* code, const char* family, const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > kVcFuzzMaxRoadInput) {
        return 0;
    }
    QVAutoReleasePoolScope pool;
    std::vector<char> bytes(data, data + size);
    std::unique_ptr<PDFDoc> doc;
    Page* page = vcFuzzOpenFirstPage(bytes, &doc);
    if (page == nullptr || !page->isOk()) {
        return 0;
    }

    static testsupport::TempFolder folder("vc-fuzz-road");
    VcFuzzRoad<Exporter> exporter;
    QVString* format = new QVString(-1, code);
    QVString* dest = new QVString(-1, (folder.path() + "/page." + code).c_str());
    QVPDFExportDocument* document = exporter.makeDocument(format, dest, 1);
    format->release();
    dest->release();
    if (!document->writeDocumentBegin()) {
        std::abort(); // a private folder that cannot take the output is not the input's fault
    }
    const QVPDFPageParserFactory factory = QVFindPDFPageParser(code, family, nullptr);
    std::atomic<bool> cancel{false};
    std::unique_ptr<QVPDFPageParserBase> parser(factory.make(document, &cancel, nullptr));
    if (parser == nullptr) {
        std::abort();
    }
    bool written = false;
    try {
        if (parser->convertPDFPage(page, 1, true, true, document->textOnly())) {
            // A page that was built has a model the document takes.
            if (parser->pageModel() == nullptr || !document->writeParsedPage(parser->pageModel())) {
                std::abort();
            }
            document->updateDocumentPageSize(parser->pageSize());
            written = true;
        }
    } catch (const GMemException&) {
    } catch (const std::bad_alloc&) {
    }
    if (!written) {
        document->pageFailed(1);
    }
    document->mergeDocumentPageTempFileInOrderIfReady();
    if (document->getWritePagesCount() != (written ? 1 : 0)) {
        std::abort();
    }
    parser.reset();
    document->removeWorkFolder();
    document->dispose();
    return 0;
}
