#pragma once
// The run-length and mode codes of ITU-T T.4 (Tables 2 to 4), shared by the CCITT fax decoder and
// the MMR decoding of JBIG2 generic regions. Each table is indexed by the next N bits of the
// input, most significant bit first; an entry tells the length of the code those bits begin with
// and its value. Tables are built at compile time and never change, so any thread may read them.

// One table entry: bits == 0 means no code begins with the bits looked at.
struct CCITTCode {
    short bits; // code length
    short n;    // run length, 2-D mode, or ccittEndOfLine
};

// Values of the 2-D mode codes (T.4 Table 4). The extension codes are not decoded.
enum CCITTTwoDimMode {
    ccittPass = 0,
    ccittHorizontal = 1,
    ccittVert0 = 2,
    ccittVertR1 = 3,
    ccittVertL1 = 4,
    ccittVertR2 = 5,
    ccittVertL2 = 6,
    ccittVertR3 = 7,
    ccittVertL3 = 8
};

// Value of the end-of-line code 000000000001 in the run-length tables.
constexpr short ccittEndOfLine = -2;

namespace CCITTCodeTables {

// Bits looked at per table: the longest white code (and EOL) is 12 bits, the longest black code
// 13, the longest mode code 7.
constexpr int whiteBits = 12;
constexpr int blackBits = 13;
constexpr int twoDimBits = 7;

// White terminating, make-up and extended make-up codes, and EOL: 1 << whiteBits entries.
// Static storage; not owned by the caller.
const CCITTCode* whiteTable();
// Black terminating, make-up and extended make-up codes, and EOL: 1 << blackBits entries.
const CCITTCode* blackTable();
// The nine 2-D mode codes: 1 << twoDimBits entries.
const CCITTCode* twoDimTable();

// The entry for a code of exactly len bits (len <= the table's width) whose value is code, or
// null when no code of that length has those bits. Lets a decoder match codes from the shortest
// length up without looking at bits past the code.
inline const CCITTCode* matchCode(const CCITTCode* table, int tableBits, int code, int len)
{
    const CCITTCode& e = table[code << (tableBits - len)];
    return e.bits == len ? &e : nullptr;
}

} // namespace CCITTCodeTables
