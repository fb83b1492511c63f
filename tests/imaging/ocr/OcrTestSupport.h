#pragma once
// Helpers of the OCR tests: the built language-data folder, page buffers drawn in memory, and
// pages with known text drawn by tests/fixtures/ocr/make_scan.py into a test's own folder.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/ocr/QVOCRImageBuffer.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace ocrtest {

inline std::string tessdata()
{
    return testsupport::resourceRoot() + "/Resources.bundle/QVPDFOCR.bundle/tessdata";
}

// A white RGBA page of malloc'd pixels (ownership passes with the buffer).
inline QVOCRImageBuffer whitePage(int width, int height, int dpi = 300)
{
    QVOCRImageBuffer b;
    b.width = width;
    b.height = height;
    b.bytesPerPixel = 4;
    b.bytesPerRow = width * 4;
    b.dpi = dpi;
    b.orientation = QVOCRImageOrientationRGBA;
    b.pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * height * 4));
    std::memset(b.pixels, 255, static_cast<size_t>(width) * height * 4);
    return b;
}

inline void fillRect(QVOCRImageBuffer& b, int x, int y, int w, int h, unsigned char r,
                     unsigned char g, unsigned char bl)
{
    for (int row = y; row < y + h && row < b.height; ++row) {
        for (int col = x; col < x + w && col < b.width; ++col) {
            unsigned char* p = b.pixels + static_cast<size_t>(row) * b.bytesPerRow + col * 4;
            p[0] = r;
            p[1] = g;
            p[2] = bl;
            p[3] = 255;
        }
    }
}

// Runs make_scan.py on the JSON spec (its "out" is set here); the file's path.
inline std::string drawScan(const testsupport::TempFolder& folder, const std::string& name,
                            const std::string& specBody)
{
    const std::string out = folder.file(name);
    const std::string specPath = folder.file(name + ".json");
    FILE* f = std::fopen(specPath.c_str(), "w");
    if (f == nullptr) {
        return "";
    }
    std::fprintf(f, "{\"out\": \"%s\", %s}", out.c_str(), specBody.c_str());
    std::fclose(f);
    const testsupport::RunResult r = testsupport::runProgram(
        {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/ocr/make_scan.py", specPath});
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
}

// The PNG file's pixels as a page buffer (empty when it cannot be read).
inline QVOCRImageBuffer loadPage(const std::string& path)
{
    Pix* pix = pixRead(path.c_str());
    QVOCRImageBuffer b = imageBufferFromPix(pix);
    pixDestroy(&pix);
    return b;
}

} // namespace ocrtest
