// The images-to-PDF writer's image readers: JPEG headers (segments, frame header, JFIF density,
// Exif, Adobe marker) and the decode check, PNG, BMP, GIF and TIFF files through the readers of
// foundation/images/readers, the encoding of their pictures (Flate, PNG filters, Group 4, SMask),
// followed by the placement and writing of the pages. The first byte chooses the orientation and
// scale method; the rest is the file. The written PDF must hold a cross-reference entry for
// every object it numbers.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "converter/imagestopdf/QVJpeg2PDF.h"
#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

VC_FUZZ_TARGET(imagestopdf)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size < 1) {
        return 0;
    }
    const int orientation = data[0] % 3;
    const int scale = (data[0] >> 2) % 8;
    const bool crop = (data[0] & 0x80) != 0;
    const unsigned char* file = data + 1;
    const uint64_t length = size - 1;

    uint64_t width = 0, height = 0;
    int bits = 0;
    double hdpi = 0, vdpi = 0;
    if (get_jpeg_size(file, length, &width, &height, &bits, &hdpi, &vdpi) == 1 &&
        (!(hdpi > 0) || !(vdpi > 0) || width > 65535 || height > 65535)) {
        abort();
    }

    QVJpeg2PDFDocument* document = QVJpeg2PDF_BeginDocument(8.27, 11.69, 0.25);
    QVJpeg2PDF_insertImageData(file, length, document, orientation, scale, crop, crop);
    // Objects 0 to nextObjectNumber - 1 and the end's three.
    const int64_t entries = document->nextObjectNumber + 3;
    QVJpeg2PDF_EndDocument(document, "2024-01-02T03:04:05+08:00", "t", "a", "k", "s", "c");
    char* buffer = nullptr;
    size_t written = 0;
    FILE* memory = open_memstream(&buffer, &written);
    if (!memory) {
        QVJpeg2PDF_FreeDocument(document);
        return 0;
    }
    const int result = QVJpeg2PDF_GetFinalDocumentAndCleanup(document, memory);
    fclose(memory);
    const std::string pdf(buffer, written);
    free(buffer);
    const std::string size_entry = "/Size " + std::to_string(entries) + ">>";
    if (result != 0 || pdf.find(size_entry) == std::string::npos) {
        abort();
    }
    return 0;
}
