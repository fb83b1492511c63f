#pragma once
// JPEG 2000 images made at test time by opj_compress from a picture drawn here, in a private
// folder of the test's own: the picture, its encoding, opj_decompress's decoding of it and a
// one-page PDF that shows it as an image XObject. Shared by the decoder's and pdf-inspect's
// comparisons with the peers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/PdfBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

// One encoding of the test picture.
struct JPXPeerCase {
    std::string name;
    int width, height;
    int bits;            // 8 or 16 per sample
    std::string ext;     // "jp2" (boxes) or "j2k" (bare codestream)
    std::string options; // opj_compress's coding options, separated by spaces
    bool lossless;
};

inline void PrintTo(const JPXPeerCase& c, std::ostream* os)
{
    *os << c.name;
}

// An RGB picture with the look of a photograph: soft gradients that differ per channel, waves
// and grain, so that swapped components, a wrong colour transform or a misplaced code-block,
// precinct or band all show. Samples are big-endian for 16 bits, as PNM has them.
inline std::string jpxTestPicture(int w, int h, int bits)
{
    const int maxval = (1 << bits) - 1;
    std::string data;
    data.reserve(size_t(w) * h * 3 * (bits > 8 ? 2 : 1));
    uint32_t seed = 0x2545F491u;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double u = double(x) / w, v = double(y) / h;
            double base[3] = {0.15 + 0.7 * u, 0.85 - 0.6 * v, 0.3 + 0.4 * u * v};
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                double grain = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.08;
                double wave = 0.06 * ((x * (c + 3) + y * (5 - c)) % 37) / 37.0;
                double f = base[c] + wave + grain;
                int s = static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * maxval));
                if (bits > 8) {
                    data.push_back(static_cast<char>(s >> 8));
                }
                data.push_back(static_cast<char>(s & 0xFF));
            }
        }
    }
    return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + std::to_string(maxval) +
           "\n" + data;
}

// A one-page PDF whose object 5 is the encoded image as an RGB image XObject.
inline std::string jpxTestPdf(const std::string& encoded, int w, int h, int bits)
{
    std::string size = std::to_string(w) + " " + std::to_string(h);
    std::string content =
        "q " + std::to_string(w) + " 0 0 " + std::to_string(h) + " 0 0 cm /Im0 Do Q";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size +
            "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
            std::to_string(h) + " /ColorSpace /DeviceRGB /BitsPerComponent " +
            std::to_string(bits) + " /Filter /JPXDecode /Length " + std::to_string(encoded.size()) +
            " >>\nstream\n" + encoded + "\nendstream",
    };
    return testsupport::pdfFromObjects(objects, "1.5");
}

// A private folder (0700 under $TMPDIR) holding one case's files; removed with everything in it.
class JPXPeerFiles {
public:
    explicit JPXPeerFiles(const JPXPeerCase& c) : testCase(c), dir(folder.path()) { }
    JPXPeerFiles(const JPXPeerFiles&) = delete;
    JPXPeerFiles& operator=(const JPXPeerFiles&) = delete;

    // Draws the picture and encodes it; false (with a test failure) when a step fails.
    bool make()
    {
        if (dir.empty()) {
            ADD_FAILURE() << "no temporary folder";
            return false;
        }
        picture = jpxTestPicture(testCase.width, testCase.height, testCase.bits);
        write("source.ppm", picture);
        std::vector<std::string> args = {"opj_compress", "-i", path("source.ppm"), "-o",
                                         path("image." + testCase.ext)};
        size_t start = 0;
        while (start < testCase.options.size()) {
            size_t end = testCase.options.find(' ', start);
            end = end == std::string::npos ? testCase.options.size() : end;
            if (end > start) {
                args.push_back(testCase.options.substr(start, end - start));
            }
            start = end + 1;
        }
        RunResult r = run(args);
        if (r.status != 0) {
            ADD_FAILURE() << "opj_compress: " << r.out << r.err;
            return false;
        }
        encoded = read("image." + testCase.ext);
        return !encoded.empty();
    }

    // opj_decompress's decoding of the encoded image, as PPM.
    std::string peerDecoding()
    {
        RunResult r =
            run({"opj_decompress", "-i", path("image." + testCase.ext), "-o", path("peer.ppm")});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return read("peer.ppm");
    }

    // The encoded image inside a PDF (object 5); answers the file's path.
    std::string pdf()
    {
        write("image.pdf", jpxTestPdf(encoded, testCase.width, testCase.height, testCase.bits));
        return path("image.pdf");
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string read(const std::string& name) const
    {
        std::ifstream f(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    void write(const std::string& name, const std::string& data) const
    {
        std::ofstream f(path(name), std::ios::binary);
        f << data;
    }

    const JPXPeerCase& testCase;
    testsupport::TempFolder folder{"vc-jpx"};
    std::string dir;
    std::string picture; // the source PPM
    std::string encoded; // the .jp2 or .j2k
};
