// Decoding a scanned page: a 300 dpi A4 page (2480 x 3508 pixels) as baseline and progressive
// JPEG through DCTStream, and as Group 3 2-D and Group 4 fax through CCITTFaxStream, each against
// libjpeg or libtiff decoding the same data in the same run. The page is generated: lines of
// glyph-like marks over a light background with a photograph-like area; libjpeg and libtiff
// encode it once.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/streams/MemStream.h"
#include "pdf/streams/dct/DCTStream.h"
#include "pdf/streams/fax/CCITTFaxStream.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

// The page's ink, one byte per pixel (1 ink, 0 paper): text lines of glyph-like marks.
std::vector<unsigned char> makeInk()
{
    std::vector<unsigned char> ink(static_cast<size_t>(kWidth) * kHeight, 0);
    unsigned x = 2026;
    auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    for (int line = 300; line + 40 < kHeight - 300; line += 50) {
        int col = 250;
        while (col < kWidth - 280) {
            int glyph = 14 + static_cast<int>(next() % 16);
            int top = line + static_cast<int>(next() % 8);
            int bottom = line + 30 + static_cast<int>(next() % 6);
            // A glyph is two or three strokes of 3 to 4 pixels.
            int strokes = 2 + static_cast<int>(next() % 2);
            for (int s = 0; s < strokes; ++s) {
                int sx = col + static_cast<int>(next() % static_cast<unsigned>(glyph - 4));
                int w = 3 + static_cast<int>(next() % 2);
                bool horizontal = next() % 3 == 0;
                for (int yy = top; yy < bottom; ++yy) {
                    for (int xx = sx; xx < sx + w; ++xx) {
                        if (horizontal) {
                            ink[static_cast<size_t>(top + (yy - top) % 4) * kWidth + col +
                                (xx - sx) * glyph / w] = 1;
                        } else {
                            ink[static_cast<size_t>(yy) * kWidth + xx] = 1;
                        }
                    }
                }
            }
            col += glyph + 4 + (next() % 9 == 0 ? 25 : 0);
        }
    }
    return ink;
}

struct Page {
    std::vector<unsigned char> ink;
    std::string baseline, progressive; // JPEG files
    std::string g3Path, g4Path;        // TIFF files (one strip each)
    std::string g3Strip, g4Strip;      // their coded strips

    Page() : ink(makeInk())
    {
        baseline = encodeJpeg(false);
        progressive = encodeJpeg(true);
        g3Path = writeTiff(COMPRESSION_CCITTFAX3, &g3Strip);
        g4Path = writeTiff(COMPRESSION_CCITTFAX4, &g4Strip);
    }
    ~Page()
    {
        unlink(g3Path.c_str());
        unlink(g4Path.c_str());
    }

    std::string encodeJpeg(bool progressiveA)
    {
        std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                unsigned char* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
                bool photo = x > 1300 && x < 2200 && y > 2400 && y < 3100;
                int r = 245 - y / 200, g = 240 - x / 300, b = 230;
                if (photo) {
                    r = 128 + static_cast<int>(90 * std::sin(x / 37.0) * std::cos(y / 53.0));
                    g = 100 + (x * y) % 97;
                    b = 60 + static_cast<int>(50 * std::sin((x + y) / 19.0));
                }
                if (ink[static_cast<size_t>(y) * kWidth + x]) {
                    r = 20, g = 25, b = 60;
                }
                p[0] = static_cast<unsigned char>(r);
                p[1] = static_cast<unsigned char>(g);
                p[2] = static_cast<unsigned char>(b);
            }
        }
        jpeg_compress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        unsigned char* mem = nullptr;
        unsigned long memSize = 0;
        jpeg_mem_dest(&cinfo, &mem, &memSize);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 85, TRUE);
        if (progressiveA) {
            jpeg_simple_progression(&cinfo);
        }
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = &rgb[static_cast<size_t>(cinfo.next_scanline) * kWidth * 3];
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::string out(reinterpret_cast<char*>(mem), memSize);
        free(mem);
        return out;
    }

    std::string writeTiff(int compression, std::string* strip)
    {
        char path[] = "/tmp/bench-imagedecode-XXXXXX";
        int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
        }
        TIFF* tif = TIFFOpen(path, "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        if (compression == COMPRESSION_CCITTFAX3) {
            TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
        }
        std::vector<unsigned char> row((kWidth + 7) / 8);
        for (int y = 0; y < kHeight; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < kWidth; ++x) {
                if (ink[static_cast<size_t>(y) * kWidth + x]) {
                    row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
                }
            }
            TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
        }
        TIFFClose(tif);
        tif = TIFFOpen(path, "r");
        uint64_t* counts = nullptr;
        TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
        strip->resize(counts[0]);
        TIFFReadRawStrip(tif, 0, strip->data(), static_cast<tmsize_t>(strip->size()));
        TIFFClose(tif);
        return path;
    }
};

const Page& page()
{
    static const Page p;
    return p;
}

// Reads a stream to its end in blocks, as ImageStream reads rows; answers the byte count.
size_t drain(Stream* s, std::vector<char>& buf)
{
    s->reset();
    size_t total = 0;
    int n;
    while ((n = s->getBlock(buf.data(), static_cast<int>(buf.size()))) > 0) {
        total += static_cast<size_t>(n);
    }
    s->close();
    return total;
}

void BM_DCTStream(benchmark::State& state, bool progressive)
{
    std::string data = progressive ? page().progressive : page().baseline;
    std::vector<char> buf(kWidth * 3);
    for (auto _ : state) {
        DCTStream s(new MemStream(data.data(), 0, static_cast<unsigned>(data.size()), nullptr), -1);
        size_t n = drain(&s, buf);
        if (n != static_cast<size_t>(kWidth) * kHeight * 3) {
            state.SkipWithError("short image");
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["coded_bytes"] = static_cast<double>(data.size());
}

void BM_Libjpeg(benchmark::State& state, bool progressive)
{
    std::string data = progressive ? page().progressive : page().baseline;
    std::vector<unsigned char> row(kWidth * 3);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                     static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
        // As the engine decodes: integer IDCT, chroma samples repeated.
        cinfo.dct_method = JDCT_ISLOW;
        cinfo.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&cinfo, &r, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_CCITTFaxStream(benchmark::State& state, bool g4)
{
    std::string data = g4 ? page().g4Strip : page().g3Strip;
    std::vector<char> buf((kWidth + 7) / 8);
    for (auto _ : state) {
        CCITTFaxStream s(new MemStream(data.data(), 0, static_cast<unsigned>(data.size()), nullptr),
                         g4 ? -1 : 1, !g4, false, kWidth, kHeight, true, true);
        size_t n = drain(&s, buf);
        if (n != static_cast<size_t>((kWidth + 7) / 8) * kHeight) {
            state.SkipWithError("short image");
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["coded_bytes"] = static_cast<double>(data.size());
}

void BM_Libtiff(benchmark::State& state, bool g4)
{
    const std::string& path = g4 ? page().g4Path : page().g3Path;
    std::vector<unsigned char> image(static_cast<size_t>((kWidth + 7) / 8) * kHeight);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        tmsize_t n =
            TIFFReadEncodedStrip(tif, 0, image.data(), static_cast<tmsize_t>(image.size()));
        TIFFClose(tif);
        if (n != static_cast<tmsize_t>(image.size())) {
            state.SkipWithError("short image");
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(BM_DCTStream, baseline, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libjpeg, baseline, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DCTStream, progressive, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libjpeg, progressive, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CCITTFaxStream, g3_2d, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libtiff, g3_2d, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CCITTFaxStream, g4, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libtiff, g4, true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
