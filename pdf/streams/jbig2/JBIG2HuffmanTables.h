#pragma once
// Prefix-code tables of JBIG2 Huffman decoding (ITU-T T.88 Annex B): the fifteen standard tables,
// read-only and shared by every stream, and the entry type of user tables.

// rangeLen markers.
constexpr unsigned int jbig2HuffmanLOW = 0xfffffffd; // lower range: rangeLow minus 32 bits
constexpr unsigned int jbig2HuffmanOOB = 0xfffffffe; // out-of-band
constexpr unsigned int jbig2HuffmanEOT = 0xffffffff; // end of table

struct JBIG2HuffmanTable {
    int rangeLow;
    unsigned int prefixLen; // 0: entry not used
    unsigned int rangeLen;  // raw bits after the prefix, or a marker above
    unsigned int prefix;    // right-aligned
};

// T.88 Tables B.1 to B.15, ordered by prefix length, each ending with the end-of-table entry.
extern const JBIG2HuffmanTable huffTableA[];
extern const JBIG2HuffmanTable huffTableB[];
extern const JBIG2HuffmanTable huffTableC[];
extern const JBIG2HuffmanTable huffTableD[];
extern const JBIG2HuffmanTable huffTableE[];
extern const JBIG2HuffmanTable huffTableF[];
extern const JBIG2HuffmanTable huffTableG[];
extern const JBIG2HuffmanTable huffTableH[];
extern const JBIG2HuffmanTable huffTableI[];
extern const JBIG2HuffmanTable huffTableJ[];
extern const JBIG2HuffmanTable huffTableK[];
extern const JBIG2HuffmanTable huffTableL[];
extern const JBIG2HuffmanTable huffTableM[];
extern const JBIG2HuffmanTable huffTableN[];
extern const JBIG2HuffmanTable huffTableO[];
