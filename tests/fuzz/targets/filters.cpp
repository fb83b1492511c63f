// The everyday filters with their predictor parameters, alone and chained. The first bytes of
// the input choose the filter chain and the parameters; the rest is the encoded data. Every
// chain is read twice through reset(), by characters and then by blocks, and both readings must
// give the same bytes.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/Stream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Output past this is cut: a few kilobytes of input may legitimately expand a thousandfold.
constexpr size_t kHeader = 5;

const char* const kChains[][2] = {
    {"FlateDecode", nullptr},        {"LZWDecode", nullptr},
    {"ASCII85Decode", nullptr},      {"ASCIIHexDecode", nullptr},
    {"RunLengthDecode", nullptr},    {"ASCII85Decode", "FlateDecode"},
    {"ASCIIHexDecode", "LZWDecode"}, {"RunLengthDecode", "FlateDecode"},
};
const int kPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15};
const int kBits[] = {1, 2, 4, 8, 16, 8, 8, 8};

Object* addInt(Object* dict, const char* key, int value)
{
    Object v;
    dict->dictAdd(copyString(key), v.initInt(value));
    return dict;
}

// The stream's dictionary: Filter (a name or an array of two) and DecodeParms for the last
// filter, where the predictor lives.
void makeDict(const uint8_t* h, Object* dict)
{
    const char* const* chain = kChains[h[0] % (sizeof(kChains) / sizeof(kChains[0]))];
    Object params, v;
    params.initDict(static_cast<XRef*>(nullptr));
    addInt(&params, "Predictor", kPredictors[h[1] & 7]);
    addInt(&params, "Colors", 1 + (h[1] >> 3) % 4);
    addInt(&params, "BitsPerComponent", kBits[h[2] & 7]);
    addInt(&params, "Columns", 1 + h[3] + 256 * (h[4] & 3));
    addInt(&params, "EarlyChange", (h[4] >> 2) & 1);

    dict->initDict(static_cast<XRef*>(nullptr));
    if (!chain[1]) {
        dict->dictAdd(copyString("Filter"), v.initName(chain[0]));
        dict->dictAdd(copyString("DecodeParms"), &params);
        return;
    }
    Object names, parms;
    names.initArray(nullptr);
    names.arrayAdd(v.initName(chain[0]));
    names.arrayAdd(v.initName(chain[1]));
    parms.initArray(nullptr);
    parms.arrayAdd(v.initNull());
    parms.arrayAdd(&params);
    dict->dictAdd(copyString("Filter"), &names);
    dict->dictAdd(copyString("DecodeParms"), &parms);
}

} // namespace

VC_FUZZ_TARGET(filters)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size < kHeader || size > INT_MAX / 2) {
        return 0;
    }
    std::vector<char> bytes(data + kHeader, data + size);
    Object dict;
    makeDict(data, &dict);
    Object dictCopy;
    dict.copy(&dictCopy);
    // The base stream takes the dictionary over; the top filter owns the chain down to it.
    Stream* base = new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), &dict);
    Stream* top = base->addFilters(&dictCopy);
    dictCopy.free();

    vcFuzzCheckReadsAgree("filters", top, 97);
    delete top;
    return 0;
}
