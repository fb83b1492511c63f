// The Huffman side of FlateStream: the constant tables of RFC 1951, the canonical code builder
// and the reading of a dynamic block's code tables.
#include <array>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/FlateStream.h"

namespace {

// Fills codes (2^maxLen entries, all cleared) with the canonical code of lengths[0..n-1]
// (RFC 1951, 3.2.2): codes are handed out by increasing length and, within a length, by
// increasing symbol. Each code's bits, reversed because input bits arrive least significant
// first, select every entry whose low len bits match. A set with too many codes is not
// refused: a later code overwrites an earlier one; patterns no code reaches stay invalid.
// Lengths must lie in 0..maxLen.
constexpr void fillHuffmanCodes(const int* lengths, int n, int maxLen, FlateCode* codes)
{
    int count[FlateStream::flateMaxCodeLen + 1] = {};
    for (int i = 0; i < n; ++i) {
        ++count[lengths[i]];
    }
    count[0] = 0;
    unsigned int size = 1u << maxLen;
    unsigned int start = 0;
    for (int len = 1; len <= maxLen; ++len) {
        start = (start + static_cast<unsigned int>(count[len - 1])) << 1;
        unsigned int code = start;
        for (int sym = 0; sym < n; ++sym) {
            if (lengths[sym] != len) {
                continue;
            }
            unsigned int rev = 0;
            for (int b = 0; b < len; ++b) {
                rev = (rev << 1) | ((code >> b) & 1u);
            }
            ++code;
            for (unsigned int j = rev; j < size; j += 1u << len) {
                codes[j] =
                    FlateCode{static_cast<unsigned short>(len), static_cast<unsigned short>(sym)};
            }
        }
    }
}

constexpr std::array<FlateCode, 512> makeFixedLitCodes()
{
    int lengths[FlateStream::flateMaxLitCodes] = {};
    for (int i = 0; i < FlateStream::flateMaxLitCodes; ++i) {
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    }
    std::array<FlateCode, 512> codes{};
    fillHuffmanCodes(lengths, FlateStream::flateMaxLitCodes, 9, codes.data());
    return codes;
}

// Symbols 30 and 31 have codes in the fixed set but no meaning: their patterns stay invalid.
constexpr std::array<FlateCode, 32> makeFixedDistCodes()
{
    int lengths[FlateStream::flateMaxDistCodes] = {};
    for (int& l : lengths) {
        l = 5;
    }
    std::array<FlateCode, 32> codes{};
    fillHuffmanCodes(lengths, FlateStream::flateMaxDistCodes, 5, codes.data());
    return codes;
}

constexpr std::array<FlateCode, 512> flateFixedLitCodeTabCodes = makeFixedLitCodes();
constexpr std::array<FlateCode, 32> flateFixedDistCodeTabCodes = makeFixedDistCodes();

static_assert(flateFixedLitCodeTabCodes[0].len == 7 && flateFixedLitCodeTabCodes[0].val == 256,
              "the all-zero 7-bit pattern is the end of block");
static_assert(flateFixedDistCodeTabCodes[0x1f].len == 0, "distance symbol 31 is invalid");

// Frees a table the reader builds for itself, also when building the next one throws.
struct OwnedTab {
    FlateHuffmanTab tab{nullptr, 0};
    ~OwnedTab() { gfree(const_cast<FlateCode*>(tab.codes)); }
};

} // namespace

const int FlateStream::codeLenCodeMap[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                             11, 4,  12, 3, 13, 2, 14, 1, 15};

const FlateDecodeEntry FlateStream::lengthDecode[31] = {
    {0, 3},   {0, 4},   {0, 5},   {0, 6},   {0, 7},   {0, 8},   {0, 9},   {0, 10},
    {1, 11},  {1, 13},  {1, 15},  {1, 17},  {2, 19},  {2, 23},  {2, 27},  {2, 31},
    {3, 35},  {3, 43},  {3, 51},  {3, 59},  {4, 67},  {4, 83},  {4, 99},  {4, 115},
    {5, 131}, {5, 163}, {5, 195}, {5, 227}, {0, 258}, {0, 258}, {0, 258},
};

const FlateDecodeEntry FlateStream::distDecode[30] = {
    {0, 1},     {0, 2},     {0, 3},     {0, 4},      {1, 5},      {1, 7},
    {2, 9},     {2, 13},    {3, 17},    {3, 25},     {4, 33},     {4, 49},
    {5, 65},    {5, 97},    {6, 129},   {6, 193},    {7, 257},    {7, 385},
    {8, 513},   {8, 769},   {9, 1025},  {9, 1537},   {10, 2049},  {10, 3073},
    {11, 4097}, {11, 6145}, {12, 8193}, {12, 12289}, {13, 16385}, {13, 24577},
};

const FlateHuffmanTab FlateStream::fixedLitCodeTab = {flateFixedLitCodeTabCodes.data(), 9};
const FlateHuffmanTab FlateStream::fixedDistCodeTab = {flateFixedDistCodeTabCodes.data(), 5};

void FlateStream::compHuffmanCodes(const int* lengths, int n, FlateHuffmanTab* tab)
{
    int maxLen = 0;
    for (int i = 0; i < n; ++i) {
        if (lengths[i] > maxLen) {
            maxLen = lengths[i];
        }
    }
    int size = 1 << maxLen;
    FlateCode* codes = static_cast<FlateCode*>(gmallocn(size, static_cast<int>(sizeof(FlateCode))));
    for (int i = 0; i < size; ++i) {
        codes[i] = FlateCode{0, 0};
    }
    fillHuffmanCodes(lengths, n, maxLen, codes);
    tab->codes = codes;
    tab->maxLen = maxLen;
}

bool FlateStream::readDynamicCodes()
{
    OwnedTab codeLenCodeTab;
    int codeLenCodeLengths[19] = {};
    int numLitCodes = getCodeWord(5);
    int numDistCodes = getCodeWord(5);
    int numCodeLenCodes = getCodeWord(4);
    if (numLitCodes == EOF || numDistCodes == EOF || numCodeLenCodes == EOF) {
        goto err;
    }
    numLitCodes += 257;
    numDistCodes += 1;
    numCodeLenCodes += 4;
    if (numDistCodes > flateMaxDistCodes) {
        goto err;
    }
    for (int i = 0; i < numCodeLenCodes; ++i) {
        int len = getCodeWord(3);
        if (len == EOF) {
            goto err;
        }
        codeLenCodeLengths[codeLenCodeMap[i]] = len;
    }
    compHuffmanCodes(codeLenCodeLengths, 19, &codeLenCodeTab.tab);

    {
        int total = numLitCodes + numDistCodes;
        int len = 0;
        int i = 0;
        while (i < total) {
            int code = getHuffmanCodeWord(&codeLenCodeTab.tab);
            if (code == EOF) {
                goto err;
            }
            if (code < 16) {
                codeLengths[i++] = len = code;
                continue;
            }
            int repeat;
            int value = 0;
            if (code == 16) {
                repeat = getCodeWord(2);
                value = len;
                repeat = repeat == EOF ? EOF : repeat + 3;
            } else if (code == 17) {
                repeat = getCodeWord(3);
                repeat = repeat == EOF ? EOF : repeat + 3;
            } else {
                repeat = getCodeWord(7);
                repeat = repeat == EOF ? EOF : repeat + 11;
            }
            if (repeat == EOF || repeat > total - i) {
                goto err;
            }
            for (int k = 0; k < repeat; ++k) {
                codeLengths[i++] = value;
            }
            len = value;
        }
    }
    compHuffmanCodes(codeLengths, numLitCodes, &litCodeTab);
    compHuffmanCodes(codeLengths + numLitCodes, numDistCodes, &distCodeTab);
    return true;

err:
    error(errSyntaxError, sourcePos(), "Bad dynamic code table in flate stream");
    return false;
}
