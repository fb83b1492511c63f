// The Group 4 coder of T.6, over rows described by their changing elements: the positions where
// the colour differs from the pixel before, the imaginary pixel before a row being white.
#include "converter/imagestopdf/QVFaxG4Encoder.h"

#include <array>
#include <cstdlib>

#include "pdf/streams/fax/CCITTCodeTables.h"

namespace {

struct Code {
    uint32_t bits = 0;
    int length = 0;
};

// Runs of up to 63 have terminating codes, multiples of 64 up to 2560 make-up codes.
constexpr int kLongestMakeUp = 2560;

struct CodeBook {
    std::array<Code, kLongestMakeUp + 1> white{};
    std::array<Code, kLongestMakeUp + 1> black{};
    Code pass, horizontal, endOfLine;
    Code vertical[7]; // a1 − b1 from −3 to 3 at [d + 3]
};

// Every code the decoder's tables hold, taken out of the index range its bits begin.
template <typename Store> void readTable(const CCITTCode* table, int tableBits, Store store)
{
    for (int index = 0; index < (1 << tableBits); ++index) {
        const CCITTCode& entry = table[index];
        if (entry.bits > 0 && (index & ((1 << (tableBits - entry.bits)) - 1)) == 0) {
            store(entry.n, Code{uint32_t(index >> (tableBits - entry.bits)), entry.bits});
        }
    }
}

const CodeBook& codeBook()
{
    static const CodeBook book = [] {
        CodeBook b;
        readTable(CCITTCodeTables::whiteTable(), CCITTCodeTables::whiteBits, [&](int n, Code code) {
            if (n == ccittEndOfLine) {
                b.endOfLine = code;
            } else if (n >= 0 && n <= kLongestMakeUp) {
                b.white[size_t(n)] = code;
            }
        });
        readTable(CCITTCodeTables::blackTable(), CCITTCodeTables::blackBits, [&](int n, Code code) {
            if (n >= 0 && n <= kLongestMakeUp) {
                b.black[size_t(n)] = code;
            }
        });
        readTable(CCITTCodeTables::twoDimTable(), CCITTCodeTables::twoDimBits,
                  [&](int n, Code code) {
                      switch (n) {
                      case ccittPass:
                          b.pass = code;
                          break;
                      case ccittHorizontal:
                          b.horizontal = code;
                          break;
                      case ccittVert0:
                          b.vertical[3] = code;
                          break;
                      case ccittVertR1:
                          b.vertical[4] = code;
                          break;
                      case ccittVertR2:
                          b.vertical[5] = code;
                          break;
                      case ccittVertR3:
                          b.vertical[6] = code;
                          break;
                      case ccittVertL1:
                          b.vertical[2] = code;
                          break;
                      case ccittVertL2:
                          b.vertical[1] = code;
                          break;
                      case ccittVertL3:
                          b.vertical[0] = code;
                          break;
                      default:
                          break;
                      }
                  });
        return b;
    }();
    return book;
}

class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>& out) : out_(out) { }
    void put(Code code)
    {
        for (int i = code.length - 1; i >= 0; --i) {
            byte_ = static_cast<unsigned char>((byte_ << 1) | ((code.bits >> i) & 1));
            if (++count_ == 8) {
                out_.push_back(byte_);
                byte_ = 0;
                count_ = 0;
            }
        }
    }
    // Pads the last byte with zero bits.
    void flush()
    {
        if (count_ > 0) {
            out_.push_back(static_cast<unsigned char>(byte_ << (8 - count_)));
            byte_ = 0;
            count_ = 0;
        }
    }

private:
    std::vector<unsigned char>& out_;
    unsigned char byte_ = 0;
    int count_ = 0;
};

void putRun(BitWriter& writer, const CodeBook& book, uint32_t run, bool black)
{
    const std::array<Code, kLongestMakeUp + 1>& codes = black ? book.black : book.white;
    while (run >= uint32_t(kLongestMakeUp)) {
        writer.put(codes[kLongestMakeUp]);
        run -= kLongestMakeUp;
    }
    if (run >= 64) {
        writer.put(codes[run / 64 * 64]);
        run %= 64;
    }
    writer.put(codes[run]);
}

// The changing elements of a row, closed by width twice so that a search always ends.
void changingElements(const unsigned char* row, uint32_t width, std::vector<int64_t>& out)
{
    out.clear();
    bool black = false;
    uint32_t x = 0;
    while (x < width) {
        const unsigned char byte = row[x / 8];
        // A whole byte of the current colour holds no change.
        if (x % 8 == 0 && x + 8 <= width && byte == (black ? 0x00 : 0xFF)) {
            x += 8;
            continue;
        }
        const bool pixelBlack = ((byte >> (7 - x % 8)) & 1) == 0;
        if (pixelBlack != black) {
            out.push_back(x);
            black = pixelBlack;
        }
        ++x;
    }
    out.push_back(width);
    out.push_back(width);
}

// Change i of a row turns the colour to black when i is even (the row starts white).
bool toBlack(size_t index)
{
    return index % 2 == 0;
}

void encodeRow(BitWriter& writer, const CodeBook& book, const std::vector<int64_t>& coding,
               const std::vector<int64_t>& reference, int64_t width)
{
    int64_t a0 = -1;
    bool black = false; // the colour of a0
    size_t k = 0;       // coding: the first change after a0
    size_t j = 0;       // reference: where the search for b1 starts
    while (a0 < width) {
        while (coding[k] <= a0) {
            ++k;
        }
        const int64_t a1 = coding[k];
        // b1: the first reference change after a0 to the colour opposite a0's. After a
        // vertical mode to the left of b1 the search may have to step back.
        while (j > 0 && reference[j - 1] > a0) {
            --j;
        }
        while (j < reference.size() && (reference[j] <= a0 || toBlack(j) == black)) {
            ++j;
        }
        const int64_t b1 = j < reference.size() ? reference[j] : width;
        const int64_t b2 = j + 1 < reference.size() ? reference[j + 1] : width;
        if (b2 < a1) {
            writer.put(book.pass);
            a0 = b2;
        } else if (std::llabs(a1 - b1) <= 3) {
            writer.put(book.vertical[a1 - b1 + 3]);
            a0 = a1;
            black = !black;
        } else {
            const int64_t a2 = coding[k + 1];
            writer.put(book.horizontal);
            putRun(writer, book, uint32_t(a1 - (a0 < 0 ? 0 : a0)), black);
            putRun(writer, book, uint32_t(a2 - a1), !black);
            a0 = a2;
        }
    }
}

} // namespace

std::vector<unsigned char> QVEncodeFaxG4(const unsigned char* rows, uint32_t width, uint32_t height,
                                         size_t rowBytes)
{
    std::vector<unsigned char> out;
    if (rows == nullptr || width == 0 || height == 0 || rowBytes < (size_t(width) + 7) / 8) {
        return out;
    }
    const CodeBook& book = codeBook();
    BitWriter writer(out);
    std::vector<int64_t> reference = {width, width};
    std::vector<int64_t> coding;
    for (uint32_t y = 0; y < height; ++y) {
        changingElements(rows + size_t(y) * rowBytes, width, coding);
        encodeRow(writer, book, coding, reference, width);
        reference.swap(coding);
    }
    // EOFB: two end-of-line codes.
    writer.put(book.endOfLine);
    writer.put(book.endOfLine);
    writer.flush();
    return out;
}
