#include "app/images/QVImagesToPDF.h"

#include <cerrno>
#include <cmath>

#include "converter/imagestopdf/QVJpeg2PDF.h"
#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"
#include "converter/imagestopdf/QVJpeg2PDFText.h"
#include "foundation/files/QVReplacingFile.h"

namespace {

// Pages are sized as if the pixels were printed at this resolution.
constexpr double kPrintDpi = 300;
constexpr double kPointsPerInch = 72;

// The writer's own page size is not used while a caller lays out the pages; it only has to be
// one it accepts.
constexpr double kUnusedPageInches = 8.5;

std::string lastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds the first picture of the data on a page the box function gives; later pictures of the
// same file (pages of a TIFF, frames of a GIF) are left out.
bool addFirstPicture(QVJpeg2PDFDocument* document, const unsigned char* data, size_t size,
                     const QVJpeg2PDFPageBoxProvider& box)
{
    bool asked = false;
    document->pageBox = [&](uint64_t width, uint64_t height, QVJpeg2PDFPageBox* out) {
        if (asked) {
            return false;
        }
        asked = true;
        return box(width, height, out);
    };
    const uint64_t before = document->pageCount;
    QVJpeg2PDF_AddImageFile(data, size, document, 0, 6, false, false, nullptr);
    document->pageBox = nullptr;
    return document->pageCount > before;
}

// The page of drawRect's size with the image filling the whole-point rectangle over the page,
// then the transform applied.
void fillAutoSizeBox(const QVRectD& drawRect, const QVAffine& transform, QVJpeg2PDFPageBox* box)
{
    box->width = drawRect.width;
    box->height = drawRect.height;
    const double w = std::ceil(drawRect.width);
    const double h = std::ceil(drawRect.height);
    box->matrix[0] = w * transform.a;
    box->matrix[1] = w * transform.b;
    box->matrix[2] = h * transform.c;
    box->matrix[3] = h * transform.d;
    box->matrix[4] = transform.tx;
    box->matrix[5] = transform.ty;
}

} // namespace

bool QVImagesToPDF::DrawImageWithAutoSize(QVJpeg2PDFDocument* document, const QVRectD& drawRect,
                                          const unsigned char* data, size_t size,
                                          const QVAffine& transform)
{
    if (document == nullptr || data == nullptr) {
        return false;
    }
    return addFirstPicture(document, data, size, [&](uint64_t, uint64_t, QVJpeg2PDFPageBox* box) {
        fillAutoSizeBox(drawRect, transform, box);
        return true;
    });
}

bool QVImagesToPDF::PrintImageWithPaths(const std::vector<std::string>& paths,
                                        const std::string& toPath)
{
    std::string date;
    if (toPath.empty() || !QVJpeg2PDFCurrentDate(&date)) {
        return false;
    }
    QVJpeg2PDFDocument* document =
        QVJpeg2PDF_BeginDocument(kUnusedPageInches, kUnusedPageInches, 0);
    if (document == nullptr) {
        return false;
    }
    std::vector<unsigned char> bytes;
    for (const std::string& path : paths) {
        if (!QVJpeg2PDF_ReadFile(path.c_str(), bytes)) {
            continue;
        }
        addFirstPicture(document, bytes.data(), bytes.size(),
                        [](uint64_t width, uint64_t height, QVJpeg2PDFPageBox* box) {
                            if (width <= 1) {
                                return false;
                            }
                            const QVRectD page{0, 0, double(width) / kPrintDpi * kPointsPerInch,
                                               double(height) / kPrintDpi * kPointsPerInch};
                            fillAutoSizeBox(page, QVAffine(), box);
                            return true;
                        });
    }
    if (document->pageCount == 0) {
        QVJpeg2PDF_FreeDocument(document);
        return false;
    }
    QVReplacingFile file(toPath);
    if (!file.ok()) {
        QVJpeg2PDF_FreeDocument(document);
        return false;
    }
    QVJpeg2PDF_EndDocument(document, date.c_str(), lastComponent(toPath).c_str(), nullptr, nullptr,
                           nullptr, kCreator);
    if (QVJpeg2PDF_GetFinalDocumentAndCleanup(document, file.stream()) != 0) {
        file.fail(EIO);
    }
    return file.commit();
}
