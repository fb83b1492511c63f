// page-images-dump: scans pages of a PDF with the page scanner and prints one line per image
// event, "PAGE PATH NAME", with the exported files kept in FOLDER/tempMedia. Used by
// tests/scripts/compare-page-images.py to compare each page's images with another program.
//   page-images-dump FILE FOLDER [FIRST [LAST]]
// Exit status: 0 when the file opened, 1 when it could not, 2 for a usage error.
#include <cstdio>
#include <cstdlib>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/scan/items/XPDFXObjectImage.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"

namespace {

class PrintingDelegate : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override { }
    void XPDFScannerDelegate_didScanImage(XPDFScanner*, GfxState*, XPDFXObjectImage* image) override
    {
        std::printf("%d %s %s\n", page, image->imagePath ? image->imagePath->UTF8String() : "-",
                    image->name);
    }
    int page = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: page-images-dump FILE FOLDER [FIRST [LAST]]\n");
        return 2;
    }
    QVAutoReleasePoolScope pool;
    setErrorQuiet(true);
    GlobalParams::XPDFSetupGlobalParams("");
    QVString* path = new QVString(-1, argv[1]);
    XPDFDocument* doc = new XPDFDocument(path, nullptr, nullptr, nullptr);
    path->release();
    if (!doc->isOpenSuccess()) {
        std::fprintf(stderr, "page-images-dump: cannot open '%s'\n", argv[1]);
        delete doc;
        return 1;
    }
    const int pages = doc->getDoc()->getCatalog()->getNumPages();
    const int first = argc > 3 ? std::atoi(argv[3]) : 1;
    const int last = argc > 4 ? std::atoi(argv[4]) : pages;
    QVString* folder = new QVString(-1, argv[2]);
    PrintingDelegate delegate;
    for (int n = first < 1 ? 1 : first; n <= last && n <= pages; ++n) {
        QVAutoReleasePoolScope pagePool;
        delegate.page = n;
        XPDFScanner scanner(&delegate, folder, nullptr);
        const int result = scanner.scanPageAtIndex(doc->getPage(n), n - 1, false, true);
        if (result != kXPDFScanDone) {
            std::printf("%d failed %d\n", n, result);
        }
        std::fflush(stdout);
    }
    folder->release();
    delete doc;
    return 0;
}
