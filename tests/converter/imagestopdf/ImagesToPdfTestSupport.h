#pragma once
// Helpers of the images-to-PDF tests: whole JPEG files with the segments a test needs, JPEG
// headers and BMP files made byte by byte, and a check of a written PDF's cross-reference table.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/images/QVJpegUtils.h"
#include "tests/support/FolderNames.h"

namespace imgpdftest {

inline std::string be16(int v)
{
    return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

inline std::string le16(int v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string le32(int64_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
}

// A JFIF APP0 segment: units 0 aspect only, 1 dots per inch, 2 dots per centimetre.
inline std::string jfif(int units, int x, int y)
{
    return std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01", 11) + static_cast<char>(units) +
           be16(x) + be16(y) + std::string(2, '\0');
}

// An Exif APP1 segment: a little-endian TIFF structure whose one directory gives the
// orientation (0: none) and, when dpi is above 0, the resolution in dots per inch.
inline std::string exifSegment(int orientation, int dpi = 0)
{
    std::string tiff = std::string("II*\0", 4) + le32(8);
    const int entries = (orientation > 0 ? 1 : 0) + (dpi > 0 ? 3 : 0);
    const int rationals = 8 + 2 + 12 * entries + 4;
    tiff += le16(entries);
    auto entry = [&](int tag, int type, int64_t value) {
        tiff += le16(tag) + le16(type) + le32(1) + le32(value);
    };
    if (orientation > 0) {
        entry(0x0112, 3, orientation);
    }
    if (dpi > 0) {
        entry(0x011A, 5, rationals);
        entry(0x011B, 5, rationals);
        entry(0x0128, 3, 2);
    }
    tiff += le32(0);
    if (dpi > 0) {
        tiff += le32(dpi) + le32(1);
    }
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    return std::string("\xFF\xE1", 2) + be16(int(body.size()) + 2) + body;
}

// An Adobe APP14 segment (transform 2: YCCK), which marks CMYK samples as inverted.
inline std::string adobe()
{
    return std::string("\xFF\xEE\x00\x0E"
                       "Adobe\x00\x64\x00\x00\x00\x00\x02",
                       16);
}

// Start marker, the segments, a baseline frame header and the end marker.
inline std::string jpegHeader(int width, int height, int components, const std::string& segments,
                              int precision = 8)
{
    std::string frame = std::string("\xFF\xC0", 2) + be16(8 + 3 * components) +
                        static_cast<char>(precision) + be16(height) + be16(width) +
                        static_cast<char>(components);
    for (int i = 0; i < components; ++i) {
        frame += std::string{static_cast<char>(i + 1), 0x11, 0};
    }
    return std::string("\xFF\xD8", 2) + segments + frame + std::string("\xFF\xD9", 2);
}

// A whole JPEG of width x height pixels (1 gray, 3 RGB or 4 CMYK components, smooth values)
// that decodes, with segments standing right after the start marker in place of libjpeg's own
// JFIF or Adobe segment.
inline std::string jpegFile(int width, int height, int components, const std::string& segments)
{
    jpeg_compress_struct cinfo{};
    QVJpegErrorManager errors;
    cinfo.err = qvJpegErrorManagerInit(&errors, jpeg_error_exit);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        ADD_FAILURE() << "libjpeg failed";
        return std::string();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    cinfo.write_JFIF_header = FALSE;
    cinfo.write_Adobe_marker = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<unsigned char>((i + cinfo.next_scanline) % 200);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string file(reinterpret_cast<const char*>(buffer), size);
    free(buffer);
    return file.substr(0, 2) + segments + file.substr(2);
}

// The 54 header bytes of a BMP (file header and 40-byte info header) without palette or rows.
inline std::string bmpHeader(int64_t width, int64_t height, int bits, int64_t pixelOffset = 54,
                             int64_t ppm = 0, int64_t paletteSize = 0, int64_t fileSize = 0)
{
    return std::string("BM") + le32(fileSize) + le32(0) + le32(pixelOffset) + le32(40) +
           le32(width) + le32(height) + le16(1) + le16(bits) + le32(0) + le32(0) + le32(ppm) +
           le32(ppm) + le32(paletteSize) + le32(0);
}

// A 24-bit BMP from R,G,B rows given top row first (empty: black), rows stored bottom-up as
// B,G,R padded to 4 bytes.
inline std::string bmp24(int width, int height, int64_t ppm, const std::vector<unsigned char>& rgb)
{
    const int stride = (width * 3 + 3) / 4 * 4;
    std::string rows;
    for (int y = height - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < width && !rgb.empty(); ++x) {
            const size_t at = static_cast<size_t>((y * width + x) * 3);
            row[static_cast<size_t>(3 * x)] = static_cast<char>(rgb[at + 2]);
            row[static_cast<size_t>(3 * x + 1)] = static_cast<char>(rgb[at + 1]);
            row[static_cast<size_t>(3 * x + 2)] = static_cast<char>(rgb[at]);
        }
        rows += row;
    }
    return bmpHeader(width, height, 24, 54, ppm, 0, 54 + static_cast<int64_t>(rows.size())) + rows;
}

// An 8-bit BMP with a palette of R,G,B entries and index rows given top row first.
inline std::string bmp8(int width, int height, const std::vector<std::vector<int>>& palette,
                        const std::vector<unsigned char>& indices)
{
    std::string table;
    for (const std::vector<int>& entry : palette) {
        table += std::string{static_cast<char>(entry[2]), static_cast<char>(entry[1]),
                             static_cast<char>(entry[0]), 0};
    }
    const int stride = (width + 3) / 4 * 4;
    std::string rows;
    for (int y = height - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x)] =
                static_cast<char>(indices[static_cast<size_t>(y * width + x)]);
        }
        rows += row;
    }
    const int64_t offset = 54 + static_cast<int64_t>(table.size());
    return bmpHeader(width, height, 8, offset, 0, static_cast<int64_t>(palette.size()),
                     offset + static_cast<int64_t>(rows.size())) +
           table + rows;
}

// Checks the trailer's startxref and every cross-reference entry (20 bytes, pointing at
// "N 0 obj"); answers the number of entries, or -1 when the table cannot be found.
inline int checkCrossReferences(const std::string& pdf)
{
    const size_t start = pdf.rfind("startxref\n");
    if (start == std::string::npos) {
        ADD_FAILURE() << "no startxref";
        return -1;
    }
    const size_t xref = std::strtoull(pdf.c_str() + start + 10, nullptr, 10);
    if (pdf.compare(xref, 7, "xref\n0 ") != 0) {
        ADD_FAILURE() << "startxref does not point at the table";
        return -1;
    }
    char* end = nullptr;
    const long count = std::strtol(pdf.c_str() + xref + 7, &end, 10);
    size_t entry = static_cast<size_t>(end - pdf.c_str()) + 1;
    EXPECT_EQ(pdf.compare(entry, 20, "0000000000 65535 f \n"), 0);
    for (long i = 1; i < count; ++i) {
        entry += 20;
        const std::string line = pdf.substr(entry, 20);
        EXPECT_EQ(line.size(), 20u);
        EXPECT_EQ(line.substr(10), " 00000 n \n") << "entry " << i;
        const size_t offset = std::strtoull(line.c_str(), nullptr, 10);
        const std::string object = std::to_string(i) + " 0 obj";
        EXPECT_EQ(pdf.compare(offset, object.size(), object), 0) << "entry " << i;
    }
    EXPECT_EQ(pdf.compare(entry + 20, 8, "trailer\n"), 0);
    return static_cast<int>(count);
}

inline bool fileExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace imgpdftest
