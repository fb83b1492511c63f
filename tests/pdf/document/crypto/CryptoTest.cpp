// Known-answer tests of the digests and ciphers under the security handler.

#include "pdf/document/crypto/Crypto.h"
#include "tests/pdf/document/crypto/CryptVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string toHex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

std::vector<unsigned char> fromHex(const std::string& hex)
{
    std::string b = cryptHexToBytes(hex);
    return std::vector<unsigned char>(b.begin(), b.end());
}

std::string md5Hex(const std::string& msg)
{
    unsigned char d[16];
    md5((unsigned char*)msg.data(), (int)msg.size(), d);
    return toHex(d, 16);
}

typedef void (*Sha2Function)(const unsigned char*, size_t, unsigned char*);

struct Sha2Case {
    const char* name;
    Sha2Function fn;
    size_t digestLen;
};

const Sha2Case sha2Functions[] = {{"sha256", sha256, 32},
                                  {"sha384", sha384, 48},
                                  {"sha512", sha512, 64}};

std::string sha2Hex(const Sha2Case& f, const std::string& msg)
{
    unsigned char d[64];
    f.fn((const unsigned char*)msg.data(), msg.size(), d);
    return toHex(d, f.digestLen);
}

const char* const msg448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const char* const msg896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmno"
    "pqrsmnopqrstnopqrstu";

// Digest of the concatenated digests of the messages of 0 to 299 bytes with
// byte i = 7i + 3, so every padding position (one or two final blocks) is covered.
std::string sweepHex(void (*digest)(const std::string&, unsigned char*), size_t digestLen)
{
    std::string acc;
    for (size_t n = 0; n < 300; ++n) {
        std::string msg;
        for (size_t i = 0; i < n; ++i) {
            msg.push_back((char)((i * 7 + 3) & 255));
        }
        unsigned char d[64];
        digest(msg, d);
        acc.append((const char*)d, digestLen);
    }
    unsigned char out[32];
    sha256((const unsigned char*)acc.data(), acc.size(), out);
    return toHex(out, 32);
}

TEST(CryptoTest, Md5MatchesRfc1321TestSuite)
{
    struct {
        const char* msg;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(md5Hex(c.msg), c.digest) << "message '" << c.msg << "'";
    }
}

TEST(CryptoTest, Md5NegativeLengthWritesNothing)
{
    unsigned char d[16];
    memset(d, 0xAB, sizeof(d));
    md5((unsigned char*)"abc", -1, d);
    for (unsigned char b : d) {
        EXPECT_EQ(b, 0xAB);
    }
}

TEST(CryptoTest, Sha2MatchesFips180Examples)
{
    struct {
        const char* fn;
        std::string msg;
        const char* digest;
    } cases[] = {
        {"sha256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha256", msg448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"sha256", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"sha384", "",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2"
         "f148"
         "98b95b"},
        {"sha384", "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baec"
         "a134"
         "c825a7"},
        {"sha384", msg896,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9"
         "fa91"
         "746039"},
        {"sha512", "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318"
         "d287"
         "7eec2f63b931bd47417a81a538327af927da3e"},
        {"sha512", "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c"
         "23a3"
         "feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"sha512", msg448,
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3b"
         "ea57"
         "789ca031ad85c7a71dd70354ec631238ca3445"},
        {"sha512", msg896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99"
         "dec4"
         "b5433ac7d329eeb6dd26545e96e55b874be909"},
        {"sha512", std::string(1000000, 'a'),
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb043"
         "2ce5"
         "77c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    for (const auto& c : cases) {
        for (const Sha2Case& f : sha2Functions) {
            if (std::string(f.name) == c.fn) {
                EXPECT_EQ(sha2Hex(f, c.msg), c.digest)
                    << c.fn << " of " << c.msg.size() << " bytes";
            }
        }
    }
}

// Expected values from Python's hashlib over the same messages.
TEST(CryptoTest, DigestsAgreeWithReferenceOverEveryPaddingLength)
{
    EXPECT_EQ(sweepHex([](const std::string& m,
                          unsigned char* d) { md5((unsigned char*)m.data(), (int)m.size(), d); },
                       16),
              "b713081a17442fabf760faf8216463598eb1f0a9deb166063dbf63f7c82073fb");
    EXPECT_EQ(
        sweepHex([](const std::string& m,
                    unsigned char* d) { sha256((const unsigned char*)m.data(), m.size(), d); },
                 32),
        "7b074096cabb18dd0d1b468a173cb2f97f80e952525bca29542e606fd6d0753a");
    EXPECT_EQ(
        sweepHex([](const std::string& m,
                    unsigned char* d) { sha384((const unsigned char*)m.data(), m.size(), d); },
                 48),
        "0d865f7fe4b437472808551a29954f6d3ff6752b50c62e8905048b0f289ae391");
    EXPECT_EQ(
        sweepHex([](const std::string& m,
                    unsigned char* d) { sha512((const unsigned char*)m.data(), m.size(), d); },
                 64),
        "b649c4e6577be3c259289c2fd6b50826e79fce7f8ca8e0f5080b42ace0aafb64");
}

// FIPS-197 Appendix B and C.1 / C.3, both directions.
TEST(CryptoTest, AesBlockMatchesFips197Vectors)
{
    struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> key = fromHex(c.key);
        std::vector<unsigned char> plain = fromHex(c.plain);
        std::vector<unsigned char> cipher = fromHex(c.cipher);
        int keyLen = (int)key.size();
        uint32_t w[aes256RoundKeyWords];
        unsigned char out[16];
        aesKeyExpansion(key.data(), keyLen, w);
        aesEncryptBlock(w, keyLen, plain.data(), out);
        EXPECT_EQ(toHex(out, 16), c.cipher) << "encrypt, key " << c.key;
        aesInvKeyExpansion(key.data(), keyLen, w);
        aesDecryptBlock(w, keyLen, cipher.data(), out);
        EXPECT_EQ(toHex(out, 16), c.plain) << "decrypt, key " << c.key;
    }
}

TEST(CryptoTest, AesKeyExpansionLastWordsMatchFips197AppendixA)
{
    uint32_t w[aes256RoundKeyWords];
    std::vector<unsigned char> k128 = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    aesKeyExpansion(k128.data(), 16, w);
    EXPECT_EQ(w[4], 0xa0fafe17U);
    EXPECT_EQ(w[43], 0xb6630ca6U);
    std::vector<unsigned char> k256 =
        fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    aesKeyExpansion(k256.data(), 32, w);
    EXPECT_EQ(w[8], 0x9ba35411U);
    EXPECT_EQ(w[59], 0x706c631eU);
}

// NIST SP 800-38A F.2.1 (CBC-AES128 encrypt) and F.2.6 (CBC-AES256 decrypt).
TEST(CryptoTest, CbcModesMatchSp80038aVectors)
{
    std::vector<unsigned char> iv = fromHex("000102030405060708090a0b0c0d0e0f");
    const std::string plainHex = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
    std::vector<unsigned char> plain = fromHex(plainHex);
    std::vector<unsigned char> out(plain.size());

    std::vector<unsigned char> k128 = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    aes128CbcEncrypt(k128.data(), iv.data(), plain.data(), plain.size(), out.data());
    EXPECT_EQ(toHex(out.data(), out.size()),
              "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
              "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");

    std::vector<unsigned char> k256 =
        fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    std::vector<unsigned char> cipher =
        fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    aes256CbcDecrypt(k256.data(), iv.data(), cipher.data(), cipher.size(), out.data());
    EXPECT_EQ(toHex(out.data(), out.size()), plainHex);
}

// RFC 6229, 40-bit key 0x0102030405, keystream at offsets 0 and 16.
TEST(CryptoTest, Rc4KeystreamMatchesRfc6229)
{
    unsigned char key[5] = {1, 2, 3, 4, 5};
    unsigned char state[256];
    rc4InitKey(key, 5, state);
    unsigned char x = 0, y = 0;
    unsigned char stream[32];
    for (unsigned char& b : stream) {
        b = rc4DecryptByte(state, &x, &y, 0);
    }
    EXPECT_EQ(toHex(stream, 16), "b2396305f03dc027ccc3524a0a1118a8");
    EXPECT_EQ(toHex(stream + 16, 16), "6982944f18fc82d589c403a47a0d0919");
}

TEST(CryptoTest, Rc4AppliedTwiceRestoresTheBytes)
{
    unsigned char key[7] = {'S', 'e', 'c', 'r', 'e', 't', '!'};
    const char text[] = "Attack at dawn";
    unsigned char buf[sizeof(text)];
    unsigned char state[256];
    unsigned char x = 0, y = 0;
    rc4InitKey(key, 7, state);
    for (size_t i = 0; i < sizeof(text); ++i) {
        buf[i] = rc4DecryptByte(state, &x, &y, (unsigned char)text[i]);
    }
    EXPECT_NE(memcmp(buf, text, sizeof(text)), 0);
    x = y = 0;
    rc4InitKey(key, 7, state);
    for (unsigned char& b : buf) {
        b = rc4DecryptByte(state, &x, &y, b);
    }
    EXPECT_EQ(memcmp(buf, text, sizeof(text)), 0);
}

// The user and owner keys of a revision-6 file made by qpdf hold the hash of
// the passwords in their first 32 bytes and its salt in the next 8.
TEST(CryptoTest, Revision6HashMatchesQpdfMadeKeys)
{
    std::vector<CryptVectorCase> cases = loadCryptVectors();
    const CryptVectorCase* c = findCryptVector(cases, "r6-aes-256");
    ASSERT_NE(c, nullptr);
    std::vector<unsigned char> u = fromHex(c->get("U"));
    std::vector<unsigned char> o = fromHex(c->get("O"));
    ASSERT_EQ(u.size(), 48u);
    ASSERT_EQ(o.size(), 48u);
    std::string upw = cryptHexToBytes(c->get("userPassword"));
    std::string opw = cryptHexToBytes(c->get("ownerPassword"));
    unsigned char hash[32];

    pdfRevision6Hash((const unsigned char*)upw.data(), (int)upw.size(), u.data() + 32, nullptr, 0,
                     hash);
    EXPECT_EQ(toHex(hash, 32), toHex(u.data(), 32));

    pdfRevision6Hash((const unsigned char*)opw.data(), (int)opw.size(), o.data() + 32, u.data(), 48,
                     hash);
    EXPECT_EQ(toHex(hash, 32), toHex(o.data(), 32));

    // The wrong password does not produce the stored hash.
    pdfRevision6Hash((const unsigned char*)opw.data(), (int)opw.size(), u.data() + 32, nullptr, 0,
                     hash);
    EXPECT_NE(toHex(hash, 32), toHex(u.data(), 32));
}

TEST(CryptoTest, Revision6HashUsesAtMost127PasswordBytes)
{
    std::string longPw(200, 'p');
    unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char h127[32], h200[32], h126[32];
    pdfRevision6Hash((const unsigned char*)longPw.data(), 127, salt, nullptr, 0, h127);
    pdfRevision6Hash((const unsigned char*)longPw.data(), 200, salt, nullptr, 0, h200);
    pdfRevision6Hash((const unsigned char*)longPw.data(), 126, salt, nullptr, 0, h126);
    EXPECT_EQ(toHex(h127, 32), toHex(h200, 32));
    EXPECT_NE(toHex(h127, 32), toHex(h126, 32));
}

} // namespace
