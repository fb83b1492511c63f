// The Huffman side of FlateStream: the fixed tables of RFC 1951, the canonical code builder
// and the reading of a dynamic block's code tables.
#include <array>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/FlateStream.h"

namespace {

// The packed entry of symbol sym with a code of len bits.
constexpr uint32_t symbolEntry(FlateStream::FlateAlphabet alphabet, int sym, int len)
{
    uint32_t l = static_cast<uint32_t>(len);
    switch (alphabet) {
    case FlateStream::flateLitLen:
        if (sym < 256) {
            return FlateStream::flateEntryLiteral | (static_cast<uint32_t>(sym) << 16) | l;
        }
        if (sym == 256) {
            return FlateStream::flateEntryEnd | l;
        }
        if (sym - 257 < 31) {
            const FlateDecodeEntry& d = FlateStream::lengthDecode[sym - 257];
            return FlateStream::flateEntryBase | (static_cast<uint32_t>(d.first) << 16) |
                   (static_cast<uint32_t>(d.bits) << 8) | l;
        }
        return 0;
    case FlateStream::flateDist:
        if (sym < FlateStream::flateMaxDistCodes) {
            const FlateDecodeEntry& d = FlateStream::distDecode[sym];
            return FlateStream::flateEntryBase | (static_cast<uint32_t>(d.first) << 16) |
                   (static_cast<uint32_t>(d.bits) << 8) | l;
        }
        return 0;
    case FlateStream::flateCodeLen:
        return FlateStream::flateEntryBase | (static_cast<uint32_t>(sym) << 16) | l;
    }
    return 0;
}

constexpr unsigned int reverseBits(unsigned int code, int len)
{
    unsigned int rev = 0;
    for (int b = 0; b < len; ++b) {
        rev = (rev << 1) | ((code >> b) & 1u);
    }
    return rev;
}

// Fills codes (2^maxLen entries, all cleared) with the canonical code of lengths[0..n-1]
// (RFC 1951, 3.2.2) as a single-level table: codes are handed out by increasing length and,
// within a length, by increasing symbol. Each code's bits, reversed because input bits arrive
// least significant first, select every entry whose low len bits match. A set with too many
// codes is not refused: a later code overwrites an earlier one; patterns no code reaches stay
// invalid. Lengths must lie in 0..maxLen.
constexpr void fillFlatCodes(const int* lengths, int n, int maxLen,
                             FlateStream::FlateAlphabet alphabet, uint32_t* codes)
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
            unsigned int rev = reverseBits(code, len);
            ++code;
            uint32_t e = symbolEntry(alphabet, sym, len);
            for (unsigned int j = rev; j < size; j += 1u << len) {
                codes[j] = e;
            }
        }
    }
}

// Fills codes with the canonical code of lengths[0..n-1] as a first level of 2^root entries
// followed by second-level tables of 2^(maxLen - root) entries, one for each root pattern
// that begins a longer code. Only for sets that are not over-subscribed, where every code
// fits its length and no code is a prefix of another, so that the result decodes exactly as
// the single-level table would. Answers the entries used.
int fillTwoLevelCodes(const int* lengths, int n, int maxLen, int root,
                      FlateStream::FlateAlphabet alphabet, uint32_t* codes)
{
    int count[FlateStream::flateMaxCodeLen + 1] = {};
    for (int i = 0; i < n; ++i) {
        ++count[lengths[i]];
    }
    // Symbols in code order: by length, then by symbol.
    int next[FlateStream::flateMaxCodeLen + 2] = {};
    for (int len = 1; len <= FlateStream::flateMaxCodeLen; ++len) {
        next[len + 1] = next[len] + count[len];
    }
    int order[FlateStream::flateMaxLitCodes];
    for (int sym = 0; sym < n; ++sym) {
        if (lengths[sym] > 0) {
            order[next[lengths[sym]]++] = sym;
        }
    }

    const unsigned int rootSize = 1u << root;
    const unsigned int subSize = 1u << (maxLen - root);
    for (unsigned int j = 0; j < rootSize; ++j) {
        codes[j] = 0;
    }
    unsigned int used = rootSize;
    unsigned int code = 0;
    int k = 0;
    for (int len = 1; len <= maxLen; ++len, code <<= 1) {
        for (int c = 0; c < count[len]; ++c, ++code) {
            int sym = order[k++];
            unsigned int rev = reverseBits(code, len);
            uint32_t e = symbolEntry(alphabet, sym, len);
            if (len <= root) {
                for (unsigned int j = rev; j < rootSize; j += 1u << len) {
                    codes[j] = e;
                }
                continue;
            }
            uint32_t& link = codes[rev & (rootSize - 1)];
            if (!(link & FlateStream::flateEntryLink)) {
                link = FlateStream::flateEntryLink | (used << 16);
                for (unsigned int j = 0; j < subSize; ++j) {
                    codes[used + j] = 0;
                }
                used += subSize;
            }
            uint32_t* sub = codes + (link >> 16);
            for (unsigned int j = rev >> root; j < subSize; j += 1u << (len - root)) {
                sub[j] = e;
            }
        }
    }
    return static_cast<int>(used);
}

constexpr std::array<uint32_t, 512> makeFixedLitCodes()
{
    int lengths[FlateStream::flateMaxLitCodes] = {};
    for (int i = 0; i < FlateStream::flateMaxLitCodes; ++i) {
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    }
    std::array<uint32_t, 512> codes{};
    fillFlatCodes(lengths, FlateStream::flateMaxLitCodes, 9, FlateStream::flateLitLen,
                  codes.data());
    return codes;
}

// Symbols 30 and 31 have codes in the fixed set but no meaning: their patterns stay invalid.
constexpr std::array<uint32_t, 32> makeFixedDistCodes()
{
    int lengths[FlateStream::flateMaxDistCodes] = {};
    for (int& l : lengths) {
        l = 5;
    }
    std::array<uint32_t, 32> codes{};
    fillFlatCodes(lengths, FlateStream::flateMaxDistCodes, 5, FlateStream::flateDist, codes.data());
    return codes;
}

constexpr std::array<uint32_t, 512> flateFixedLitCodeTabCodes = makeFixedLitCodes();
constexpr std::array<uint32_t, 32> flateFixedDistCodeTabCodes = makeFixedDistCodes();

static_assert(flateFixedLitCodeTabCodes[0] == (FlateStream::flateEntryEnd | 7),
              "the all-zero 7-bit pattern is the end of block");
static_assert(flateFixedDistCodeTabCodes[0x1f] == 0, "distance symbol 31 is invalid");

// Frees a table the reader builds for itself, also when building the next one throws.
struct OwnedStore {
    uint32_t* codes = nullptr;
    int size = 0;
    ~OwnedStore() { gfree(codes); }
};

} // namespace

const FlateHuffmanTab FlateStream::fixedLitCodeTab = {flateFixedLitCodeTabCodes.data(), 9, 9};
const FlateHuffmanTab FlateStream::fixedDistCodeTab = {flateFixedDistCodeTabCodes.data(), 5, 5};

void FlateStream::compHuffmanCodes(const int* lengths, int n, FlateAlphabet alphabet, int rootLimit,
                                   uint32_t** store, int* storeSize, FlateHuffmanTab* tab)
{
    int count[flateMaxCodeLen + 1] = {};
    int maxLen = 0;
    for (int i = 0; i < n; ++i) {
        ++count[lengths[i]];
        if (lengths[i] > maxLen) {
            maxLen = lengths[i];
        }
    }
    // An over-subscribed set (more codes than the lengths can hold) keeps the single-level
    // table, whose overwriting rule decides what such a set decodes to.
    bool overSubscribed = false;
    int left = 1;
    for (int len = 1; len <= flateMaxCodeLen; ++len) {
        left = (left << 1) - count[len];
        if (left < 0) {
            overSubscribed = true;
            break;
        }
    }
    bool flat = overSubscribed || maxLen <= rootLimit;
    int root = flat ? maxLen : rootLimit;
    int size = 1 << maxLen;
    if (!flat) {
        int longCodes = 0;
        for (int len = root + 1; len <= maxLen; ++len) {
            longCodes += count[len];
        }
        size = (1 << root) + longCodes * (1 << (maxLen - root));
    }
    if (size > *storeSize) {
        gfree(*store);
        *store = nullptr;
        *storeSize = 0;
        *store = static_cast<uint32_t*>(gmallocn(size, static_cast<int>(sizeof(uint32_t))));
        *storeSize = size;
    }
    uint32_t* codes = *store;
    if (flat) {
        for (int i = 0; i < size; ++i) {
            codes[i] = 0;
        }
        fillFlatCodes(lengths, n, maxLen, alphabet, codes);
    } else {
        fillTwoLevelCodes(lengths, n, maxLen, root, alphabet, codes);
    }
    tab->codes = codes;
    tab->maxLen = maxLen;
    tab->rootBits = root;
}

bool FlateStream::readDynamicCodes()
{
    OwnedStore codeLenStore;
    FlateHuffmanTab codeLenCodeTab{nullptr, 0, 0};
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
    compHuffmanCodes(codeLenCodeLengths, 19, flateCodeLen, flateMaxCodeLen, &codeLenStore.codes,
                     &codeLenStore.size, &codeLenCodeTab);

    {
        int total = numLitCodes + numDistCodes;
        int len = 0;
        int i = 0;
        while (i < total) {
            uint32_t e = getHuffmanCodeWord(&codeLenCodeTab);
            if (e == 0) {
                goto err;
            }
            int code = static_cast<int>(e >> 16);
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
    compHuffmanCodes(codeLengths, numLitCodes, flateLitLen, flateLitRootBits, &litStore,
                     &litStoreSize, &litCodeTab);
    compHuffmanCodes(codeLengths + numLitCodes, numDistCodes, flateDist, flateDistRootBits,
                     &distStore, &distStoreSize, &distCodeTab);
    return true;

err:
    error(errSyntaxError, sourcePos(), "Bad dynamic code table in flate stream");
    return false;
}
