// The images-to-PDF document: pages as image XObjects with their page, contents, length and
// resources objects (and an SMask image), then the metadata, information, catalog and page-tree
// objects, the cross-reference table and the trailer (ISO 32000-1, 7.5: every cross-reference
// entry is exactly 20 bytes and points at the first byte of "N 0 obj").
#include "converter/imagestopdf/QVJpeg2PDF.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstring>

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

// "/ColorSpace..." of the image dictionary: a device space, or an indexed space whose lookup
// string is written in hexadecimal (ISO 32000-1, 8.6.6.3).
std::string colourSpace(const QVJpeg2PDFImage& image)
{
    std::string out = "/ColorSpace";
    if (image.colour != QVJpeg2PDFColourIndexed) {
        out += "/";
        out += colourName(image.colour);
        if (image.colour == QVJpeg2PDFColourCMYKInverted) {
            out += "/Decode[1 0 1 0 1 0 1 0]";
        }
        return out;
    }
    appendf(out, "[/Indexed/DeviceRGB %zu<", image.palette.size() / 3 - 1);
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : image.palette) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    out += ">]";
    return out;
}

// "/Filter..." and "/DecodeParms..." of an image dictionary for data of the encoding.
std::string filterOf(QVJpeg2PDFEncoding encoding, int colours, int bits, uint64_t width,
                     uint64_t height)
{
    std::string out;
    switch (encoding) {
    case QVJpeg2PDFEncoding::DCT:
        return "/Filter/DCTDecode";
    case QVJpeg2PDFEncoding::Flate:
        return "/Filter/FlateDecode";
    case QVJpeg2PDFEncoding::FlatePng:
        // Predictor 15: every row begins with its own PNG filter byte (ISO 32000-1, 7.4.4.4).
        appendf(out,
                "/Filter/FlateDecode/DecodeParms<</Predictor 15/Colors %d/BitsPerComponent "
                "%d/Columns %" PRIu64 ">>",
                colours, bits, width);
        return out;
    case QVJpeg2PDFEncoding::FaxG4:
        appendf(out,
                "/Filter/CCITTFaxDecode/DecodeParms<</K -1/Columns %" PRIu64 "/Rows %" PRIu64 ">>",
                width, height);
        return out;
    }
    return out;
}

int coloursOf(QVJpeg2PDFColour colour)
{
    switch (colour) {
    case QVJpeg2PDFColourRGB:
        return 3;
    case QVJpeg2PDFColourCMYK:
    case QVJpeg2PDFColourCMYKInverted:
        return 4;
    default:
        return 1;
    }
}

// "a b c d e f" of a matrix, each number but 0 with that many decimals.
std::string matrixText(const double (&m)[6], int decimals)
{
    std::string out;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            out += ' ';
        }
        if (m[i] == 0) {
            out += '0';
        } else {
            appendf(out, "%.*f", decimals, m[i]);
        }
    }
    return out;
}

// "a b c d e f" of the matrix that draws the image's unit square upright into a box of
// width x height points, for each Exif orientation (the image's first row is at the square's
// top, its first column at the left).
std::string orientedMatrix(int orientation, double width, double height)
{
    double m[6];
    switch (orientation) {
    case 2: // mirrored left to right
        m[0] = -width, m[1] = 0, m[2] = 0, m[3] = height, m[4] = width, m[5] = 0;
        break;
    case 3: // half a turn
        m[0] = -width, m[1] = 0, m[2] = 0, m[3] = -height, m[4] = width, m[5] = height;
        break;
    case 4: // mirrored top to bottom
        m[0] = width, m[1] = 0, m[2] = 0, m[3] = -height, m[4] = 0, m[5] = height;
        break;
    case 5: // rows become columns, first row on the left
        m[0] = 0, m[1] = -height, m[2] = -width, m[3] = 0, m[4] = width, m[5] = height;
        break;
    case 6: // a quarter turn clockwise
        m[0] = 0, m[1] = -height, m[2] = width, m[3] = 0, m[4] = 0, m[5] = height;
        break;
    case 7: // rows become columns, first row on the right, last column on top
        m[0] = 0, m[1] = height, m[2] = width, m[3] = 0, m[4] = 0, m[5] = 0;
        break;
    case 8: // a quarter turn anticlockwise
        m[0] = 0, m[1] = height, m[2] = -width, m[3] = 0, m[4] = width, m[5] = 0;
        break;
    default:
        m[0] = width, m[1] = 0, m[2] = 0, m[3] = height, m[4] = 0, m[5] = 0;
        break;
    }
    return matrixText(m, 2);
}

// A caller's page: a size a reader can show and a matrix of finite numbers.
bool usableBox(const QVJpeg2PDFPageBox& box)
{
    // ISO 32000-1, annex C.2: a page side may not pass 14,400 default units.
    constexpr double kMaxPageSide = 14400;
    if (!(box.width > 0 && box.width <= kMaxPageSide && box.height > 0 &&
          box.height <= kMaxPageSide)) {
        return false;
    }
    for (double value : box.matrix) {
        if (!std::isfinite(value) || std::fabs(value) > 1e9) {
            return false;
        }
    }
    return true;
}

// The bytes the image's data must hold when the writer can tell: the samples of a Flate image
// before compression cannot be counted here, nor coded data.
bool describedWell(const QVJpeg2PDFImage& image)
{
    const int bits = image.bitsPerComponent;
    switch (image.encoding) {
    case QVJpeg2PDFEncoding::DCT:
        if (bits != 8 || image.colour == QVJpeg2PDFColourIndexed) {
            return false;
        }
        break;
    case QVJpeg2PDFEncoding::FaxG4:
        if (bits != 1 || image.colour != QVJpeg2PDFColourGray) {
            return false;
        }
        break;
    default:
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
            return false;
        }
        if (bits != 8 && image.colour != QVJpeg2PDFColourGray &&
            image.colour != QVJpeg2PDFColourIndexed) {
            return false;
        }
        break;
    }
    if (image.colour == QVJpeg2PDFColourIndexed) {
        const size_t entries = image.palette.size() / 3;
        if (image.palette.size() % 3 != 0 || entries < 1 || entries > (size_t(1) << bits)) {
            return false;
        }
    }
    if (image.alpha != nullptr && image.alphaEncoding != QVJpeg2PDFEncoding::Flate &&
        image.alphaEncoding != QVJpeg2PDFEncoding::FlatePng) {
        return false;
    }
    return image.exifOrientation >= 1 && image.exifOrientation <= 8 &&
           (image.data != nullptr || image.dataSize == 0) &&
           (image.alpha != nullptr || image.alphaSize == 0);
}

int addImage(QVJpeg2PDFDocument* document, const QVJpeg2PDFImage& image,
             QVPageOrientation orientation, QVScaleMethod scaleMethod, bool cropHeight,
             bool cropWidth)
{
    if (!document) {
        return 1;
    }
    const bool isJpeg = image.encoding == QVJpeg2PDFEncoding::DCT;
    if (document->pageCount >= kQVJpeg2PDFMaxPages) {
        fprintf(stderr,
                "Add %s into PDF Skipped. Reason: Reached Max Page Number (%d) in single PDF.\n",
                isJpeg ? "JPEG" : "image", int(kQVJpeg2PDFMaxPages));
        return 1;
    }
    if (image.width == 0 || image.height == 0 || image.width > kQVJpeg2PDFMaxDimension ||
        image.height > kQVJpeg2PDFMaxDimension || !describedWell(image) ||
        !(image.horizontalDpi > 0) || !(image.verticalDpi > 0)) {
        return 1;
    }
    // Turned a quarter either way, the picture's width runs up the page.
    const bool across = image.exifOrientation >= 5;
    const double storedWidth = double(image.width) * kPointsPerInch / image.horizontalDpi;
    const double storedHeight = double(image.height) * kPointsPerInch / image.verticalDpi;
    Placement at;
    QVJpeg2PDFPageBox box;
    const bool callerBox = bool(document->pageBox);
    if (callerBox) {
        if (!document->pageBox(image.width, image.height, &box) || !usableBox(box)) {
            return 1;
        }
        at = {box.width, box.height, 0, 0, box.width, box.height};
    } else if (!place(document, across ? storedHeight : storedWidth,
                      across ? storedWidth : storedHeight, orientation, scaleMethod, cropHeight,
                      cropWidth, &at)) {
        return 1;
    }
    QVCLocaleScope cLocale;
    auto* page = new QVJpeg2PDFPage();
    const int64_t n = document->nextObjectNumber;
    const int64_t number = document->imageCounter;
    const bool masked = image.alpha != nullptr;
    const int64_t objects = masked ? 6 : 5;
    appendf(page->head,
            "\n%" PRId64 " 0 obj\n<</Type/XObject/Subtype/Image/Name/Im%" PRId64
            "%s/BitsPerComponent %d%s/Width %" PRIu64 "/Height %" PRIu64,
            n, number,
            filterOf(image.encoding, coloursOf(image.colour), image.bitsPerComponent, image.width,
                     image.height)
                .c_str(),
            image.bitsPerComponent, colourSpace(image).c_str(), image.width, image.height);
    if (masked) {
        appendf(page->head, "/SMask %" PRId64 " 0 R", n + 5);
    }
    appendf(page->head, "/Length %" PRIu64 ">>\nstream\n", image.dataSize);

    std::string content;
    if (callerBox) {
        appendf(content, "q\n%s cm\n/Im%" PRId64 " Do\nQ\n", matrixText(box.matrix, 4).c_str(),
                number);
    } else {
        appendf(content, "q\n1 0 0 1 %.2f %.2f cm\n%s cm\n/Im%" PRId64 " Do\nQ\n", at.x, at.y,
                orientedMatrix(image.exifOrientation, at.width, at.height).c_str(), number);
    }

    // Offsets of the objects after the image, relative to the start of the tail.
    int64_t offsets[5];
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
    const char* procSet = image.colour == QVJpeg2PDFColourGray      ? "ImageB"
                          : image.colour == QVJpeg2PDFColourIndexed ? "ImageI"
                                                                    : "ImageC";
    appendf(tail,
            "%" PRId64 " 0 obj\n<</ProcSet[/PDF/%s]/XObject<</Im%" PRId64 " %" PRId64
            " 0 R>>>>\nendobj\n",
            n + 4, procSet, number, n);
    offsets[4] = int64_t(tail.size());
    if (masked) {
        appendf(tail,
                "%" PRId64 " 0 obj\n<</Type/XObject/Subtype/Image%s/Width %" PRIu64
                "/Height %" PRIu64 "/ColorSpace/DeviceGray/BitsPerComponent 8/Length %" PRIu64
                ">>\nstream\n",
                n + 5, filterOf(image.alphaEncoding, 1, 8, image.width, image.height).c_str(),
                image.width, image.height, image.alphaSize);
        tail.append(reinterpret_cast<const char*>(image.alpha), size_t(image.alphaSize));
        tail += kEndStream;
    }

    const int64_t imageStart = document->fileOffset;
    const uint64_t dataSize = image.dataSize;
    // The data is bounded by the file size limit (a few times over for decoded samples), so
    // these sums cannot overflow.
    if (dataSize > kQVJpeg2PDFMaxFileBytes * 4 || image.alphaSize > kQVJpeg2PDFMaxFileBytes * 4) {
        delete page;
        return 1;
    }
    const int64_t tailStart = imageStart + int64_t(page->head.size()) + int64_t(dataSize);
    const int64_t end = tailStart + int64_t(tail.size());
    if (end > kQVJpeg2PDFMaxOffset) {
        delete page;
        return 1;
    }
    page->imageData.assign(image.data, image.data + dataSize);
    page->imageDataSize = dataSize;
    page->imageWidth = image.width;
    page->imageHeight = image.height;
    page->pageObjectNumber = n + 1;

    if (document->xrefOffsets.size() < size_t(n + objects)) {
        document->xrefOffsets.resize(size_t(n + objects), 0);
    }
    // The object text starts with a line end: the entry points at the number after it.
    document->xrefOffsets[size_t(n)] = imageStart + 1;
    for (int64_t i = 0; i + 1 < objects; ++i) {
        document->xrefOffsets[size_t(n + 1 + i)] = tailStart + offsets[i];
    }
    document->fileOffset = end;
    document->nextObjectNumber = n + objects;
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

int QVJpeg2PDF_AddImage(QVJpeg2PDFDocument* document, const QVJpeg2PDFImage& image,
                        QVPageOrientation orientation, QVScaleMethod scaleMethod, bool cropHeight,
                        bool cropWidth)
{
    return addImage(document, image, orientation, scaleMethod, cropHeight, cropWidth);
}

int QVJpeg2PDF_AddJpeg(QVJpeg2PDFDocument* document, uint64_t width, uint64_t height,
                       uint64_t dataSize, const unsigned char* data, QVJpeg2PDFColour colour,
                       double horizontalDpi, double verticalDpi, QVPageOrientation orientation,
                       QVScaleMethod scaleMethod, bool cropHeight, bool cropWidth)
{
    QVJpeg2PDFImage image;
    image.width = width;
    image.height = height;
    image.colour = colour;
    image.encoding = QVJpeg2PDFEncoding::DCT;
    image.data = data;
    image.dataSize = dataSize;
    image.horizontalDpi = horizontalDpi;
    image.verticalDpi = verticalDpi;
    return addImage(document, image, orientation, scaleMethod, cropHeight, cropWidth);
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
