#pragma once
// The MQ encoder of ITU-T T.88 Annex E.2 (INITENC, CODEMPS, CODELPS, RENORME, BYTEOUT, FLUSH) and
// the integer and symbol-ID encoders of Annex A, used to make test data for the decoder.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/streams/jbig2/JArithmeticDecoder.h"

class MQTestEncoder {
public:
    explicit MQTestEncoder(size_t contexts = 1 << 16) : state(contexts, 0) { init(); }

    // A fresh codeword; the context states are kept unless resetContexts.
    void init()
    {
        a = 0x8000;
        c = 0;
        ct = 12;
        out.clear();
        b = -1; // no byte yet
    }
    void resetContexts(size_t contexts) { state.assign(contexts, 0); }

    void encodeBit(unsigned cx, int bit)
    {
        if (cx >= state.size()) {
            state.resize(cx + 1, 0);
        }
        uint8_t& e = state[cx];
        int i = e >> 1, mps = e & 1;
        uint32_t qe = JArithmeticDecoder::qeTab[i] >> 16;
        if (bit == mps) {
            a -= qe;
            if ((a & 0x8000) == 0) {
                if (a < qe) {
                    a = qe;
                } else {
                    c += qe;
                }
                e = static_cast<uint8_t>((JArithmeticDecoder::nmpsTab[i] << 1) | mps);
                renorm();
            } else {
                c += qe;
            }
        } else {
            a -= qe;
            if (a < qe) {
                c += qe;
            } else {
                a = qe;
            }
            if (JArithmeticDecoder::switchTab[i]) {
                mps = 1 - mps;
            }
            e = static_cast<uint8_t>((JArithmeticDecoder::nlpsTab[i] << 1) | mps);
            renorm();
        }
    }

    // FLUSH, then the 0xFF 0xAC end marker of T.88 E.2.9. The finished codeword.
    std::string finish(bool marker = true)
    {
        uint32_t tempc = c + a;
        c |= 0xffff;
        if (c >= tempc) {
            c -= 0x8000;
        }
        c <<= ct;
        byteOut();
        c <<= ct;
        byteOut();
        if (b >= 0) {
            out.push_back(static_cast<char>(b));
        }
        b = -1;
        if (marker) {
            if (out.empty() || static_cast<uint8_t>(out.back()) != 0xff) {
                out.push_back(static_cast<char>(0xff));
            }
            out.push_back(static_cast<char>(0xac));
        }
        return out;
    }

    // T.88 A.2 with the 512-context table starting at base (one table per procedure).
    void encodeInt(int value, unsigned base = 0, bool oob = false)
    {
        prev = 1;
        if (oob) {
            intBit(base, 1);
            intBit(base, 0);
            intBits(base, 0, 2);
            return;
        }
        int sign = value < 0;
        uint32_t v = sign ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        intBit(base, sign);
        if (v <= 3) {
            intBit(base, 0);
            intBits(base, v, 2);
        } else if (v <= 19) {
            intBits(base, 2, 2);
            intBits(base, v - 4, 4);
        } else if (v <= 83) {
            intBits(base, 6, 3);
            intBits(base, v - 20, 6);
        } else if (v <= 339) {
            intBits(base, 14, 4);
            intBits(base, v - 84, 8);
        } else if (v <= 4435) {
            intBits(base, 30, 5);
            intBits(base, v - 340, 12);
        } else {
            intBits(base, 31, 5);
            intBits(base, v - 4436, 32);
        }
    }
    void encodeOOB(unsigned base = 0) { encodeInt(0, base, true); }

    // T.88 A.3 with the table of 1 << codeLength contexts at base.
    void encodeIAID(unsigned codeLength, unsigned id, unsigned base = 0)
    {
        unsigned p = 1;
        for (unsigned i = 0; i < codeLength; ++i) {
            int bit = (id >> (codeLength - 1 - i)) & 1;
            encodeBit(base + p, bit);
            p = (p << 1) | static_cast<unsigned>(bit);
        }
    }

private:
    void intBit(unsigned base, int bit)
    {
        encodeBit(base + prev, bit);
        prev = prev < 256 ? (prev << 1) | static_cast<unsigned>(bit)
                          : (((prev << 1) | static_cast<unsigned>(bit)) & 511) | 256;
    }
    void intBits(unsigned base, uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            intBit(base, static_cast<int>((v >> i) & 1));
        }
    }
    void renorm()
    {
        do {
            a <<= 1;
            c <<= 1;
            --ct;
            if (ct == 0) {
                byteOut();
            }
        } while ((a & 0x8000) == 0);
    }
    void emit(int next)
    {
        if (b >= 0) {
            out.push_back(static_cast<char>(b));
        }
        b = next;
    }
    void byteOut()
    {
        if (b == 0xff) {
            emit(static_cast<int>(c >> 20));
            c &= 0xfffff;
            ct = 7;
            return;
        }
        if (c < 0x8000000) {
            emit(static_cast<int>(c >> 19));
            c &= 0x7ffff;
            ct = 8;
            return;
        }
        // Carry into the byte before.
        if (b >= 0) {
            ++b;
        }
        if (b == 0xff) {
            c &= 0x7ffffff;
            emit(static_cast<int>(c >> 20));
            c &= 0xfffff;
            ct = 7;
        } else {
            emit(static_cast<int>(c >> 19));
            c &= 0x7ffff;
            ct = 8;
        }
    }

    std::vector<uint8_t> state;
    uint32_t a = 0, c = 0;
    int ct = 0;
    int b = -1;
    unsigned prev = 1;
    std::string out;
};
