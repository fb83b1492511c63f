#pragma once

// Digests and ciphers used by the standard security handler. Internal to the
// document layer: callers outside it go through Decrypt.

#include <cstddef>
#include <cstdint>

// MD5 (RFC 1321) of msgLen bytes into a 16-byte digest; nothing is written
// for a negative length.
void md5(unsigned char* msg, int msgLen, unsigned char* digest);

// RC4 key schedule: fills the 256-byte state from keyLen bytes of key.
// keyLen must be at least 1.
void rc4InitKey(unsigned char* key, int keyLen, unsigned char* state);

// One RC4 step: advances the indices x and y and returns c XOR the keystream byte.
unsigned char rc4DecryptByte(unsigned char* state, unsigned char* x, unsigned char* y,
                             unsigned char c);

// SHA-2 (FIPS 180-4) of len bytes; the digest has 32, 48 or 64 bytes.
void sha256(const unsigned char* msg, size_t len, unsigned char* digest);
void sha384(const unsigned char* msg, size_t len, unsigned char* digest);
void sha512(const unsigned char* msg, size_t len, unsigned char* digest);

// AES (FIPS-197). Round keys are 4 * (rounds + 1) words: 44 for a 16-byte
// key (10 rounds), 60 for a 32-byte key (14 rounds).
enum { aesBlockSize = 16, aes128RoundKeyWords = 44, aes256RoundKeyWords = 60 };

// Expands a 16- or 32-byte key (keyLen) into the cipher's round keys.
void aesKeyExpansion(const unsigned char* key, int keyLen, uint32_t* roundKeys);
// Expands a key into round keys for the equivalent inverse cipher
// (FIPS-197 5.3.5: InvMixColumns applied to the inner round keys).
void aesInvKeyExpansion(const unsigned char* key, int keyLen, uint32_t* roundKeys);
// One 16-byte block with round keys made for keyLen; in and out may be the same.
void aesEncryptBlock(const uint32_t* roundKeys, int keyLen, const unsigned char* in,
                     unsigned char* out);
void aesDecryptBlock(const uint32_t* invRoundKeys, int keyLen, const unsigned char* in,
                     unsigned char* out);

// AES-128 in CBC mode without padding over len bytes (a multiple of 16).
void aes128CbcEncrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                      size_t len, unsigned char* out);
// AES-256 in CBC mode without padding over len bytes (a multiple of 16).
void aes256CbcDecrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                      size_t len, unsigned char* out);

// The AES-256 password hash of revision 6 (ISO 32000-2, 7.6.4.3.4): password
// (at most 127 bytes are used), an 8-byte salt and the 48-byte user key for the
// owner check or nothing (udataLen 0) for the user check; writes 32 bytes.
void pdfRevision6Hash(const unsigned char* password, int passwordLen, const unsigned char* salt,
                      const unsigned char* udata, int udataLen, unsigned char* hash);
