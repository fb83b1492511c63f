#pragma once
// Helpers of the JPEG 2000 decoder tests: fixtures, PNM references and decoding through the
// filter chain.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/Stream.h"

inline std::string jpxFixture(const std::string& name)
{
    std::ifstream f(std::string(VC_FIXTURES_DIR) + "/jpx/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A binary PNM (P5, P6): size, components, maxval and the raw sample bytes.
struct PNMImage {
    int width = 0, height = 0, comps = 0, maxval = 0;
    std::string data;
    int bytesPerSample() const { return maxval > 255 ? 2 : 1; }
    int sample(int x, int y, int c) const
    {
        size_t i = (size_t(y) * width + x) * comps + c;
        if (bytesPerSample() == 1) {
            return static_cast<unsigned char>(data[i]);
        }
        return (static_cast<unsigned char>(data[2 * i]) << 8) |
               static_cast<unsigned char>(data[2 * i + 1]);
    }
};

inline PNMImage parsePNM(const std::string& s)
{
    PNMImage img;
    size_t pos = 2;
    img.comps = s.compare(0, 2, "P5") == 0 ? 1 : 3;
    int* fields[3] = {&img.width, &img.height, &img.maxval};
    for (int k = 0; k < 3; ++k) {
        while (pos < s.size() && (isspace(static_cast<unsigned char>(s[pos])) || s[pos] == '#')) {
            if (s[pos] == '#') {
                while (pos < s.size() && s[pos] != '\n') {
                    ++pos;
                }
            } else {
                ++pos;
            }
        }
        int v = 0;
        while (pos < s.size() && isdigit(static_cast<unsigned char>(s[pos]))) {
            v = v * 10 + (s[pos++] - '0');
        }
        *fields[k] = v;
    }
    img.data = s.substr(pos + 1);
    return img;
}

// Everything JPXDecode gives for data (which must outlive nothing: it is copied here).
inline std::string jpxDecode(const std::string& data, Stream** keep = nullptr)
{
    std::string copy = data;
    Stream* base = new MemStream(copy.data(), 0, static_cast<unsigned>(copy.size()), nullptr);
    Object params;
    params.initNull();
    Stream* s = base->makeFilter("JPXDecode", base, &params);
    std::string out;
    s->reset();
    char buf[4096];
    int n;
    while ((n = s->getBlock(buf, sizeof(buf))) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    s->close();
    if (keep) {
        *keep = nullptr;
    }
    delete s;
    return out;
}
