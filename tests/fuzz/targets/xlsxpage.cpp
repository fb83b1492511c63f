// A spreadsheet page from the page scanner: the bytes are the content stream of a page with
// three standard fonts and a transparent graphics state; the page parser glues the texts into
// runs, checks them and has the page build its sheet. Nothing may escape, every run must be
// upright, hold text and be numbered in scan order.
#include <atomic>
#include <cstdlib>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParser.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"

namespace {

// Larger pages only cost time: the layout is quadratic in the runs of a page.
constexpr size_t kMaxContent = 16 * 1024;

const char* const kResources = "<< /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >> /ExtGState << /G "
                               "<< /ca 0.1 >> /H << /ca 0.5 >> >> >>";

const std::vector<std::string> kObjects = {
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"};

} // namespace

VC_FUZZ_TARGET(xlsxpage)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > kMaxContent) {
        return 0;
    }
    QVAutoReleasePoolScope pool;
    static xlsxtest::TempFolder folder;
    QVString* dest = new QVString(-1, (folder.path() + "/page.xlsx").c_str());
    QVString* format = new QVString(-1, "xlsx");
    QVExcelDocument* document = new QVExcelDocument(format, dest, 1);
    format->release();
    dest->release();

    std::string content(reinterpret_cast<const char*>(data), size);
    ScanDocument doc(buildScanPdf({content}, kResources, kObjects));
    std::atomic<bool> cancel{false};
    {
        QVExcelPDFPageParser parser(document, &cancel);
        const bool built = parser.convertPDFPage(doc.page(1), 1, true, true, true);
        QVExcelPage* page = parser.excelPage();
        if (built && page == nullptr) {
            std::abort();
        }
        if (!built && page != nullptr && page->isParsing) {
            std::abort();
        }
    }
    {
        // The scan alone: the glued runs as the layout receives them.
        QVExcelPDFPageParser parser(document, &cancel);
        if (parser.scanPDFPage(doc.page(1), 1, true)) {
            QVArray* runs = parser.excelPage()->allRunTextArray;
            int previous = -1;
            for (long i = 0; i < runs->count(); ++i) {
                QVExcelRunText* run = static_cast<QVExcelRunText*>(runs->objectAtIndex(i));
                if (run->rotation != 0.0f || run->text->byteLength() == 0 ||
                    run->pdfScanIndex <= previous) {
                    std::abort();
                }
                previous = run->pdfScanIndex;
            }
        }
    }
    document->removeWorkFolder();
    document->release();
    return 0;
}
