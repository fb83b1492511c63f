// Password hash of AES-256 encryption revision 6 (ISO 32000-2, 7.6.4.3.4,
// Algorithm 2.B): SHA-256 of the salted password, then rounds of AES-128-CBC
// encryption whose output picks the next SHA-2 variant.

#include "pdf/document/crypto/Crypto.h"

#include <cstring>
#include <vector>

namespace {

// Passwords are UTF-8 and used up to this many bytes.
const int maxRevision6PasswordLen = 127;

} // namespace

void pdfRevision6Hash(const unsigned char* password, int passwordLen, const unsigned char* salt,
                      const unsigned char* udata, int udataLen, unsigned char* hash)
{
    if (passwordLen < 0) {
        passwordLen = 0;
    }
    if (passwordLen > maxRevision6PasswordLen) {
        passwordLen = maxRevision6PasswordLen;
    }
    if (udataLen < 0) {
        udataLen = 0;
    }
    size_t pwLen = (size_t)passwordLen;
    size_t uLen = (size_t)udataLen;

    std::vector<unsigned char> input(pwLen + 8 + uLen);
    if (pwLen) {
        memcpy(input.data(), password, pwLen);
    }
    memcpy(input.data() + pwLen, salt, 8);
    if (uLen) {
        memcpy(input.data() + pwLen + 8, udata, uLen);
    }
    unsigned char k[64];
    size_t kLen = 32;
    sha256(input.data(), input.size(), k);

    std::vector<unsigned char> k1;
    std::vector<unsigned char> e;
    for (int round = 1;; ++round) {
        // K1 is (password, K, user key) 64 times; its length is a multiple of 64
        // and so of the AES block size.
        size_t seqLen = pwLen + kLen + uLen;
        k1.resize(64 * seqLen);
        for (size_t i = 0; i < 64; ++i) {
            unsigned char* p = k1.data() + i * seqLen;
            if (pwLen) {
                memcpy(p, password, pwLen);
            }
            memcpy(p + pwLen, k, kLen);
            if (uLen) {
                memcpy(p + pwLen + kLen, udata, uLen);
            }
        }
        e.resize(k1.size());
        aes128CbcEncrypt(k, k + 16, k1.data(), k1.size(), e.data());

        // The first 16 bytes of E as a big-endian number modulo 3; since 256 is 1
        // modulo 3 this is the sum of the bytes modulo 3.
        unsigned sum = 0;
        for (int i = 0; i < 16; ++i) {
            sum += e[i];
        }
        switch (sum % 3) {
        case 0:
            sha256(e.data(), e.size(), k);
            kLen = 32;
            break;
        case 1:
            sha384(e.data(), e.size(), k);
            kLen = 48;
            break;
        default:
            sha512(e.data(), e.size(), k);
            kLen = 64;
            break;
        }
        // At least 64 rounds, then on until the last byte of E is at most the
        // round number minus 32 (which ends by round 287 at the latest).
        if (round >= 64 && (int)e.back() <= round - 32) {
            break;
        }
    }
    memcpy(hash, k, 32);
}
