#pragma once
// Helpers of the CCITT fax decoder tests.
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/objects/Dict.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/fax/CCITTFaxStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace faxtest {

// Bytes from a string of '0' and '1' (other characters ignored), padded with 0 bits.
inline std::string bitBytes(const std::string& bits)
{
    std::string out;
    int n = 0, acc = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') {
            continue;
        }
        acc = (acc << 1) | (c == '1');
        if (++n == 8) {
            out.push_back(static_cast<char>(acc));
            n = acc = 0;
        }
    }
    if (n > 0) {
        out.push_back(static_cast<char>(acc << (8 - n)));
    }
    return out;
}

// Decode parameters as a PDF dictionary would give them; unset entries are left out.
struct FaxParams {
    int k = 0;
    bool endOfLine = false;
    bool byteAlign = false;
    int columns = 1728;
    int rows = 0;
    bool endOfBlock = true;
    bool blackIs1 = false;
};

// Everything the filter built by makeFilter from params delivers for data.
inline std::string decodeFax(std::string data, const FaxParams& p)
{
    Object params, v;
    params.initDict(static_cast<XRef*>(nullptr));
    params.dictAdd(copyString("K"), v.initInt(p.k));
    params.dictAdd(copyString("EndOfLine"), v.initBool(p.endOfLine));
    params.dictAdd(copyString("EncodedByteAlign"), v.initBool(p.byteAlign));
    params.dictAdd(copyString("Columns"), v.initInt(p.columns));
    params.dictAdd(copyString("Rows"), v.initInt(p.rows));
    params.dictAdd(copyString("EndOfBlock"), v.initBool(p.endOfBlock));
    params.dictAdd(copyString("BlackIs1"), v.initBool(p.blackIs1));
    MemStream* base = memStreamOver(data);
    Stream* s = base->makeFilter("CCITTFaxDecode", base, &params);
    params.free();
    EXPECT_EQ(s->getKind(), strCCITTFax);
    std::string out = readBlocks(s, 1000);
    s->close();
    delete s;
    return out;
}

} // namespace faxtest
