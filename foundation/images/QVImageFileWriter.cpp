#include "foundation/images/QVImageFileWriter.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/QVFileHandles.h"
#include "foundation/files/QVReplacingFile.h"
#include "foundation/images/CBmp.h"
#include "foundation/images/QVImageLimits.h"

namespace {

// BMP and TGA store sizes in fixed header fields.
constexpr int64_t kTgaMaxDimension = 65535;
constexpr uint64_t kBmpMaxFileBytes = 0xFFFFFFFFu;

constexpr double kMetresPerInch = 0.0254;

void putLE16(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void putLE32(unsigned char* at, uint32_t value)
{
    putLE16(at, value & 0xFFFF);
    putLE16(at + 2, value >> 16);
}

// Dots per inch to whole pixels per metre, as BMP and PNG store them; 0 when unknown.
uint32_t pixelsPerMetre(double dpi)
{
    if (!std::isfinite(dpi) || dpi <= 0) {
        return 0;
    }
    const double ppm = std::lround(dpi / kMetresPerInch);
    return ppm > 2147483647.0 ? 2147483647u : uint32_t(ppm);
}

} // namespace

namespace qvimagefile {

void RowOverWhite(const QVImageBuffer& image, int y, unsigned char* rgb)
{
    const unsigned char* source = Row(image, y);
    for (int x = 0; x < image.width; ++x, source += 4, rgb += 3) {
        const unsigned char alpha = source[3];
        if (alpha == 255) {
            rgb[0] = source[0];
            rgb[1] = source[1];
            rgb[2] = source[2];
        } else {
            rgb[0] = OverWhite(source[0], alpha);
            rgb[1] = OverWhite(source[1], alpha);
            rgb[2] = OverWhite(source[2], alpha);
        }
    }
}

bool IsOpaque(const QVImageBuffer& image)
{
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = Row(image, y);
        for (int x = 0; x < image.width; ++x) {
            if (row[size_t(x) * 4 + 3] != 255) {
                return false;
            }
        }
    }
    return true;
}

} // namespace qvimagefile

QVImageFileWriter::QVImageFileWriter(QVImageFileType type, QVImageResolution resolution,
                                     float quality)
    : type_(type), resolution_(resolution), quality_(quality)
{ }

void QVImageFileWriter::fail(const char* text)
{
    if (!failed_) {
        failed_ = true;
        failureText_ = text;
    }
}

bool QVImageFileWriter::TypeForName(const char* name, QVImageFileType* type)
{
    static const struct {
        const char* name;
        QVImageFileType type;
    } kNames[] = {
        {"jpg", QVImageFileType::JPEG},     {"jpeg", QVImageFileType::JPEG},
        {"png", QVImageFileType::PNG},      {"bmp", QVImageFileType::BMP},
        {"gif", QVImageFileType::GIF},      {"tif", QVImageFileType::TIFF},
        {"tiff", QVImageFileType::TIFF},    {"tga", QVImageFileType::TGA},
        {"jp2", QVImageFileType::JPEG2000},
    };
    if (!name) {
        return false;
    }
    for (const auto& entry : kNames) {
        if (strcasecmp(name, entry.name) == 0) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

bool QVImageFileWriter::write(const QVImageBuffer& image, const char* path)
{
    if (failed_) {
        return false;
    }
    size_t bytes;
    const int64_t rowBytes = int64_t(image.width) * 4;
    if (!image.pixels || !qvImageBufferSize(image.width, image.height, 4, &bytes) ||
        (image.stride >= 0 ? image.stride : -image.stride) < rowBytes) {
        fail("invalid pixel buffer");
        return false;
    }
    if (!path || !*path) {
        fail("no file name");
        return false;
    }
    // The encoders open the temporary by its name, as some of their libraries must.
    QVReplacingFile file(path);
    if (!file.ok()) {
        fail("cannot create the file");
        return false;
    }
    if (!encode(image, file.temporaryPath().c_str())) {
        fail("cannot encode the image");
    } else if (!file.commit()) {
        fail("cannot rename the file into place");
    }
    return !failed_;
}

bool QVImageFileWriter::encode(const QVImageBuffer& image, const char* path)
{
    switch (type_) {
    case QVImageFileType::JPEG:
        return writeJpeg(image, path);
    case QVImageFileType::PNG:
        return writePng(image, path);
    case QVImageFileType::BMP:
        return writeBmp(image, path);
    case QVImageFileType::GIF:
        return writeGif(image, path);
    case QVImageFileType::TIFF:
        return writeTiff(image, path);
    case QVImageFileType::TGA:
        return writeTga(image, path);
    case QVImageFileType::JPEG2000:
        return writeJpeg2000(image, path);
    }
    return false;
}

bool QVImageFileWriter::writeBmp(const QVImageBuffer& image, const char* path)
{
    // 24-bit BI_RGB, rows bottom-up, each padded to 4 bytes (the layout CBmp reads back).
    const uint32_t stride = CBmp::RowStride(uint32_t(image.width));
    const uint64_t imageBytes = uint64_t(stride) * uint32_t(image.height);
    if (imageBytes + CBmp::kHeaderSize > kBmpMaxFileBytes) {
        fail("image too large for BMP");
        return false;
    }
    unsigned char header[CBmp::kHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    putLE32(header + 2, uint32_t(imageBytes + CBmp::kHeaderSize));
    putLE32(header + 10, uint32_t(CBmp::kHeaderSize));
    unsigned char* info = header + CBmp::kFileHeaderSize;
    putLE32(info + 0, uint32_t(CBmp::kInfoHeaderSize));
    putLE32(info + 4, uint32_t(image.width));
    putLE32(info + 8, uint32_t(image.height));
    putLE16(info + 12, 1);
    putLE16(info + 14, 24);
    putLE32(info + 20, uint32_t(imageBytes));
    putLE32(info + 24, pixelsPerMetre(resolution_.horizontal));
    putLE32(info + 28, pixelsPerMetre(resolution_.vertical));

    QVUniqueFile file(std::fopen(path, "wb"));
    if (!file || std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) {
        fail("cannot write the BMP header");
        return false;
    }
    std::vector<unsigned char> rgb(size_t(image.width) * 3);
    std::vector<unsigned char> row(stride, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        qvimagefile::RowOverWhite(image, y, rgb.data());
        for (size_t x = 0; x < size_t(image.width); ++x) {
            row[x * 3] = rgb[x * 3 + 2];
            row[x * 3 + 1] = rgb[x * 3 + 1];
            row[x * 3 + 2] = rgb[x * 3];
        }
        if (std::fwrite(row.data(), 1, stride, file.get()) != stride) {
            fail("cannot write BMP rows");
            return false;
        }
    }
    if (!QVCloseFile(file)) {
        fail("cannot close the BMP file");
        return false;
    }
    return true;
}

bool QVImageFileWriter::writeTga(const QVImageBuffer& image, const char* path)
{
    if (image.width > kTgaMaxDimension || image.height > kTgaMaxDimension) {
        fail("image too large for TGA");
        return false;
    }
    const bool alpha = !qvimagefile::IsOpaque(image);
    const int depth = alpha ? 4 : 3;
    // Uncompressed true-colour (type 2), top-left origin (descriptor bit 5), B,G,R[,A].
    unsigned char header[18] = {};
    header[2] = 2;
    putLE16(header + 12, uint32_t(image.width));
    putLE16(header + 14, uint32_t(image.height));
    header[16] = static_cast<unsigned char>(depth * 8);
    header[17] = static_cast<unsigned char>(0x20 | (alpha ? 8 : 0));

    QVUniqueFile file(std::fopen(path, "wb"));
    if (!file || std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) {
        fail("cannot write the TGA header");
        return false;
    }
    std::vector<unsigned char> row(size_t(image.width) * depth);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* source = qvimagefile::Row(image, y);
        unsigned char* out = row.data();
        for (int x = 0; x < image.width; ++x, source += 4, out += depth) {
            out[0] = source[2];
            out[1] = source[1];
            out[2] = source[0];
            if (alpha) {
                out[3] = source[3];
            }
        }
        if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) {
            fail("cannot write TGA rows");
            return false;
        }
    }
    // The version 2 footer (no extension or developer area) lets readers recognise the file.
    static const unsigned char kFooter[26] = {0,   0,   0,   0,   0,   0,   0,   0,   'T',
                                              'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N',
                                              '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    if (std::fwrite(kFooter, 1, sizeof kFooter, file.get()) != sizeof kFooter ||
        !QVCloseFile(file)) {
        fail("cannot finish the TGA file");
        return false;
    }
    return true;
}
