// Password checks, file keys and stream decryption of the standard security
// handler, against files encrypted by qpdf and against hand-built AES data.

#include "pdf/document/crypto/Decrypt.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/crypto/CryptVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A GString of the given bytes, or null for a missing value.
std::unique_ptr<GString> gstr(const std::string& bytes)
{
    return std::make_unique<GString>(bytes.data(), (int)bytes.size());
}

// A memory stream over a copy of bytes; the stream does not own its buffer.
struct MemSource {
    std::string bytes;
    explicit MemSource(const std::string& b) : bytes(b.empty() ? std::string(1, '\0') : b)
    {
        length = (unsigned)b.size();
    }
    Stream* make()
    {
        Object dict;
        dict.initNull();
        return new MemStream(&bytes[0], 0, length, &dict);
    }
    unsigned length;
};

std::string readAll(Stream* s)
{
    std::string out;
    for (int c; (c = s->getChar()) != EOF;) {
        out.push_back((char)c);
    }
    return out;
}

// How the security handler passes an encryption dictionary on: revision 4
// goes through its crypt filter as revision 3, key lengths in bytes.
struct HandlerParams {
    int version = 0;
    int revision = 0;
    int keyLength = 0;
    CryptAlgorithm algo = cryptRC4;
    bool encryptMetadata = true;
};

HandlerParams handlerParams(const CryptVectorCase& c)
{
    HandlerParams p;
    p.version = std::stoi(c.get("V"));
    p.revision = std::stoi(c.get("R"));
    p.keyLength = p.revision == 2 ? 5 : std::stoi(c.get("Length")) / 8;
    const std::string& cfm = c.get("CFM");
    if (cfm == "/V2" || cfm == "/AESV2") {
        p.version = 2;
        p.revision = 3;
        p.algo = cfm == "/AESV2" ? cryptAES : cryptRC4;
        p.keyLength = std::stoi(c.get("CFLength"));
    } else if (cfm == "/AESV3") {
        p.version = 5;
        p.algo = cryptAES256;
        p.keyLength = 32;
    }
    if (c.get("EncryptMetadata") == "false") {
        p.encryptMetadata = false;
    }
    return p;
}

struct KeyResult {
    bool ok;
    bool ownerOk;
    std::string key;
};

// Calls makeFileKey with the case's dictionary; a password of "-" is null.
KeyResult makeKey(const CryptVectorCase& c, const HandlerParams& p, const char* owner,
                  const char* user, bool encryptMetadata)
{
    auto o = gstr(cryptHexToBytes(c.get("O")));
    auto u = gstr(cryptHexToBytes(c.get("U")));
    auto oe = gstr(cryptHexToBytes(c.get("OE")));
    auto ue = gstr(cryptHexToBytes(c.get("UE")));
    auto id = gstr(p.revision >= 5 ? std::string() : cryptHexToBytes(c.get("ID")));
    std::unique_ptr<GString> opw, upw;
    if (strcmp(owner, "-") != 0) {
        opw = gstr(owner);
    }
    if (strcmp(user, "-") != 0) {
        upw = gstr(user);
    }
    unsigned char key[32];
    memset(key, 0, sizeof(key));
    KeyResult r;
    r.ownerOk = true; // must be cleared
    r.ok = Decrypt::makeFileKey(p.version, p.revision, p.keyLength, o.get(), u.get(),
                                c.has("OE") ? oe.get() : nullptr, c.has("UE") ? ue.get() : nullptr,
                                std::stoi(c.get("P")), id.get(), opw.get(), upw.get(), key,
                                encryptMetadata, &r.ownerOk);
    int keyBytes = p.revision >= 5 ? 32 : p.keyLength < 0 ? 0 : p.keyLength > 32 ? 32 : p.keyLength;
    r.key = std::string((const char*)key, keyBytes);
    return r;
}

class DecryptVectorTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        cases = loadCryptVectors();
        c = findCryptVector(cases, GetParam());
        ASSERT_NE(c, nullptr) << "vectors.txt lacks " << GetParam();
        p = handlerParams(*c);
        owner = cryptHexToBytes(c->get("ownerPassword"));
        user = cryptHexToBytes(c->get("userPassword"));
        fileKey = cryptHexToBytes(c->get("fileKey"));
    }
    std::vector<CryptVectorCase> cases;
    const CryptVectorCase* c = nullptr;
    HandlerParams p;
    std::string owner, user, fileKey;
};

TEST_P(DecryptVectorTest, OwnerPasswordGivesFileKeyAndOwnerFlag)
{
    KeyResult r = makeKey(*c, p, owner.c_str(), "-", p.encryptMetadata);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.ownerOk);
    EXPECT_EQ(r.key, fileKey);
}

TEST_P(DecryptVectorTest, UserPasswordGivesFileKeyWithoutOwnerFlag)
{
    KeyResult r = makeKey(*c, p, "wrong owner", user.c_str(), p.encryptMetadata);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.ownerOk);
    EXPECT_EQ(r.key, fileKey);
}

TEST_P(DecryptVectorTest, WrongPasswordsAreRefused)
{
    KeyResult r = makeKey(*c, p, "wrong owner", "wrong user", p.encryptMetadata);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.ownerOk);
}

TEST_P(DecryptVectorTest, StreamDecryptsToThePlainTextTwice)
{
    int num = 0, gen = 0;
    ASSERT_EQ(sscanf(c->get("object").c_str(), "%d %d", &num, &gen), 2);
    MemSource src(cryptHexToBytes(c->get("cipherText")));
    std::string key = fileKey;
    key.resize(32, '\0');
    DecryptStream s(src.make(), (unsigned char*)&key[0], p.algo, p.keyLength, num, gen);
    const std::string plain = cryptHexToBytes(c->get("plainText"));
    s.reset();
    EXPECT_EQ(readAll(&s), plain);
    EXPECT_EQ(s.getChar(), EOF);
    // A second pass after reset starts the cipher over.
    s.reset();
    EXPECT_EQ(s.lookChar(), (unsigned char)plain[0]);
    EXPECT_EQ(readAll(&s), plain);
    s.close();
}

INSTANTIATE_TEST_SUITE_P(QpdfFiles, DecryptVectorTest,
                         ::testing::Values("r2-rc4-40", "r3-rc4-128", "r3-rc4-128-empty-user",
                                           "r4-aes-128", "r4-aes-128-clear-metadata",
                                           "r4-rc4-128-clear-metadata", "r5-aes-256", "r6-aes-256",
                                           "r6-aes-256-empty-user"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& ch : n) {
                                 if (ch == '-') {
                                     ch = '_';
                                 }
                             }
                             return n;
                         });

TEST(DecryptTest, NoPasswordTriesTheEmptyUserPassword)
{
    std::vector<CryptVectorCase> cases = loadCryptVectors();
    for (const char* name :
         {"r3-rc4-128-empty-user", "r3-rc4-128", "r6-aes-256", "r6-aes-256-empty-user"}) {
        const CryptVectorCase* c = findCryptVector(cases, name);
        ASSERT_NE(c, nullptr);
        KeyResult r = makeKey(*c, handlerParams(*c), "-", "-", true);
        EXPECT_EQ(r.ok, c->get("userPassword").empty()) << name;
        EXPECT_FALSE(r.ownerOk) << name;
        if (r.ok) {
            EXPECT_EQ(r.key, cryptHexToBytes(c->get("fileKey"))) << name;
        }
    }
}

TEST(DecryptTest, MetadataInClearAddsFourFFBytesToTheFileKey)
{
    std::vector<CryptVectorCase> cases = loadCryptVectors();
    const CryptVectorCase* c = findCryptVector(cases, "r4-rc4-128-clear-metadata");
    ASSERT_NE(c, nullptr);
    HandlerParams p = handlerParams(*c);
    ASSERT_FALSE(p.encryptMetadata);
    // The same dictionary read as if the metadata were encrypted: the key
    // misses the FF bytes and the user password no longer checks out.
    KeyResult r = makeKey(*c, p, "-", "user", true);
    EXPECT_FALSE(r.ok);
    r = makeKey(*c, p, "-", "user", false);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.key, cryptHexToBytes(c->get("fileKey")));
}

TEST(DecryptTest, KeyLengthsOutOfRangeRefuseTheDerivation)
{
    std::vector<CryptVectorCase> cases = loadCryptVectors();
    const CryptVectorCase* rc4 = findCryptVector(cases, "r3-rc4-128-empty-user");
    const CryptVectorCase* aes = findCryptVector(cases, "r6-aes-256");
    ASSERT_NE(rc4, nullptr);
    ASSERT_NE(aes, nullptr);
    struct {
        const CryptVectorCase* c;
        int keyLength;
    } cases2[] = {{rc4, 0}, {rc4, -8}, {rc4, 17}, {rc4, 33}, {aes, 0}, {aes, -1}, {aes, 33}};
    for (const auto& k : cases2) {
        HandlerParams p = handlerParams(*k.c);
        p.keyLength = k.keyLength;
        KeyResult r = makeKey(*k.c, p, "owner", "", true);
        EXPECT_FALSE(r.ok) << k.c->name << " key length " << k.keyLength;
        EXPECT_FALSE(r.ownerOk);
    }
}

TEST(DecryptTest, ShortOrMissingKeyStringsAreRefused)
{
    unsigned char key[32];
    bool ownerOk = true;
    GString o31(std::string(31, 'o').c_str());
    GString u32(std::string(32, 'u').c_str());
    GString u47(std::string(47, 'u').c_str());
    GString o48(std::string(48, 'o').c_str());
    GString e32(std::string(32, 'e').c_str());
    GString e31(std::string(31, 'e').c_str());
    GString pw("owner");
    EXPECT_FALSE(Decrypt::makeFileKey(2, 3, 16, &o31, &u32, nullptr, nullptr, -4, nullptr, &pw, &pw,
                                      key, true, &ownerOk));
    EXPECT_FALSE(ownerOk);
    EXPECT_FALSE(Decrypt::makeFileKey(2, 3, 16, nullptr, &u32, nullptr, nullptr, -4, nullptr, &pw,
                                      &pw, key, true, &ownerOk));
    EXPECT_FALSE(Decrypt::makeFileKey(5, 5, 32, &o48, &u47, &e32, &e32, -4, nullptr, &pw, &pw, key,
                                      true, &ownerOk));
    EXPECT_FALSE(Decrypt::makeFileKey(5, 6, 32, &o48, &o48, &e32, &e31, -4, nullptr, &pw, &pw, key,
                                      true, &ownerOk));
    EXPECT_FALSE(Decrypt::makeFileKey(5, 6, 32, &o48, &o48, nullptr, &e32, -4, nullptr, &pw, &pw,
                                      key, true, &ownerOk));
    EXPECT_FALSE(Decrypt::makeFileKey2(2, 4, 16, &u32, &u32, -4, nullptr, &pw, key, true));
}

// The keystream of an RC4 stream over zero bytes is visible in its output.
std::string rc4Keystream(unsigned char* fileKey, int keyLength, int num, int gen)
{
    MemSource src(std::string(32, '\0'));
    DecryptStream s(src.make(), fileKey, cryptRC4, keyLength, num, gen);
    s.reset();
    return readAll(&s);
}

TEST(DecryptTest, Rc4ObjectKeysDependOnObjectNumberAndLowGenerationBytes)
{
    unsigned char fileKey[32] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01};
    for (int keyLength : {5, 16}) {
        std::string k10 = rc4Keystream(fileKey, keyLength, 1, 0);
        ASSERT_EQ(k10.size(), 32u);
        EXPECT_NE(k10, rc4Keystream(fileKey, keyLength, 2, 0));
        EXPECT_NE(k10, rc4Keystream(fileKey, keyLength, 1, 1));
        // Only the generation's two low bytes and the number's three enter the key.
        EXPECT_EQ(k10, rc4Keystream(fileKey, keyLength, 1, 65536));
        EXPECT_EQ(k10, rc4Keystream(fileKey, keyLength, 1 + (1 << 24), 0));
    }
}

TEST(DecryptTest, Rc4LookCharDoesNotConsume)
{
    unsigned char fileKey[32] = {1, 2, 3, 4, 5};
    std::string ks = rc4Keystream(fileKey, 5, 7, 0);
    MemSource src(std::string(32, '\0'));
    DecryptStream s(src.make(), fileKey, cryptRC4, 5, 7, 0);
    s.reset();
    EXPECT_EQ(s.lookChar(), (unsigned char)ks[0]);
    EXPECT_EQ(s.lookChar(), (unsigned char)ks[0]);
    EXPECT_EQ(s.getChar(), (unsigned char)ks[0]);
    EXPECT_EQ(s.getChar(), (unsigned char)ks[1]);
    char buf[64];
    EXPECT_EQ(s.getBlock(buf, 64), 30);
    EXPECT_EQ(std::string(buf, 30), ks.substr(2));
    EXPECT_EQ(s.getChar(), EOF);
    EXPECT_EQ(s.lookChar(), EOF);
}

// AES-256 uses the file key itself, so test data can be built with the block
// cipher directly: IV, then the CBC encryption of the given plain blocks.
std::string aes256Encrypt(const unsigned char* key, const std::string& plain)
{
    uint32_t w[aes256RoundKeyWords];
    aesKeyExpansion(key, 32, w);
    std::string out;
    unsigned char chain[16];
    for (int i = 0; i < 16; ++i) {
        chain[i] = (unsigned char)(0xa0 + i);
    }
    out.append((const char*)chain, 16);
    for (size_t off = 0; off + 16 <= plain.size(); off += 16) {
        unsigned char block[16];
        for (int i = 0; i < 16; ++i) {
            block[i] = (unsigned char)plain[off + i] ^ chain[i];
        }
        aesEncryptBlock(w, 32, block, chain);
        out.append((const char*)chain, 16);
    }
    return out;
}

TEST(DecryptTest, AesPaddingAndShortData)
{
    unsigned char key[32];
    for (int i = 0; i < 32; ++i) {
        key[i] = (unsigned char)(3 * i + 1);
    }
    const std::string data16 = "0123456789abcdef";
    const std::string data11 = "Hello world";
    struct Case {
        const char* what;
        std::string encrypted;
        std::string expected;
    } cases[] = {
        {"last block all padding (16)", aes256Encrypt(key, data16 + std::string(16, '\x10')),
         data16},
        {"pad byte 5", aes256Encrypt(key, data16 + data11 + std::string(5, '\x05')),
         data16 + data11},
        {"pad byte 0 drops the last block",
         aes256Encrypt(key, data16 + data11 + std::string(4, 'x') + std::string(1, '\0')), data16},
        {"pad byte 17 drops the last block",
         aes256Encrypt(key, data16 + data11 + std::string(4, 'x') + std::string(1, '\x11')),
         data16},
        {"trailing partial block is lost and the block before keeps its bytes",
         aes256Encrypt(key, data16 + data11 + std::string(5, '\x05')) + "1234567",
         data16 + data11 + std::string(5, '\x05')},
        {"only the IV", aes256Encrypt(key, ""), ""},
        {"shorter than the IV", aes256Encrypt(key, "").substr(0, 10), ""},
        {"empty stream", "", ""},
    };
    for (const Case& c : cases) {
        MemSource src(c.encrypted);
        DecryptStream s(src.make(), key, cryptAES256, 32, 9, 0);
        s.reset();
        EXPECT_EQ(readAll(&s), c.expected) << c.what;
        EXPECT_EQ(s.getChar(), EOF) << c.what;
        EXPECT_EQ(s.lookChar(), EOF) << c.what;
    }
}

TEST(DecryptTest, StreamReportsItsKindAndKeepsItselfWhenFiltersAreStripped)
{
    unsigned char key[32] = {0};
    MemSource src("abcdefgh");
    Stream* mem = src.make();
    DecryptStream s(mem, key, cryptRC4, 5, 1, 0);
    EXPECT_EQ(s.getKind(), strOther);
    EXPECT_EQ(s.getUndecodedStream(), &s);
    EXPECT_EQ(s.getNextStream(), mem);
    s.reset();
    s.getChar();
    s.getChar();
    // Positions are those of the encrypted data.
    EXPECT_EQ(s.getPos(), 2u);
}

} // namespace
