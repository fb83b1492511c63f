// The images-to-PDF document: pages as image XObjects with their page, contents, length and
// resources objects, then the metadata, information, catalog and page-tree objects, the
// cross-reference table and the trailer (ISO 32000-1, 7.5: every cross-reference entry is
// exactly 20 bytes and points at the first byte of "N 0 obj").
#include "converter/imagestopdf/QVJpeg2PDF.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstring>

#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"
#include "converter/imagestopdf/QVJpeg2PDFText.h"
#include "foundation/core/QVCLocale.h"

const char* const kQVJpeg2PDFProducer =
    "Snapfolio by Quenbrook, https://quenbrook.example/snapfolio";

namespace {

constexpr double kPointsPerInch = 72;
// The image object ends with this text; the page's other objects follow it directly.
constexpr char kEndStream[] = "\nendstream\nendobj\n";

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    va_start(args, format);
    vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    out.append(big.data(), size_t(n));
}

bool writeBytes(QVJpeg2PDFDocument* document, FILE* file, const void* data, size_t size)
{
    if (size != 0 && fwrite(data, 1, size, file) != size) {
        document->writeFailed = true;
    }
    return !document->writeFailed;
}

// Writes one page's objects and lets go of its data.
void writePage(QVJpeg2PDFDocument* document, FILE* file, QVJpeg2PDFPage* page)
{
    if (page->head.empty()) {
        return; // already written
    }
    writeBytes(document, file, page->head.data(), page->head.size());
    writeBytes(document, file, page->imageData.data(), page->imageData.size());
    writeBytes(document, file, page->tail.data(), page->tail.size());
    std::string().swap(page->head);
    std::string().swap(page->tail);
    std::vector<unsigned char>().swap(page->imageData);
}

struct Placement {
    double mediaWidth, mediaHeight, x, y, width, height;
};

// Orientation, scaling, cropping and centring of one image, all in points.
bool place(const QVJpeg2PDFDocument* document, double naturalWidth, double naturalHeight,
           QVPageOrientation orientation, QVScaleMethod scaleMethod, bool cropHeight,
           bool cropWidth, Placement* out)
{
    double pageWidth = double(document->pageWidth), pageHeight = double(document->pageHeight);
    double aw = document->availableWidth, ah = document->availableHeight;
    if (!(aw > 0) || !(ah > 0) || !(naturalWidth > 0) || !(naturalHeight > 0)) {
        return false;
    }
    const int method = scaleMethod < 0 || scaleMethod > 6 ? 6 : scaleMethod;
    bool turned = true;
    if (orientation == 1) {
        turned = false;
    } else if (orientation == 0) {
        const bool fitsAsGiven = naturalWidth <= aw && naturalHeight <= ah;
        turned = method == 6 && fitsAsGiven ? false : naturalWidth > naturalHeight;
    }
    if (turned) {
        std::swap(pageWidth, pageHeight);
        std::swap(aw, ah);
    }
    const double r = naturalWidth / naturalHeight;
    const bool wider = naturalWidth > aw, higher = naturalHeight > ah;
    double w = naturalWidth, h = naturalHeight;
    auto fit = [&] {
        if (aw / ah > r) {
            w = r * ah;
            h = ah;
        } else {
            w = aw;
            h = aw / r;
        }
    };
    auto fitWidth = [&] { w = aw, h = aw / r; };
    auto fitHeight = [&] { w = r * ah, h = ah; };
    switch (method) {
    case 0:
        fit();
        break;
    case 1:
        fitWidth();
        break;
    case 2:
        fitHeight();
        break;
    case 3:
        if (wider || higher) {
            fit();
        }
        break;
    case 4:
        if (wider) {
            fitWidth();
        }
        break;
    case 5:
        if (higher) {
            fitHeight();
        }
        break;
    default:
        break;
    }
    // A cropped side keeps the margin on both sides of the image.
    const double allowance = 2 * kPointsPerInch * document->margin;
    out->mediaWidth = cropWidth ? w + allowance : pageWidth;
    out->mediaHeight = cropHeight ? h + allowance : pageHeight;
    out->x = (out->mediaWidth - w) / 2;
    out->y = (out->mediaHeight - h) / 2;
    out->width = w;
    out->height = h;
    return true;
}

const char* colourName(QVJpeg2PDFColour colour)
{
    switch (colour) {
    case QVJpeg2PDFColourGray:
        return "DeviceGray";
    case QVJpeg2PDFColourRGB:
        return "DeviceRGB";
    default:
        return "DeviceCMYK";
    }
}

int addImage(QVJpeg2PDFDocument* document, bool isJpeg, uint64_t width, uint64_t height,
             uint64_t dataSize, const unsigned char* data, QVJpeg2PDFColour colour,
             double horizontalDpi, double verticalDpi, QVPageOrientation orientation,
             QVScaleMethod scaleMethod, bool cropHeight, bool cropWidth)
{
    if (!document) {
        return 1;
    }
    if (document->pageCount >= kQVJpeg2PDFMaxPages) {
        fprintf(stderr,
                "Add %s into PDF Skipped. Reason: Reached Max Page Number (%d) in single PDF.\n",
                isJpeg ? "JPEG" : "BMP", int(kQVJpeg2PDFMaxPages));
        return 1;
    }
    if (width == 0 || height == 0 || width > kQVJpeg2PDFMaxDimension ||
        height > kQVJpeg2PDFMaxDimension || (!data && dataSize != 0) || !(horizontalDpi > 0) ||
        !(verticalDpi > 0)) {
        return 1;
    }
    Placement at;
    if (!place(document, double(width) * kPointsPerInch / horizontalDpi,
               double(height) * kPointsPerInch / verticalDpi, orientation, scaleMethod, cropHeight,
               cropWidth, &at)) {
        return 1;
    }
    QVCLocaleScope cLocale;
    auto* page = new QVJpeg2PDFPage();
    const int64_t n = document->nextObjectNumber;
    const int64_t image = document->imageCounter;
    const char* space = colourName(colour);
    const char* decode = colour == QVJpeg2PDFColourCMYKInverted ? "/Decode[1 0 1 0 1 0 1 0]" : "";
    if (isJpeg) {
        appendf(page->head,
                "\n%" PRId64 " 0 obj\n<</Type/XObject/Subtype/Image/Name/Im%" PRId64
                "/Filter/DCTDecode/BitsPerComponent 8/ColorSpace/%s%s/Width %" PRIu64
                "/Height %" PRIu64 "/Length %" PRIu64 ">>\nstream\n",
                n, image, space, decode, width, height, dataSize);
    } else {
        appendf(page->head,
                "\n%" PRId64 " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im%" PRId64
                "\n/Filter []\n/BitsPerComponent 8\n/ColorSpace /%s\n/Width %" PRIu64
                "\n/Height %" PRIu64 "\n/Length %" PRIu64 ">>\nstream\n",
                n, image, space, width, height, dataSize);
    }
    std::string content;
    appendf(content, "q\n1 0 0 1 %.2f %.2f cm\n%.2f 0 0 %.2f 0 0 cm\n/Im%" PRId64 " Do\nQ\n", at.x,
            at.y, at.width, at.height, image);

    // Offsets of the objects after the image, relative to the start of the tail.
    int64_t offsets[4];
    std::string& tail = page->tail;
    tail = kEndStream;
    offsets[0] = int64_t(tail.size());
    appendf(tail,
            "%" PRId64 " 0 obj\n<</Type/Page/Parent 1 0 R/MediaBox[0 0 %.2f %.2f]/Contents %" PRId64
            " 0 R/Resources %" PRId64 " 0 R>>\nendobj\n",
            n + 1, at.mediaWidth, at.mediaHeight, n + 2, n + 4);
    offsets[1] = int64_t(tail.size());
    appendf(tail, "%" PRId64 " 0 obj\n<</Length %" PRId64 " 0 R>>stream\n%sendstream\nendobj\n",
            n + 2, n + 3, content.c_str());
    offsets[2] = int64_t(tail.size());
    appendf(tail, "%" PRId64 " 0 obj\n%zu\nendobj\n", n + 3, content.size());
    offsets[3] = int64_t(tail.size());
    appendf(tail,
            "%" PRId64 " 0 obj\n<</ProcSet[/PDF/%s]/XObject<</Im%" PRId64 " %" PRId64
            " 0 R>>>>\nendobj\n",
            n + 4, colour == QVJpeg2PDFColourGray ? "ImageB" : "ImageC", image, n);

    const int64_t imageStart = document->fileOffset;
    const int64_t tailStart = imageStart + int64_t(page->head.size()) + int64_t(dataSize);
    const int64_t end = tailStart + int64_t(tail.size());
    // dataSize is bounded by the file size limit, so these sums cannot overflow.
    if (dataSize > kQVJpeg2PDFMaxFileBytes * 4 || end > kQVJpeg2PDFMaxOffset) {
        delete page;
        return 1;
    }
    page->imageData.assign(data, data + dataSize);
    page->imageDataSize = dataSize;
    page->imageWidth = width;
    page->imageHeight = height;
    page->pageObjectNumber = n + 1;

    if (document->xrefOffsets.size() < size_t(n + 5)) {
        document->xrefOffsets.resize(size_t(n + 5), 0);
    }
    // The object text starts with a line end: the entry points at the number after it.
    document->xrefOffsets[size_t(n)] = imageStart + 1;
    for (int i = 0; i < 4; ++i) {
        document->xrefOffsets[size_t(n + 1 + i)] = tailStart + offsets[i];
    }
    document->fileOffset = end;
    document->nextObjectNumber = n + 5;
    document->imageCounter += 1;
    document->pageCount += 1;
    if (document->lastPage) {
        document->lastPage->next = page;
    } else {
        document->firstPage = page;
    }
    document->lastPage = page;
    if (document->sink) {
        writePage(document, document->sink, page);
    }
    return 0;
}

} // namespace

QVJpeg2PDFDocument* QVJpeg2PDF_BeginDocument(double pageWidth, double pageHeight, double margin)
{
    auto* document = new QVJpeg2PDFDocument();
    // Truncated to whole points, as the page sizes have always been written.
    document->pageWidth = pageWidth > 0 ? uint64_t(pageWidth * kPointsPerInch) : 0;
    document->pageHeight = pageHeight > 0 ? uint64_t(pageHeight * kPointsPerInch) : 0;
    document->margin = margin;
    document->availableWidth = double(document->pageWidth) - 2 * kPointsPerInch * margin;
    document->availableHeight = double(document->pageHeight) - 2 * kPointsPerInch * margin;
    document->header = "%PDF-1.4\n%\xFFSnapfolio by Quenbrook\xFF\n";
    document->fileOffset = int64_t(document->header.size());
    document->xrefOffsets.assign(2, 0);
    return document;
}

void QVJpeg2PDF_FreeDocument(QVJpeg2PDFDocument* document)
{
    if (!document) {
        return;
    }
    QVJpeg2PDFPage* page = document->firstPage;
    while (page) {
        QVJpeg2PDFPage* next = page->next;
        delete page;
        page = next;
    }
    delete document;
}

bool QVJpeg2PDF_StreamTo(QVJpeg2PDFDocument* document, FILE* file)
{
    if (!document || !file) {
        return false;
    }
    if (!document->headerWritten) {
        writeBytes(document, file, document->header.data(), document->header.size());
        document->headerWritten = true;
    }
    for (QVJpeg2PDFPage* page = document->firstPage; page; page = page->next) {
        writePage(document, file, page);
    }
    document->sink = file;
    return !document->writeFailed;
}

int QVJpeg2PDF_AddJpeg(QVJpeg2PDFDocument* document, uint64_t width, uint64_t height,
                       uint64_t dataSize, const unsigned char* data, QVJpeg2PDFColour colour,
                       double horizontalDpi, double verticalDpi, QVPageOrientation orientation,
                       QVScaleMethod scaleMethod, bool cropHeight, bool cropWidth)
{
    return addImage(document, true, width, height, dataSize, data, colour, horizontalDpi,
                    verticalDpi, orientation, scaleMethod, cropHeight, cropWidth);
}

int QVJpeg2PDF_AddBmp(QVJpeg2PDFDocument* document, uint64_t width, uint64_t height,
                      uint64_t dataSize, const unsigned char* data, QVJpeg2PDFColour colour,
                      double horizontalDpi, double verticalDpi, QVPageOrientation orientation,
                      QVScaleMethod scaleMethod, bool cropHeight, bool cropWidth)
{
    return addImage(document, false, width, height, dataSize, data, colour, horizontalDpi,
                    verticalDpi, orientation, scaleMethod, cropHeight, cropWidth);
}

int QVJpeg2PDF_insertImageData(const unsigned char* data, uint64_t size,
                               QVJpeg2PDFDocument* document, QVPageOrientation orientation,
                               QVScaleMethod scaleMethod, bool cropHeight, bool cropWidth)
{
    if (!document || (!data && size != 0)) {
        return 1;
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        QVJpeg2PDFJpegInfo info;
        if (!QVJpeg2PDF_ReadJpegInfo(data, size, &info) || info.precision != 8 || info.width == 0 ||
            info.height == 0 || !(document->availableWidth > 0) ||
            !(document->availableHeight > 0)) {
            return 1;
        }
        QVJpeg2PDFColour colour;
        switch (info.components) {
        case 1:
            colour = QVJpeg2PDFColourGray;
            break;
        case 3:
            colour = QVJpeg2PDFColourRGB;
            break;
        case 4:
            colour = info.adobe ? QVJpeg2PDFColourCMYKInverted : QVJpeg2PDFColourCMYK;
            break;
        default:
            return 1;
        }
        // A page the document has no room for is skipped; the conversion goes on.
        QVJpeg2PDF_AddJpeg(document, info.width, info.height, size, data, colour,
                           info.horizontalDpi, info.verticalDpi, orientation, scaleMethod,
                           cropHeight, cropWidth);
        return 0;
    }
    QVJpeg2PDFBmpImage bmp;
    switch (QVJpeg2PDF_ReadBmp(data, size, &bmp)) {
    case QVJpeg2PDFBmpResult::NotBmp:
        return 0; // neither JPEG nor BMP: skipped without a message
    case QVJpeg2PDFBmpResult::Refused:
        return 1;
    case QVJpeg2PDFBmpResult::Ok:
        break;
    }
    if (!(document->availableWidth > 0) || !(document->availableHeight > 0)) {
        return 1;
    }
    QVJpeg2PDF_AddBmp(document, bmp.width, bmp.height, bmp.samples.size(), bmp.samples.data(),
                      bmp.colour, bmp.horizontalDpi, bmp.verticalDpi, orientation, scaleMethod,
                      cropHeight, cropWidth);
    return 0;
}

int QVJpeg2PDF_insertImageFile(const char* path, int64_t, QVJpeg2PDFDocument* document,
                               QVPageOrientation orientation, QVScaleMethod scaleMethod,
                               bool cropHeight, bool cropWidth)
{
    std::vector<unsigned char> bytes;
    if (!document || !QVJpeg2PDF_ReadFile(path, bytes)) {
        return 1;
    }
    return QVJpeg2PDF_insertImageData(bytes.data(), bytes.size(), document, orientation,
                                      scaleMethod, cropHeight, cropWidth);
}

void QVJpeg2PDF_EndDocument(QVJpeg2PDFDocument* document, const char* date, const char* title,
                            const char* author, const char* keywords, const char* subject,
                            const char* creator)
{
    if (!document) {
        return;
    }
    QVCLocaleScope cLocale;
    const std::string isoDate = date ? date : "";
    const int64_t m = document->nextObjectNumber;
    std::string xmp;
    xmp += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    xmp += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
    xmp += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    xmp += "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    xmp += "<dc:title>" + QVJpeg2PDFXmlText(title) + "</dc:title>\n";
    xmp += "<dc:subject>" + QVJpeg2PDFXmlText(subject) + "</dc:subject>\n";
    xmp += "<dc:creator>" + QVJpeg2PDFXmlText(creator) + "</dc:creator>\n";
    xmp += "<dc:date>" + QVJpeg2PDFXmlText(date) + "</dc:date>\n";
    xmp += "</rdf:Description>\n";
    xmp += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
    xmp += "<xmp:CreateDate>" + QVJpeg2PDFXmlText(date) + "</xmp:CreateDate>\n";
    xmp += "<xmp:CreatorTool>" + QVJpeg2PDFXmlText(creator) + "</xmp:CreatorTool>\n";
    xmp += "<xmp:MetadataDate>" + QVJpeg2PDFXmlText(date) + "</xmp:MetadataDate>\n";
    xmp += "</rdf:Description>\n";
    xmp += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
    xmp += "<pdf:Keywords>" + QVJpeg2PDFXmlText(keywords) + "</pdf:Keywords>\n";
    xmp += "<pdf:PDFVersion>1.4</pdf:PDFVersion>\n";
    xmp += "<pdf:Producer>" + QVJpeg2PDFXmlText(kQVJpeg2PDFProducer) + "</pdf:Producer>\n";
    xmp += "</rdf:Description>\n";
    xmp += "</rdf:RDF>\n";
    xmp += "</x:xmpmeta>\n";
    xmp += "<?xpacket end=\"r\"?>\n";

    std::string& out = document->endText;
    out.clear();
    int64_t offset = document->fileOffset;
    std::vector<int64_t>& xref = document->xrefOffsets;
    xref.resize(size_t(m + 3), 0);

    xref[size_t(m)] = offset + int64_t(out.size());
    appendf(out, "%" PRId64 " 0 obj\n<</Type/Metadata /Subtype/XML /Length %zu>>\nstream\n", m,
            xmp.size());
    out += xmp;
    out += "endstream\nendobj\n";

    const std::string pdfDate = QVJpeg2PDFDateForPDF(isoDate);
    xref[size_t(m + 1)] = offset + int64_t(out.size());
    appendf(out, "%" PRId64 " 0 obj\n<<\n", m + 1);
    out += "/Title " + QVJpeg2PDFPdfString(title) + "\n";
    out += "/Author " + QVJpeg2PDFPdfString(author) + "\n";
    out += "/Keywords " + QVJpeg2PDFPdfString(keywords) + "\n";
    out += "/Subject " + QVJpeg2PDFPdfString(subject) + "\n";
    out += "/Producer " + QVJpeg2PDFPdfString(kQVJpeg2PDFProducer) + "\n";
    out += "/Creator " + QVJpeg2PDFPdfString(creator) + "\n";
    out += "/CreationDate " + QVJpeg2PDFPdfString(("D:" + pdfDate).c_str()) + "\n";
    out += "/ModDate " + QVJpeg2PDFPdfString(("D:" + pdfDate).c_str()) + "\n";
    out += ">>\nendobj\n";

    xref[size_t(m + 2)] = offset + int64_t(out.size());
    appendf(out,
            "%" PRId64 " 0 obj\n<</Type/Catalog /Pages 1 0 R /Metadata %" PRId64 " 0 R>>\nendobj\n",
            m + 2, m);

    xref[1] = offset + int64_t(out.size());
    std::string kids;
    for (QVJpeg2PDFPage* page = document->firstPage; page; page = page->next) {
        appendf(kids, "%" PRId64 " 0 R ", page->pageObjectNumber);
    }
    if (!kids.empty()) {
        kids.pop_back();
    }
    appendf(out, "1 0 obj\n<</Type/Pages /Kids [%s] /Count %" PRIu64 ">>\nendobj\n", kids.c_str(),
            document->pageCount);

    const int64_t xrefStart = offset + int64_t(out.size());
    appendf(out, "xref\n0 %" PRId64 "\n", m + 3);
    appendf(out, "%010d 65535 f \n", 0);
    for (int64_t i = 1; i <= m + 2; ++i) {
        appendf(out, "%010" PRId64 " 00000 n \n", xref[size_t(i)]);
    }
    appendf(out, "trailer\n<</Root %" PRId64 " 0 R /Info %" PRId64 " 0 R /Size %" PRId64 ">>\n",
            m + 2, m + 1, m + 3);
    appendf(out, "startxref\n%" PRId64 "\n%%%%EOF\n", xrefStart);
}

int QVJpeg2PDF_GetFinalDocumentAndCleanup(QVJpeg2PDFDocument* document, FILE* file)
{
    if (!document) {
        return 1;
    }
    if (!file) {
        QVJpeg2PDF_FreeDocument(document);
        return 1;
    }
    if (!document->headerWritten) {
        writeBytes(document, file, document->header.data(), document->header.size());
        document->headerWritten = true;
    }
    for (QVJpeg2PDFPage* page = document->firstPage; page; page = page->next) {
        writePage(document, file, page);
    }
    writeBytes(document, file, document->endText.data(), document->endText.size());
    const bool failed = document->writeFailed;
    QVJpeg2PDF_FreeDocument(document);
    return failed ? 1 : 0;
}
