// AES block cipher (FIPS-197) for 128- and 256-bit keys, with CBC helpers.

#include "pdf/document/crypto/Crypto.h"

#include <cstring>

namespace {

constexpr uint8_t xtime(uint8_t a)
{
    return (uint8_t)((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t r = 0;
    while (b) {
        if (b & 1) {
            r ^= a;
        }
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

constexpr uint8_t rotl8(uint8_t x, int n)
{
    return (uint8_t)((x << n) | (x >> (8 - n)));
}

struct AESTables {
    uint8_t sbox[256];
    uint8_t invSbox[256];
    // Products with the InvMixColumns coefficients (for the round keys).
    uint8_t mul9[256], mul11[256], mul13[256], mul14[256];
    // Round tables (the table form of the Rijndael proposal): one S-box look-up
    // and its column of MixColumns products, row 0 in the high byte;
    // encTable[x] = (2s, s, s, 3s) with s = S(x), decTable[x] = (14s, 9s, 13s, 11s)
    // with s = InvS(x). The other rows are the same words rotated.
    uint32_t encTable[256], decTable[256];
};

// The S-box is the multiplicative inverse followed by the affine map of
// FIPS-197 5.1.1; building it here keeps a typed-in table from going wrong.
constexpr AESTables makeAESTables()
{
    AESTables t{};
    for (int x = 0; x < 256; ++x) {
        // x^254 is the inverse of x in GF(2^8) (and maps 0 to 0).
        uint8_t inv = 1;
        uint8_t base = (uint8_t)x;
        for (int e = 254; e; e >>= 1) {
            if (e & 1) {
                inv = gmul(inv, base);
            }
            base = gmul(base, base);
        }
        if (x == 0) {
            inv = 0;
        }
        uint8_t s =
            (uint8_t)(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
        t.sbox[x] = s;
        t.invSbox[s] = (uint8_t)x;
        t.mul9[x] = gmul((uint8_t)x, 9);
        t.mul11[x] = gmul((uint8_t)x, 11);
        t.mul13[x] = gmul((uint8_t)x, 13);
        t.mul14[x] = gmul((uint8_t)x, 14);
    }
    for (int x = 0; x < 256; ++x) {
        uint8_t e = t.sbox[x];
        t.encTable[x] = ((uint32_t)gmul(e, 2) << 24) | ((uint32_t)e << 16) | ((uint32_t)e << 8) |
                        (uint32_t)gmul(e, 3);
        uint8_t d = t.invSbox[x];
        t.decTable[x] = ((uint32_t)gmul(d, 14) << 24) | ((uint32_t)gmul(d, 9) << 16) |
                        ((uint32_t)gmul(d, 13) << 8) | (uint32_t)gmul(d, 11);
    }
    return t;
}

constexpr AESTables aesTables = makeAESTables();

uint32_t subWord(uint32_t w)
{
    return ((uint32_t)aesTables.sbox[(w >> 24) & 0xff] << 24) |
           ((uint32_t)aesTables.sbox[(w >> 16) & 0xff] << 16) |
           ((uint32_t)aesTables.sbox[(w >> 8) & 0xff] << 8) | (uint32_t)aesTables.sbox[w & 0xff];
}

inline uint32_t rotr32(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

inline uint32_t loadWord(const unsigned char* p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

inline void storeWord(unsigned char* p, uint32_t w)
{
    p[0] = (unsigned char)(w >> 24);
    p[1] = (unsigned char)(w >> 16);
    p[2] = (unsigned char)(w >> 8);
    p[3] = (unsigned char)w;
}

int roundsForKey(int keyLen)
{
    return keyLen == 32 ? 14 : 10;
}

// InvMixColumns of one column (FIPS-197 5.3.3).
void invMixColumn(uint8_t* col)
{
    const AESTables& t = aesTables;
    uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
    col[0] = (uint8_t)(t.mul14[a0] ^ t.mul11[a1] ^ t.mul13[a2] ^ t.mul9[a3]);
    col[1] = (uint8_t)(t.mul9[a0] ^ t.mul14[a1] ^ t.mul11[a2] ^ t.mul13[a3]);
    col[2] = (uint8_t)(t.mul13[a0] ^ t.mul9[a1] ^ t.mul14[a2] ^ t.mul11[a3]);
    col[3] = (uint8_t)(t.mul11[a0] ^ t.mul13[a1] ^ t.mul9[a2] ^ t.mul14[a3]);
}

uint32_t invMixColumnWord(uint32_t w)
{
    uint8_t col[4] = {(uint8_t)(w >> 24), (uint8_t)(w >> 16), (uint8_t)(w >> 8), (uint8_t)w};
    invMixColumn(col);
    return ((uint32_t)col[0] << 24) | ((uint32_t)col[1] << 16) | ((uint32_t)col[2] << 8) | col[3];
}

} // namespace

void aesKeyExpansion(const unsigned char* key, int keyLen, uint32_t* roundKeys)
{
    int nk = keyLen == 32 ? 8 : 4;
    int total = 4 * (roundsForKey(keyLen) + 1);
    for (int i = 0; i < nk; ++i) {
        roundKeys[i] = ((uint32_t)key[4 * i] << 24) | ((uint32_t)key[4 * i + 1] << 16) |
                       ((uint32_t)key[4 * i + 2] << 8) | (uint32_t)key[4 * i + 3];
    }
    uint8_t rcon = 1;
    for (int i = nk; i < total; ++i) {
        uint32_t temp = roundKeys[i - 1];
        if (i % nk == 0) {
            temp = subWord((temp << 8) | (temp >> 24)) ^ ((uint32_t)rcon << 24);
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            temp = subWord(temp);
        }
        roundKeys[i] = roundKeys[i - nk] ^ temp;
    }
}

void aesInvKeyExpansion(const unsigned char* key, int keyLen, uint32_t* roundKeys)
{
    aesKeyExpansion(key, keyLen, roundKeys);
    int nr = roundsForKey(keyLen);
    for (int i = 4; i < 4 * nr; ++i) {
        roundKeys[i] = invMixColumnWord(roundKeys[i]);
    }
}

void aesEncryptBlock(const uint32_t* roundKeys, int keyLen, const unsigned char* in,
                     unsigned char* out)
{
    const AESTables& t = aesTables;
    int nr = roundsForKey(keyLen);
    uint32_t s[4], n[4];
    for (int c = 0; c < 4; ++c) {
        s[c] = loadWord(in + 4 * c) ^ roundKeys[c];
    }
    // Each round: SubBytes, ShiftRows (row r from column c + r), MixColumns
    // and AddRoundKey, by table.
    for (int round = 1; round < nr; ++round) {
        for (int c = 0; c < 4; ++c) {
            n[c] = t.encTable[s[c] >> 24] ^ rotr32(t.encTable[(s[(c + 1) & 3] >> 16) & 0xff], 8) ^
                   rotr32(t.encTable[(s[(c + 2) & 3] >> 8) & 0xff], 16) ^
                   rotr32(t.encTable[s[(c + 3) & 3] & 0xff], 24) ^ roundKeys[4 * round + c];
        }
        memcpy(s, n, sizeof(s));
    }
    for (int c = 0; c < 4; ++c) {
        n[c] = (((uint32_t)t.sbox[s[c] >> 24] << 24) |
                ((uint32_t)t.sbox[(s[(c + 1) & 3] >> 16) & 0xff] << 16) |
                ((uint32_t)t.sbox[(s[(c + 2) & 3] >> 8) & 0xff] << 8) |
                (uint32_t)t.sbox[s[(c + 3) & 3] & 0xff]) ^
               roundKeys[4 * nr + c];
        storeWord(out + 4 * c, n[c]);
    }
}

void aesDecryptBlock(const uint32_t* invRoundKeys, int keyLen, const unsigned char* in,
                     unsigned char* out)
{
    const AESTables& t = aesTables;
    int nr = roundsForKey(keyLen);
    uint32_t s[4], n[4];
    for (int c = 0; c < 4; ++c) {
        s[c] = loadWord(in + 4 * c) ^ invRoundKeys[4 * nr + c];
    }
    // Equivalent inverse cipher: InvSubBytes, InvShiftRows (row r from column
    // c - r), InvMixColumns and AddRoundKey with the transformed round keys.
    for (int round = nr - 1; round > 0; --round) {
        for (int c = 0; c < 4; ++c) {
            n[c] = t.decTable[s[c] >> 24] ^ rotr32(t.decTable[(s[(c + 3) & 3] >> 16) & 0xff], 8) ^
                   rotr32(t.decTable[(s[(c + 2) & 3] >> 8) & 0xff], 16) ^
                   rotr32(t.decTable[s[(c + 1) & 3] & 0xff], 24) ^ invRoundKeys[4 * round + c];
        }
        memcpy(s, n, sizeof(s));
    }
    for (int c = 0; c < 4; ++c) {
        n[c] = (((uint32_t)t.invSbox[s[c] >> 24] << 24) |
                ((uint32_t)t.invSbox[(s[(c + 3) & 3] >> 16) & 0xff] << 16) |
                ((uint32_t)t.invSbox[(s[(c + 2) & 3] >> 8) & 0xff] << 8) |
                (uint32_t)t.invSbox[s[(c + 1) & 3] & 0xff]) ^
               invRoundKeys[c];
        storeWord(out + 4 * c, n[c]);
    }
}

void aes128CbcEncrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                      size_t len, unsigned char* out)
{
    uint32_t w[aes128RoundKeyWords];
    aesKeyExpansion(key, 16, w);
    unsigned char chain[16];
    memcpy(chain, iv, 16);
    for (size_t off = 0; off + 16 <= len; off += 16) {
        unsigned char block[16];
        for (int i = 0; i < 16; ++i) {
            block[i] = in[off + i] ^ chain[i];
        }
        aesEncryptBlock(w, 16, block, out + off);
        memcpy(chain, out + off, 16);
    }
}

void aes256CbcDecrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                      size_t len, unsigned char* out)
{
    uint32_t w[aes256RoundKeyWords];
    aesInvKeyExpansion(key, 32, w);
    unsigned char chain[16];
    memcpy(chain, iv, 16);
    for (size_t off = 0; off + 16 <= len; off += 16) {
        unsigned char cipher[16];
        memcpy(cipher, in + off, 16);
        aesDecryptBlock(w, 32, cipher, out + off);
        for (int i = 0; i < 16; ++i) {
            out[off + i] ^= chain[i];
        }
        memcpy(chain, cipher, 16);
    }
}
