// File-key derivation of the standard security handler (ISO 32000-1 7.6.3,
// revisions 2 and 3; ISO 32000-2 7.6.4, revisions 5 and 6) and the stream
// filter that decrypts strings and streams with a per-object key.

#include "pdf/document/crypto/Decrypt.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pdf/document/base/GString.h"

namespace {

// ISO 32000-1 7.6.3.3, Algorithm 2, step a.
const unsigned char passwordPad[32] = {
    0x28, 0xbf, 0x4e, 0x5e, 0x4e, 0x75, 0x8a, 0x41, 0x64, 0x00, 0x4e, 0x56, 0xff, 0xfa, 0x01, 0x08,
    0x2e, 0x2e, 0x00, 0xb6, 0xd0, 0x68, 0x3e, 0x80, 0x2f, 0x0c, 0xa9, 0xfe, 0x64, 0x53, 0x69, 0x7a};

// AES-256 passwords are used up to this many bytes.
const int maxAES256PasswordLen = 127;

// The password padded (or cut) to 32 bytes; null is the empty password.
void padPassword(GString* password, unsigned char* out)
{
    int len = password ? password->getLength() : 0;
    if (len > 32) {
        len = 32;
    }
    if (len > 0) {
        memcpy(out, password->getCString(), len);
    }
    memcpy(out + len, passwordPad, 32 - len);
}

const unsigned char* bytesOf(GString* s)
{
    return (const unsigned char*)s->getCString();
}

// RC4 over len bytes in place.
void rc4Apply(unsigned char* key, int keyLen, unsigned char* data, int len)
{
    unsigned char state[256];
    unsigned char x = 0, y = 0;
    rc4InitKey(key, keyLen, state);
    for (int i = 0; i < len; ++i) {
        data[i] = rc4DecryptByte(state, &x, &y, data[i]);
    }
}

// The 20 RC4 passes of revision 3, under the key XOR i for i from 19 down to 0.
void rc4Revision3Passes(const unsigned char* key, int keyLen, unsigned char* data)
{
    unsigned char passKey[16];
    for (int i = 19; i >= 0; --i) {
        for (int j = 0; j < keyLen; ++j) {
            passKey[j] = key[j] ^ (unsigned char)i;
        }
        rc4Apply(passKey, keyLen, data, 32);
    }
}

// Replaces the first 16 bytes of key 50 times by MD5 of its first n bytes.
void md5Iterate50(unsigned char* key, int n)
{
    unsigned char tmp[16];
    for (int i = 0; i < 50; ++i) {
        memcpy(tmp, key, n);
        md5(tmp, n, key);
    }
}

// The password hash of revision 5 (plain SHA-256) or 6 (ISO 32000-2 Algorithm 2.B).
void aes256PasswordHash(int revision, GString* password, const unsigned char* salt,
                        const unsigned char* udata, int udataLen, unsigned char* hash)
{
    int pwLen = password ? password->getLength() : 0;
    if (pwLen > maxAES256PasswordLen) {
        pwLen = maxAES256PasswordLen;
    }
    const unsigned char* pw = password ? bytesOf(password) : nullptr;
    if (revision == 6) {
        pdfRevision6Hash(pw, pwLen, salt, udata, udataLen, hash);
        return;
    }
    unsigned char buf[maxAES256PasswordLen + 8 + 48];
    if (pwLen > 0) {
        memcpy(buf, pw, pwLen);
    }
    memcpy(buf + pwLen, salt, 8);
    if (udataLen > 0) {
        memcpy(buf + pwLen + 8, udata, udataLen);
    }
    sha256(buf, (size_t)(pwLen + 8 + udataLen), hash);
}

// Revision 5 and 6: checks the password against key[0, 32) with the
// validation salt key[32, 40); when it matches, the file key is encKey
// decrypted under the hash with the key salt key[40, 48).
bool aes256CheckPassword(int revision, GString* password, GString* key, GString* encKey,
                         const unsigned char* udata, int udataLen, unsigned char* fileKey)
{
    const unsigned char* k = bytesOf(key);
    unsigned char hash[32];
    aes256PasswordHash(revision, password, k + 32, udata, udataLen, hash);
    if (memcmp(hash, k, 32) != 0) {
        return false;
    }
    aes256PasswordHash(revision, password, k + 40, udata, udataLen, hash);
    static const unsigned char zeroIV[16] = {0};
    aes256CbcDecrypt(hash, zeroIV, bytesOf(encKey), 32, fileKey);
    return true;
}

template <class AESState>
void aesStart(AESState& s, const unsigned char* key, int keyLen, Stream* str)
{
    aesInvKeyExpansion(key, keyLen, s.w);
    // The initialisation vector is the first block of the data; a stream shorter
    // than that is left at its end and yields nothing.
    for (int i = 0; i < 16; ++i) {
        int c = str->getChar();
        if (c == EOF) {
            break;
        }
        s.cbc[i] = (unsigned char)c;
    }
    s.bufIdx = 16;
}

// Decrypts the next block into s.buf[bufIdx, 16); false at the end of the data.
template <class AESState> bool aesNextBlock(AESState& s, int keyLen, Stream* str)
{
    for (int i = 0; i < 16; ++i) {
        int c = str->getChar();
        if (c == EOF) {
            // A trailing partial block cannot be decrypted.
            return false;
        }
        s.state[i] = (unsigned char)c;
    }
    aesDecryptBlock(s.w, keyLen, s.state, s.buf);
    for (int i = 0; i < 16; ++i) {
        s.buf[i] ^= s.cbc[i];
    }
    memcpy(s.cbc, s.state, 16);
    s.bufIdx = 0;
    if (str->lookChar() == EOF) {
        // Last block: its final byte counts the padding bytes (1 to 16); any
        // other value makes the whole block invalid.
        int pad = s.buf[15];
        int n = (pad >= 1 && pad <= 16) ? 16 - pad : 0;
        // Keep the data at the end of the buffer so that bufIdx alone marks it.
        memmove(s.buf + 16 - n, s.buf, n);
        s.bufIdx = 16 - n;
    }
    return true;
}

} // namespace

//------------------------------------------------------------------------
// RC4
//------------------------------------------------------------------------

void rc4InitKey(unsigned char* key, int keyLen, unsigned char* state)
{
    for (int i = 0; i < 256; ++i) {
        state[i] = (unsigned char)i;
    }
    if (keyLen <= 0) {
        // No key: leave the identity permutation rather than divide by zero.
        return;
    }
    unsigned char j = 0;
    int k = 0;
    for (int i = 0; i < 256; ++i) {
        j = (unsigned char)(j + state[i] + key[k]);
        unsigned char t = state[i];
        state[i] = state[j];
        state[j] = t;
        if (++k == keyLen) {
            k = 0;
        }
    }
}

unsigned char rc4DecryptByte(unsigned char* state, unsigned char* x, unsigned char* y,
                             unsigned char c)
{
    unsigned char x1 = (unsigned char)(*x + 1);
    unsigned char y1 = (unsigned char)(*y + state[x1]);
    unsigned char t = state[x1];
    state[x1] = state[y1];
    state[y1] = t;
    *x = x1;
    *y = y1;
    return c ^ state[(unsigned char)(state[x1] + state[y1])];
}

//------------------------------------------------------------------------
// Decrypt
//------------------------------------------------------------------------

bool Decrypt::makeFileKey(int encVersion, int encRevision, int keyLength, GString* ownerKey,
                          GString* userKey, GString* ownerEnc, GString* userEnc, int permissions,
                          GString* fileID, GString* ownerPassword, GString* userPassword,
                          unsigned char* fileKey, bool encryptMetadata, bool* ownerPasswordOk)
{
    *ownerPasswordOk = false;
    // A key of no bytes (a "Length" below 8) or one longer than the key buffer
    // cannot be derived.
    if (keyLength <= 0 || keyLength > 32 || !ownerKey || !userKey) {
        return false;
    }

    if (encRevision == 5 || encRevision == 6) {
        if (!ownerEnc || !userEnc || ownerKey->getLength() < 48 || userKey->getLength() < 48 ||
            ownerEnc->getLength() < 32 || userEnc->getLength() < 32) {
            return false;
        }
        if (ownerPassword && aes256CheckPassword(encRevision, ownerPassword, ownerKey, ownerEnc,
                                                 bytesOf(userKey), 48, fileKey)) {
            *ownerPasswordOk = true;
            return true;
        }
        // Without a user password the empty one is tried, as for the older revisions.
        GString empty;
        return aes256CheckPassword(encRevision, userPassword ? userPassword : &empty, userKey,
                                   userEnc, nullptr, 0, fileKey);
    }

    if (keyLength > 16 || ownerKey->getLength() < 32 || userKey->getLength() < 32) {
        return false;
    }
    if (ownerPassword && (encRevision == 2 || encRevision == 3)) {
        // The owner password's key decrypts O into the user password.
        unsigned char h[16];
        unsigned char padded[32];
        padPassword(ownerPassword, padded);
        md5(padded, 32, h);
        if (encRevision == 3) {
            md5Iterate50(h, keyLength);
        }
        unsigned char candidate[32];
        memcpy(candidate, bytesOf(ownerKey), 32);
        if (encRevision == 2) {
            rc4Apply(h, keyLength, candidate, 32);
        } else {
            rc4Revision3Passes(h, keyLength, candidate);
        }
        GString userPasswordFromOwner((const char*)candidate, 32);
        if (makeFileKey2(encVersion, encRevision, keyLength, ownerKey, userKey, permissions, fileID,
                         &userPasswordFromOwner, fileKey, encryptMetadata)) {
            *ownerPasswordOk = true;
            return true;
        }
    }
    return makeFileKey2(encVersion, encRevision, keyLength, ownerKey, userKey, permissions, fileID,
                        userPassword, fileKey, encryptMetadata);
}

bool Decrypt::makeFileKey2(int encVersion, int encRevision, int keyLength, GString* ownerKey,
                           GString* userKey, int permissions, GString* fileID,
                           GString* userPassword, unsigned char* fileKey, bool encryptMetadata)
{
    (void)encVersion;
    if (encRevision != 2 && encRevision != 3) {
        return false;
    }
    // The MD5 digest gives at most 16 key bytes.
    if (keyLength <= 0 || keyLength > 16 || !ownerKey || !userKey || ownerKey->getLength() < 32 ||
        userKey->getLength() < 32) {
        return false;
    }
    int idLen = fileID ? fileID->getLength() : 0;
    if (idLen > INT_MAX - 72) {
        return false;
    }

    // Algorithm 2: padded password, O, P (low byte first), the file identifier,
    // and FF FF FF FF when the metadata stay in clear.
    std::vector<unsigned char> buf(72 + (size_t)idLen);
    padPassword(userPassword, buf.data());
    memcpy(buf.data() + 32, bytesOf(ownerKey), 32);
    unsigned int perms = (unsigned int)permissions;
    for (int i = 0; i < 4; ++i) {
        buf[64 + i] = (unsigned char)(perms >> (8 * i));
    }
    size_t len = 68;
    if (idLen > 0) {
        memcpy(buf.data() + len, bytesOf(fileID), idLen);
        len += idLen;
    }
    if (!encryptMetadata) {
        memset(buf.data() + len, 0xff, 4);
        len += 4;
    }
    md5(buf.data(), (int)len, fileKey);

    unsigned char test[32];
    memcpy(test, bytesOf(userKey), 32);
    if (encRevision == 2) {
        // Algorithm 6 with Algorithm 4: U is the padding under the file key.
        rc4Apply(fileKey, keyLength, test, 32);
        return memcmp(test, passwordPad, 32) == 0;
    }

    // Algorithm 6 with Algorithm 5: U starts with MD5(padding, ID) after the
    // 20 RC4 passes.
    md5Iterate50(fileKey, keyLength);
    rc4Revision3Passes(fileKey, keyLength, test);
    std::vector<unsigned char> padId(32 + (size_t)idLen);
    memcpy(padId.data(), passwordPad, 32);
    if (idLen > 0) {
        memcpy(padId.data() + 32, bytesOf(fileID), idLen);
    }
    unsigned char expected[16];
    md5(padId.data(), 32 + idLen, expected);
    return memcmp(test, expected, 16) == 0;
}

//------------------------------------------------------------------------
// DecryptStream
//------------------------------------------------------------------------

DecryptStream::DecryptStream(Stream* strA, unsigned char* fileKey, CryptAlgorithm algoA,
                             int keyLength, int objNum, int objGen)
    : FilterStream(strA), algo(algoA)
{
    memset(objKey, 0, sizeof(objKey));
    memset(&state, 0, sizeof(state));
    if (algo == cryptAES256) {
        objKeyLength = 32;
        memcpy(objKey, fileKey, 32);
        return;
    }
    // Algorithm 1: MD5 of the file key, the object number's three low bytes,
    // the generation's two low bytes and, for AES, the bytes "sAlT".
    int n = keyLength < 0 ? 0 : keyLength > 32 ? 32 : keyLength;
    unsigned char buf[32 + 5 + 4];
    if (n > 0) {
        memcpy(buf, fileKey, n);
    }
    unsigned int num = (unsigned int)objNum;
    unsigned int gen = (unsigned int)objGen;
    buf[n] = (unsigned char)num;
    buf[n + 1] = (unsigned char)(num >> 8);
    buf[n + 2] = (unsigned char)(num >> 16);
    buf[n + 3] = (unsigned char)gen;
    buf[n + 4] = (unsigned char)(gen >> 8);
    int len = n + 5;
    if (algo == cryptAES) {
        buf[len++] = 0x73;
        buf[len++] = 0x41;
        buf[len++] = 0x6c;
        buf[len++] = 0x54;
    }
    md5(buf, len, objKey);
    objKeyLength = n + 5 > 16 ? 16 : n + 5;
}

DecryptStream::~DecryptStream()
{
    delete str;
}

void DecryptStream::reset()
{
    str->reset();
    switch (algo) {
    case cryptRC4:
        state.rc4.x = state.rc4.y = 0;
        rc4InitKey(objKey, objKeyLength, state.rc4.state);
        state.rc4.buf = EOF;
        break;
    case cryptAES:
        aesStart(state.aes, objKey, 16, str);
        break;
    case cryptAES256:
        aesStart(state.aes256, objKey, 32, str);
        break;
    }
}

int DecryptStream::nextByte(bool consume)
{
    switch (algo) {
    case cryptRC4: {
        if (state.rc4.buf == EOF) {
            int c = str->getChar();
            if (c == EOF) {
                return EOF;
            }
            state.rc4.buf =
                rc4DecryptByte(state.rc4.state, &state.rc4.x, &state.rc4.y, (unsigned char)c);
        }
        int c = state.rc4.buf;
        if (consume) {
            state.rc4.buf = EOF;
        }
        return c;
    }
    case cryptAES:
        while (state.aes.bufIdx == 16) {
            if (!aesNextBlock(state.aes, 16, str)) {
                return EOF;
            }
        }
        return consume ? state.aes.buf[state.aes.bufIdx++] : state.aes.buf[state.aes.bufIdx];
    case cryptAES256:
        while (state.aes256.bufIdx == 16) {
            if (!aesNextBlock(state.aes256, 32, str)) {
                return EOF;
            }
        }
        return consume ? state.aes256.buf[state.aes256.bufIdx++]
                       : state.aes256.buf[state.aes256.bufIdx];
    }
    return EOF;
}

int DecryptStream::getChar()
{
    return nextByte(true);
}

int DecryptStream::lookChar()
{
    return nextByte(false);
}

bool DecryptStream::isBinary(bool last)
{
    return str->isBinary(last);
}
