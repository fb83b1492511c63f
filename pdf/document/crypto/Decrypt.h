#pragma once

// Password checks and file-key derivation of the standard security handler,
// and the filter that decrypts one string or stream of an encrypted document.

#include <cstdint>

#include "pdf/document/crypto/Crypto.h"
#include "pdf/streams/FilterStream.h"

class GString;

enum CryptAlgorithm {
    cryptRC4 = 0,
    cryptAES = 1, // AES-128
    cryptAES256 = 2,
};

class Decrypt {
public:
    // Checks the owner password, then the user password (null counts as the
    // empty password), against the encryption dictionary's keys and writes the
    // file key (room for 32 bytes) into fileKey. Revisions 2 and 3 make keyLength
    // bytes of key (1 to 16); revisions 5 and 6 always make 32 (keyLength must
    // still be 1 to 32). Any other key length or revision, or key strings too
    // short for the revision, give false. Returns true when a password is right;
    // *ownerPasswordOk is set only for the owner's.
    static bool makeFileKey(int encVersion, int encRevision, int keyLength, GString* ownerKey,
                            GString* userKey, GString* ownerEnc, GString* userEnc, int permissions,
                            GString* fileID, GString* ownerPassword, GString* userPassword,
                            unsigned char* fileKey, bool encryptMetadata, bool* ownerPasswordOk);

    // The user-password check of revisions 2 and 3, which also computes the file key.
    static bool makeFileKey2(int encVersion, int encRevision, int keyLength, GString* ownerKey,
                             GString* userKey, int permissions, GString* fileID,
                             GString* userPassword, unsigned char* fileKey, bool encryptMetadata);
};

struct DecryptRC4State {
    unsigned char state[256];
    unsigned char x, y;
    int buf; // decrypted look-ahead byte, -1 when empty
};

struct DecryptAESState {
    uint32_t w[aes128RoundKeyWords]; // inverse-cipher round keys
    unsigned char state[16];         // ciphertext block being decrypted
    unsigned char cbc[16];           // chaining value
    unsigned char buf[16];           // plaintext; valid from bufIdx to 15
    int bufIdx;
};

struct DecryptAES256State {
    uint32_t w[aes256RoundKeyWords];
    unsigned char state[16];
    unsigned char cbc[16];
    unsigned char buf[16];
    int bufIdx;
};

class DecryptStream : public FilterStream {
public:
    // Takes strA over (deleted with this stream). fileKey holds keyLength bytes
    // (32 for AES-256); objNum and objGen enter the object key.
    DecryptStream(Stream* strA, unsigned char* fileKey, CryptAlgorithm algoA, int keyLength,
                  int objNum, int objGen);
    ~DecryptStream() override;

    StreamKind getKind() override { return strOther; }
    void reset() override;
    int getChar() override;
    int lookChar() override;
    bool isBinary(bool last = true) override;
    // This stream itself (not owned by the caller): callers that strip decoding filters keep
    // the decryption.
    Stream* getUndecodedStream() override { return this; }

private:
    int nextByte(bool consume);

    CryptAlgorithm algo;
    int objKeyLength;
    unsigned char objKey[32];
    union {
        DecryptRC4State rc4;
        DecryptAESState aes;
        DecryptAES256State aes256;
    } state;
};
