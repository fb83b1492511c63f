#pragma once
// Helpers of the renderer tests: one-page PDFs written in memory, opened with the reader, and
// rendered into buffers whose pixels the tests read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/render/XPDFImageKit.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "tests/support/PdfBuilder.h"

namespace rendertest {

// A stream object's text with its /Length.
inline std::string streamObject(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// A one-page PDF: the page (object 3) has the media box, the entries and resources given and
// draws `content` (object 4); `objects` follow as 5, 6, ...
inline std::string onePagePdf(const std::string& content,
                              const std::string& mediaBox = "0 0 100 50",
                              const std::string& resources = "<< >>",
                              const std::string& pageEntries = "",
                              const std::vector<std::string>& objects = {})
{
    std::map<int, std::string> all;
    all[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    all[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    all[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] " + pageEntries +
             " /Resources " + resources + " /Contents 4 0 R >>";
    all[4] = streamObject("", content);
    int n = 5;
    for (const std::string& o : objects) {
        all[n++] = o;
    }
    return testsupport::pdfFromNumberedObjects(all);
}

// A PDF opened from memory; the bytes live as long as the document.
class MemoryPdf {
public:
    explicit MemoryPdf(std::string bytesA) : bytes(std::move(bytesA))
    {
        Object dict;
        dict.initNull();
        doc = std::make_unique<PDFDoc>(
            new MemStream(bytes.data(), 0, static_cast<unsigned>(bytes.size()), &dict), nullptr,
            nullptr, nullptr);
    }
    // Page n (1-based) or null.
    Page* page(int n = 1) { return doc->isOk() ? doc->getCatalog()->getPage(n) : nullptr; }

    std::string bytes;
    std::unique_ptr<PDFDoc> doc;
};

// A rendered buffer freed with the test.
struct Rendered {
    QVOCRImageBuffer buffer;
    Rendered(Page* page, int dpi, bool antiAlias = true)
        : buffer(XPDFImageKit_RenderPageToImageBuffer(page, dpi, antiAlias, nullptr, nullptr))
    { }
    ~Rendered() { std::free(buffer.pixels); }
    Rendered(const Rendered&) = delete;
    Rendered& operator=(const Rendered&) = delete;

    bool empty() const { return buffer.pixels == nullptr; }
    // "r g b a" of the pixel at column x, row y (top row 0).
    std::string at(int x, int y) const
    {
        if (!buffer.pixels || x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) {
            return "outside";
        }
        const unsigned char* p = buffer.pixels + size_t(y) * size_t(buffer.bytesPerRow) + 4 * x;
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) +
               " " + std::to_string(p[3]);
    }
};

} // namespace rendertest
