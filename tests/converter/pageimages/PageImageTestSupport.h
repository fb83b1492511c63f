#pragma once
// Helpers of the page-image tests: small PDFs of pages with chosen boxes, rotation and content,
// an open page of such a file (with the engine configuration it needs), and the pixels of an
// image file as ImageMagick decodes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/document/XPDFDocument.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/support/FolderNames.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace pageimagetest {

struct PageSpec {
    std::string mediaBox = "0 0 612 792";
    std::string cropBox; // none when empty
    int rotate = 0;
    std::string content; // the content stream
};

// A PDF of the given pages; answers path.
inline std::string writePdf(const std::string& path, const std::vector<PageSpec>& pages)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) {
        const int pageNumber = int(3 + 2 * i);
        kids += std::to_string(pageNumber) + " 0 R ";
        const PageSpec& p = pages[i];
        std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [" + p.mediaBox + "]";
        if (!p.cropBox.empty()) {
            page += " /CropBox [" + p.cropBox + "]";
        }
        if (p.rotate != 0) {
            page += " /Rotate " + std::to_string(p.rotate);
        }
        page += " /Contents " + std::to_string(pageNumber + 1) + " 0 R >>";
        objects.push_back(page);
        objects.push_back("<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" +
                          p.content + "\nendstream");
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    testsupport::writeFile(path, testsupport::pdfFromObjects(objects));
    return path;
}

// One page of a file opened as a page worker opens it.
class OpenPage {
public:
    OpenPage(const std::string& path, int number)
    {
        testsupport::setUpEngineConfiguration();
        QVString* p = new QVString(-1, path.c_str());
        doc_ = new XPDFDocument(p, nullptr, nullptr, nullptr);
        p->release();
        page_ = doc_->getPage(number);
    }
    ~OpenPage() { delete doc_; }
    OpenPage(const OpenPage&) = delete;
    OpenPage& operator=(const OpenPage&) = delete;

    Page* page() const { return page_; }

private:
    XPDFDocument* doc_ = nullptr;
    Page* page_ = nullptr;
};

// The file's pixels as ImageMagick decodes them, 8-bit samples of `map` ("rgb", "gray", ...).
inline std::string decodedPixels(const std::string& path, const std::string& map)
{
    const testsupport::RunResult r =
        testsupport::runProgram({"convert", path, "-depth", "8", map + ":-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

using testsupport::namesIn;

} // namespace pageimagetest
