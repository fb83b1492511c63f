#pragma once
// Decoding test streams with JBIG2Stream and with jbig2dec (the peer), for comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/streams/MemStream.h"
#include "pdf/streams/jbig2/JBIG2Stream.h"
#include "tests/pdf/streams/StreamTestSupport.h"
#include "tests/pdf/streams/jbig2/Jbig2TestEncoder.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace jbig2test {

// The delivered bytes of page (with optional globals) through JBIG2Stream.
inline std::string decodeOurs(const std::string& page, const std::string& globals = "")
{
    std::string pageData = page, globalsData = globals;
    Object globalsObj;
    if (!globals.empty()) {
        globalsObj.initStream(memStreamOver(globalsData));
    }
    JBIG2Stream* s = new JBIG2Stream(memStreamOver(pageData), &globalsObj);
    globalsObj.free();
    std::string out = readBlocks(s, 4096);
    delete s;
    return out;
}

struct Pbm {
    int w = -1, h = -1;
    std::string rows; // 1 = black
};

// jbig2dec's page as PBM, from embedded-stream files; w is -1 when it gave none.
inline Pbm decodePeer(const std::string& page, const std::string& globals = "")
{
    Pbm pbm;
    testsupport::TempFolder dir("jbig2peer");
    if (!dir.ok()) {
        return pbm;
    }
    const std::string pagePath = dir / "page.jb2", globalsPath = dir / "globals.jb2",
                      outPath = dir / "out.pbm";
    std::ofstream(pagePath, std::ios::binary) << page;
    std::vector<std::string> args = {"jbig2dec", "-q", "-e", "-t", "pbm", "-o", outPath};
    if (!globals.empty()) {
        std::ofstream(globalsPath, std::ios::binary) << globals;
        args.push_back(globalsPath);
    }
    args.push_back(pagePath);
    testsupport::ProgramIo io;
    io.out = "/dev/null";
    io.err = "/dev/null";
    testsupport::runProgram(args, io);
    std::ifstream f(outPath, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // "P4\n<w> <h>\n" then the rows.
    if (all.size() > 3 && all.compare(0, 2, "P4") == 0) {
        size_t p = 2;
        auto skipSpace = [&]() {
            while (p < all.size() &&
                   (isspace(static_cast<unsigned char>(all[p])) || all[p] == '#')) {
                if (all[p] == '#') {
                    while (p < all.size() && all[p] != '\n') {
                        ++p;
                    }
                }
                ++p;
            }
        };
        auto num = [&]() {
            skipSpace();
            int v = 0;
            while (p < all.size() && isdigit(static_cast<unsigned char>(all[p]))) {
                v = v * 10 + (all[p++] - '0');
            }
            return v;
        };
        pbm.w = num();
        pbm.h = num();
        ++p;
        pbm.rows = all.substr(p);
    }
    return pbm;
}

// Our delivered page back to 1 = black rows with the padding bits cleared.
inline std::string blackRows(const std::string& ours, int w)
{
    std::string out = ours;
    int line = (w + 7) / 8;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned v = ~static_cast<unsigned char>(out[i]) & 0xff;
        if (static_cast<int>(i % static_cast<size_t>(line)) == line - 1 && (w & 7)) {
            v &= (0xff00u >> (w & 7)) & 0xff;
        }
        out[i] = static_cast<char>(v);
    }
    return out;
}

inline std::string clearPbmPadding(std::string rows, int w)
{
    int line = (w + 7) / 8;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<int>(i % static_cast<size_t>(line)) == line - 1 && (w & 7)) {
            rows[i] = static_cast<char>(static_cast<unsigned char>(rows[i]) &
                                        ((0xff00u >> (w & 7)) & 0xff));
        }
    }
    return rows;
}

// A whole embedded page stream: page information, the given segments, end of page.
inline std::string pageStream(uint32_t w, uint32_t h, const std::string& segs, int defPixel = 0,
                              int stripe = 0, bool endOfPage = true)
{
    std::string s = segment(0, 48, pageInfo(w, h, defPixel, stripe)) + segs;
    if (endOfPage) {
        s += segment(999, 49, "");
    }
    return s;
}

} // namespace jbig2test
