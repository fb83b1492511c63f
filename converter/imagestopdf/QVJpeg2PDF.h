#pragma once
// The images-to-PDF writer: one page per picture, in a PDF 1.4 file with XMP metadata, an
// information dictionary, a cross-reference table and a trailer. JPEG files are embedded
// unchanged as DCT image XObjects; every other picture keeps its samples losslessly, compressed
// with Flate (PNG image data as it is where it can be), 1-bit pictures coded as CCITT Group 4,
// with an SMask where the picture has clear parts. A family of plain functions around one
// document record; no global state, so separate documents may be built on separate threads.
//
// Order: QVJpeg2PDF_BeginDocument, optionally QVJpeg2PDF_StreamTo (pages then go to the file as
// they are added, so memory does not grow with the page count), QVJpeg2PDF_AddImage /
// QVJpeg2PDF_AddJpeg (or QVJpeg2PDF_insertImageFile, QVJpeg2PDF_AddImageFile) per page,
// QVJpeg2PDF_EndDocument, then QVJpeg2PDF_GetFinalDocumentAndCleanup, which frees the document.
// QVJpeg2PDFConvert does all of it for a list of files.
//
// Every value read from an image file is checked against the file before it is used; sizes and
// offsets are 64-bit throughout, also where they are printed into the PDF.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Page orientation: 0 automatic, 1 portrait (the page as given), 2 landscape (turned); any value
// other than 0 and 1 acts as 2.
typedef int QVPageOrientation;
// Scale method: 0 fit, 1 fit width, 2 fit height, 3 reduce, 4 reduce width, 5 reduce height,
// 6 none; any value above 6 acts as 6.
typedef int QVScaleMethod;

// The colour model an image XObject is declared in.
enum QVJpeg2PDFColour {
    QVJpeg2PDFColourGray = 0,
    QVJpeg2PDFColourRGB = 1,
    QVJpeg2PDFColourCMYK = 2,
    // CMYK whose samples are stored inverted (an Adobe APP14 segment says so): declared with
    // Decode [1 0 1 0 1 0 1 0] so that readers show the colours the file means.
    QVJpeg2PDFColourCMYKInverted = 3,
    // Indices into an R,G,B palette.
    QVJpeg2PDFColourIndexed = 4,
};

// How an image's data is written.
enum class QVJpeg2PDFEncoding {
    DCT,      // a JPEG file as it is
    Flate,    // the samples compressed with zlib
    FlatePng, // zlib of rows that begin with their PNG filter byte (PNG image data as it is)
    FaxG4,    // 1-bit samples coded as CCITT Group 4 (K -1)
};

// One picture for a page. The data is borrowed for the call and copied.
struct QVJpeg2PDFImage {
    uint64_t width = 0;
    uint64_t height = 0;
    QVJpeg2PDFColour colour = QVJpeg2PDFColourRGB;
    // 8 for DCT; 1 for FaxG4; 1, 2, 4 or 8 for Flate and FlatePng.
    int bitsPerComponent = 8;
    // Indexed: R,G,B per entry, 1 to 256 entries.
    std::string palette;
    QVJpeg2PDFEncoding encoding = QVJpeg2PDFEncoding::Flate;
    const unsigned char* data = nullptr;
    uint64_t dataSize = 0;
    // The alpha plane, 8-bit samples of width x height compressed with zlib (Flate), or filtered
    // rows compressed (FlatePng); null for none.
    const unsigned char* alpha = nullptr;
    uint64_t alphaSize = 0;
    QVJpeg2PDFEncoding alphaEncoding = QVJpeg2PDFEncoding::Flate;
    double horizontalDpi = 0;
    double verticalDpi = 0;
    // Exif orientation, 1 to 8: how the stored rows are turned or mirrored on the page so that
    // the picture stands upright (1 as stored, 6 a quarter turn clockwise).
    int exifOrientation = 1;
};

// Five objects a page (six with an SMask), plus objects 0 and 1 and the three objects of the
// end, keep every object number of a document within the range its writers have always used.
constexpr uint64_t kQVJpeg2PDFMaxPages = 15256;
// Image dimensions are 16-bit values in the formats' headers.
constexpr uint64_t kQVJpeg2PDFMaxDimension = 65535;
// A cross-reference entry holds a 10-digit offset: a document may not grow past it.
constexpr int64_t kQVJpeg2PDFMaxOffset = 9999999999LL;
// One image file is read whole into memory; 1 GiB is far above any image of 65,535 pixels a
// side that a page can show, and keeps a forged size from asking for more.
constexpr uint64_t kQVJpeg2PDFMaxFileBytes = uint64_t(1) << 30;
// The resolution of a picture whose file states none, as other image-to-PDF tools take it.
constexpr double kQVJpeg2PDFDefaultDpi = 96;

struct QVJpeg2PDFPage {
    QVJpeg2PDFPage* next = nullptr;
    // The image's data as written; released once written.
    std::vector<unsigned char> imageData;
    uint64_t imageDataSize = 0;
    uint64_t imageWidth = 0;
    uint64_t imageHeight = 0;
    int64_t pageObjectNumber = 0;
    // The image object up to and including "stream\n".
    std::string head;
    // "\nendstream\nendobj\n" and the page, contents, length and resources objects, and the
    // SMask object when there is one.
    std::string tail;
};

// A page its caller lays out: the page's size in points and the matrix "a b c d e f" that draws
// the image's unit square on it (the image as stored, first row at the square's top).
struct QVJpeg2PDFPageBox {
    double width = 0;
    double height = 0;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
};

// Asked for the page of each picture added while it is set, with the picture's stored pixel
// size: fills the box and answers true, or answers false to leave the picture out (the add then
// fails). A box without a positive finite size or with a matrix that is not finite is refused.
using QVJpeg2PDFPageBoxProvider =
    std::function<bool(uint64_t pixelWidth, uint64_t pixelHeight, QVJpeg2PDFPageBox* box)>;

struct QVJpeg2PDFDocument {
    QVJpeg2PDFPage* firstPage = nullptr;
    QVJpeg2PDFPage* lastPage = nullptr;
    uint64_t pageCount = 0;
    std::string header;
    std::string endText;
    // Entry n is the byte offset of object n (entry 0 is the free-list head).
    std::vector<int64_t> xrefOffsets;
    uint64_t pageWidth = 0; // points
    uint64_t pageHeight = 0;
    int64_t nextObjectNumber = 2;
    int64_t fileOffset = 0;
    int64_t imageCounter = 0;
    double margin = 0;          // inches
    double availableWidth = 0;  // points
    double availableHeight = 0; // points
    // Set by QVJpeg2PDF_StreamTo: pages already written there have left memory. Borrowed.
    FILE* sink = nullptr;
    bool headerWritten = false;
    // Sticky: a failed write makes the final write fail.
    bool writeFailed = false;
    // When set, pages take the caller's box and matrix instead of the orientation, scale
    // method and crop flags of the add calls.
    QVJpeg2PDFPageBoxProvider pageBox;
};

// The whole conversion (see the .cpp for the steps). files holds count UTF-8 paths of image
// files (JPEG, PNG, BMP, GIF, TIFF); cancel is required; errorInfo (1,024 bytes) receives the
// failure text, or is null. Nothing is written when the output is one of the files or a folder
// (QVOutputOverInputRefusal). The output is written under a temporary name beside outputPath
// and renamed over it when complete, so a failed run leaves an earlier file as it was. A file
// that is no image this writer reads, or that does not decode, fails the run with its name and
// the reason. 1 when the PDF was written, 0 otherwise.
int QVJpeg2PDFConvert(const char* const* files, int count, const char* outputPath,
                      bool paperSizeAuto, double pageWidth, double pageHeight, double pageMargins,
                      QVPageOrientation orientation, QVScaleMethod scaleMethod, bool cropWidth,
                      bool cropHeight, const char* title, const char* author, const char* keywords,
                      const char* subject, const char* creator, const std::atomic<bool>* cancel,
                      char* errorInfo);

// A new empty document for pages of the given size and margin (inches); owned by the caller,
// freed by QVJpeg2PDF_GetFinalDocumentAndCleanup (or QVJpeg2PDF_FreeDocument).
QVJpeg2PDFDocument* QVJpeg2PDF_BeginDocument(double pageWidth, double pageHeight, double margin);
// Frees a document and everything it owns without writing it.
void QVJpeg2PDF_FreeDocument(QVJpeg2PDFDocument* document);
// Writes the header and every page held so far to file (borrowed, open for writing at its
// start) and sends later pages there as they are added. False when a write failed.
bool QVJpeg2PDF_StreamTo(QVJpeg2PDFDocument* document, FILE* file);

// Reads the file (fileSize is not used) and adds a page for each of its pictures (each page of a
// TIFF, each frame of a GIF). 0 when the pages were added (pages past kQVJpeg2PDFMaxPages are
// skipped with a line on standard error), 1 when the file cannot be read or is not an image the
// writer can place. The crop flags come height first.
int QVJpeg2PDF_insertImageFile(const char* path, int64_t fileSize, QVJpeg2PDFDocument* document,
                               QVPageOrientation orientation, QVScaleMethod scaleMethod,
                               bool cropHeight, bool cropWidth);
// The same for a file already in memory (the fuzz target and tests use it).
int QVJpeg2PDF_insertImageData(const unsigned char* data, uint64_t size,
                               QVJpeg2PDFDocument* document, QVPageOrientation orientation,
                               QVScaleMethod scaleMethod, bool cropHeight, bool cropWidth);
// The same with the reason for a refusal: true when the pages were added, otherwise false with
// *reason (may be null) saying why, e.g. "Premature end of JPEG file".
bool QVJpeg2PDF_AddImageFile(const unsigned char* data, uint64_t size, QVJpeg2PDFDocument* document,
                             QVPageOrientation orientation, QVScaleMethod scaleMethod,
                             bool cropHeight, bool cropWidth, std::string* reason);

// Add one page; the data is copied. 0, or 1 when the document is null, full, or the image
// cannot be placed (dimensions of 0 or above 65,535, a resolution that is not positive, data
// that does not fit its description, the file would outgrow its offsets). AddJpeg places an
// upright JPEG of the given size and colours.
int QVJpeg2PDF_AddImage(QVJpeg2PDFDocument* document, const QVJpeg2PDFImage& image,
                        QVPageOrientation orientation, QVScaleMethod scaleMethod, bool cropHeight,
                        bool cropWidth);
int QVJpeg2PDF_AddJpeg(QVJpeg2PDFDocument* document, uint64_t width, uint64_t height,
                       uint64_t dataSize, const unsigned char* data, QVJpeg2PDFColour colour,
                       double horizontalDpi, double verticalDpi, QVPageOrientation orientation,
                       QVScaleMethod scaleMethod, bool cropHeight, bool cropWidth);

// Builds the end text. date is the ISO date with a colon in its offset
// ("2024-01-02T03:04:05+08:00"); the texts may be null (empty). Texts are escaped for the
// information dictionary and the XMP packet.
void QVJpeg2PDF_EndDocument(QVJpeg2PDFDocument* document, const char* date, const char* title,
                            const char* author, const char* keywords, const char* subject,
                            const char* creator);

// Writes what is left of the document (header, pages not yet streamed, end text) to file and
// frees the document in every case. 0 when written, 1 when the document or file is null or a
// write failed.
int QVJpeg2PDF_GetFinalDocumentAndCleanup(QVJpeg2PDFDocument* document, FILE* file);

// The producer text written into the information dictionary and the XMP packet.
extern const char* const kQVJpeg2PDFProducer;
