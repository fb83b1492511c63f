#pragma once
// Helpers of the DCT decoder tests: fixtures, our decoding and libjpeg's decoding of the same data.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <jpeglib.h>

#include "pdf/streams/MemStream.h"
#include "pdf/streams/dct/DCTStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace dcttest {

inline std::string jpegFixture(const std::string& name)
{
    std::ifstream f(std::string(VC_FIXTURES_DIR) + "/dct/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Everything DCTStream delivers for data with the given ColorTransform parameter.
inline std::string decode(std::string data, int colorXform = -1, int blockSize = 0)
{
    DCTStream s(memStreamOver(data), colorXform);
    std::string out = blockSize > 0 ? readBlocks(&s, blockSize) : readAll(&s);
    s.close();
    return out;
}

// libjpeg's samples with its integer IDCT and without interpolating chroma (djpeg -dct int
// -nosmooth), in the given output colour space. Empty when libjpeg refuses the data.
struct PeerImage {
    int width = 0, height = 0, comps = 0;
    std::string samples;
};

struct PeerError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

inline void peerErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<PeerError*>(cinfo->err)->jump, 1);
}

inline void peerQuiet(j_common_ptr, int)
{ }

inline PeerImage libjpegDecode(const std::string& data, J_COLOR_SPACE space)
{
    PeerImage img;
    jpeg_decompress_struct cinfo;
    PeerError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = peerErrorExit;
    err.mgr.emit_message = peerQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return PeerImage();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = space;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    img.width = static_cast<int>(cinfo.output_width);
    img.height = static_cast<int>(cinfo.output_height);
    img.comps = cinfo.output_components;
    size_t stride = static_cast<size_t>(img.width) * img.comps;
    img.samples.resize(stride * img.height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&img.samples[stride * cinfo.output_scanline]);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return img;
}

// Largest difference between two sample strings of the same length, or -1 when they differ in
// length.
inline int maxDifference(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return -1;
    }
    int m = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        m = std::max(m, d < 0 ? -d : d);
    }
    return m;
}

// Offset of the n-th (from 0) marker 0xFF code in data, or npos.
inline size_t findMarker(const std::string& data, int code, int n = 0)
{
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) == 0xff &&
            static_cast<unsigned char>(data[i + 1]) == code && n-- == 0) {
            return i;
        }
    }
    return std::string::npos;
}

} // namespace dcttest
