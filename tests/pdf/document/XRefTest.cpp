#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/document/Dict.h"
#include "pdf/document/GString.h"
#include "pdf/document/ObjectStream.h"
#include "pdf/document/SecurityHandler.h"
#include "pdf/document/XRef.h"
#include "pdf/streams/FileStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

std::string fixturePath(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/xref/" + name;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The decoded bytes of a stream object; "<not a stream>" for anything else.
std::string streamBytes(Object* obj)
{
    if (!obj->isStream()) {
        return "<not a stream>";
    }
    std::string out;
    obj->streamReset();
    int c;
    while ((c = obj->streamGetChar()) != EOF) {
        out.push_back(static_cast<char>(c));
    }
    obj->streamClose();
    return out;
}

// Opens a file the way a document does: header, table (rebuilt when the first attempt fails),
// then the security check, which installs the decryption in the table.
class OpenedFile {
public:
    OpenedFile(BaseStream* strA, const char* ownerPassword, const char* userPassword) : str(strA)
    {
        open(ownerPassword, userPassword);
    }
    OpenedFile(const std::string& path, const char* ownerPassword, const char* userPassword)
    {
        f = std::fopen(path.c_str(), "rb");
        if (!f) {
            return;
        }
        str = new FileStream(f, 0, false, 0, nullptr);
        open(ownerPassword, userPassword);
    }
    ~OpenedFile()
    {
        delete xref;
        delete str;
        if (f) {
            std::fclose(f);
        }
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool ok = false;
    bool reconstructed = false;
    bool passwordRefused = false;
    XRef* xref = nullptr;

private:
    void open(const char* ownerPassword, const char* userPassword)
    {
        // Offsets count from the header.
        char head[1024];
        str->reset();
        int n = str->getBlock(head, sizeof(head));
        for (int i = 0; i + 5 <= n; ++i) {
            if (!std::memcmp(head + i, "%PDF-", 5)) {
                str->moveStart(i);
                break;
            }
        }
        str->close();
        xref = new XRef(str, 0);
        if (!xref->isOk()) {
            delete xref;
            reconstructed = true;
            xref = new XRef(str, 1);
            if (!xref->isOk()) {
                return;
            }
        }
        Object encrypt;
        if (xref->getTrailerDict()->dictLookup("Encrypt", &encrypt)->isDict()) {
            SecurityHandler* handler = SecurityHandler::make(nullptr, &encrypt, xref);
            if (!handler) {
                encrypt.free();
                return;
            }
            if (!handler->isUnencrypted()) {
                std::unique_ptr<GString> owner(ownerPassword ? new GString(ownerPassword) : nullptr);
                std::unique_ptr<GString> user(userPassword ? new GString(userPassword) : nullptr);
                if (!handler->checkEncryption(owner.get(), user.get())) {
                    passwordRefused = true;
                    delete handler;
                    encrypt.free();
                    return;
                }
                xref->setEncryption(handler->getPermissionFlags(), handler->getOwnerPasswordOk(),
                                    handler->getFileKey(), handler->getFileKeyLength(),
                                    handler->getEncVersion(), handler->getEncAlgorithm());
            }
            delete handler;
        }
        encrypt.free();
        ok = true;
    }

    FILE* f = nullptr;
    BaseStream* str = nullptr;
};

// True when the filter chain can inflate (the Flate decoder is built in).
bool flateAvailable()
{
    // zlib's compression of "a".
    static char data[] = "\x78\x9c\x4b\x04\x00\x00\x62\x00\x62";
    Object dict;
    dict.initDict(static_cast<XRef*>(nullptr));
    Object filter;
    dict.dictAdd(copyString("Filter"), filter.initName("FlateDecode"));
    ErrorCapture quiet;
    Stream* s = new MemStream(data, 0, sizeof(data) - 1, &dict);
    Object obj;
    obj.initStream(s->addFilters(&dict));
    std::string out = streamBytes(&obj);
    obj.free();
    return out == "a";
}

//------------------------------------------------------------------------
// The fixture table: each file opens (or refuses the password) and the page content decodes to
// what qpdf printed for it.
//------------------------------------------------------------------------

struct FixtureCase {
    const char* file;
    const char* owner;
    const char* user;
    bool opens;
    bool reconstructed;
    bool ownerOk;
    const char* warning;  // a message that must be reported exactly once, or null
    bool needsFlate;
};

const FixtureCase kFixtures[] = {
    {"plain", nullptr, nullptr, true, false, false, nullptr, false},
    {"rc4-40", nullptr, "user-pw", true, false, false, nullptr, false},
    {"rc4-40", "owner-pw", nullptr, true, false, true, nullptr, false},
    {"rc4-128", nullptr, "user-pw", true, false, false, nullptr, false},
    {"rc4-128", "owner-pw", nullptr, true, false, true, nullptr, false},
    {"aes-128", nullptr, "user-pw", true, false, false, nullptr, false},
    {"aes-128", "owner-pw", nullptr, true, false, true, nullptr, false},
    {"aes-256-r5", nullptr, "user-pw", true, false, false, nullptr, false},
    {"aes-256-r5", "owner-pw", nullptr, true, false, true, nullptr, false},
    {"aes-256-r6", nullptr, "user-pw", true, false, false, nullptr, false},
    {"aes-256-r6", "owner-pw", nullptr, true, false, true, nullptr, false},
    {"aes-256-r6-objstm", nullptr, "user-pw", true, false, false, nullptr, false},
    {"aes-256-r6-objstm", "owner-pw", "wrong", true, false, true, nullptr, false},
    {"rc4-128-empty-user", nullptr, nullptr, true, false, false, nullptr, false},
    {"aes-256-r5-empty-user", nullptr, nullptr, true, false, false, nullptr, false},
    {"aes-256-r6-empty-user", nullptr, nullptr, true, false, false, nullptr, false},
    {"rc4-40", nullptr, "wrong", false, false, false, "Incorrect password", false},
    {"rc4-128", "wrong", "wrong", false, false, false, "Incorrect password", false},
    {"aes-128", nullptr, nullptr, false, false, false, "Incorrect password", false},
    {"aes-256-r5", nullptr, "wrong", false, false, false, "Incorrect password", false},
    {"aes-256-r6", nullptr, "wrong", false, false, false, "Incorrect password", false},
    {"aes-256-r6", nullptr, nullptr, false, false, false, "Incorrect password", false},
    {"objstm", nullptr, nullptr, true, false, false, nullptr, false},
    {"objstm-flate", nullptr, nullptr, true, false, false, nullptr, true},
    {"hybrid", nullptr, nullptr, true, false, false, nullptr, false},
    {"incremental", nullptr, nullptr, true, false, false, nullptr, false},
    {"startxref-garbage", nullptr, nullptr, true, true, false, nullptr, false},
    {"truncated-startxref", nullptr, nullptr, true, true, false, nullptr, false},
    {"indented-trailer", nullptr, nullptr, true, true, false, nullptr, false},
    {"table-from-1", nullptr, nullptr, true, false, false, nullptr, false},
    {"prev-self", nullptr, nullptr, true, false, false, "Infinite loop in xref table", false},
    {"prev-loop", nullptr, nullptr, true, false, false, "Infinite loop in xref table", false},
    {"truncated-half", nullptr, nullptr, false, true, false, "Couldn't find trailer dictionary",
     false},
};

class XRefFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(XRefFixtureTest, OpensAndDecodesPageContentLikeQpdf)
{
    const FixtureCase& c = GetParam();
    if (c.needsFlate && !flateAvailable()) {
        GTEST_SKIP() << "the Flate decoder is not built yet";
    }
    ErrorCapture errors;
    OpenedFile file(fixturePath(std::string(c.file) + ".pdf"), c.owner, c.user);
    ASSERT_EQ(file.ok, c.opens);
    EXPECT_EQ(file.reconstructed, c.reconstructed);
    if (c.warning) {
        EXPECT_EQ(errors.count(c.warning), 1u);
    }
    if (!c.opens) {
        if (std::string(c.file) == "truncated-half") {
            EXPECT_EQ(file.xref->getErrorCode(), 3);
        } else {
            EXPECT_TRUE(file.passwordRefused);
        }
        return;
    }
    EXPECT_EQ(file.xref->getOwnerPasswordOk(), c.ownerOk);

    int num = 0;
    int gen = 0;
    std::istringstream(readFile(fixturePath(std::string(c.file) + ".obj"))) >> num >> gen;
    ASSERT_GT(num, 0);
    Object obj;
    file.xref->fetch(num, gen, &obj);
    std::string expected = readFile(fixturePath(std::string(c.file) + ".stream"));
    if (c.reconstructed) {
        // After a reconstruction a stream runs up to its "endstream" line, so the line break
        // that ends the data belongs to it.
        expected += "\n";
    }
    EXPECT_EQ(streamBytes(&obj), expected);
    obj.free();

    // The catalog is reachable through the root reference.
    Object catalog;
    file.xref->fetch(file.xref->getRootNum(), file.xref->getRootGen(), &catalog);
    EXPECT_TRUE(catalog.isDict("Catalog"));
    catalog.free();
}

std::string fixtureName(const ::testing::TestParamInfo<FixtureCase>& info)
{
    std::string name = std::to_string(info.index) + "_" + info.param.file;
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XRefFixtureTest, ::testing::ValuesIn(kFixtures), fixtureName);

// The font's BaseFont name of object 5.
std::string baseFontOf(XRef* xref, int num)
{
    Object font, name;
    xref->fetch(num, 0, &font);
    std::string out = "<none>";
    if (font.isDict() && font.dictLookup("BaseFont", &name)->isName()) {
        out = name.getName();
    }
    name.free();
    font.free();
    return out;
}

TEST(XRefTest, IncrementalUpdateNewerDefinitionWins)
{
    OpenedFile file(fixturePath("incremental.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(baseFontOf(file.xref, 5), "Courier");
    OpenedFile plain(fixturePath("plain.pdf"), nullptr, nullptr);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(baseFontOf(plain.xref, 5), "Helvetica");
}

TEST(XRefTest, HybridTableWinsAndStreamOnlyObjectsResolve)
{
    OpenedFile file(fixturePath("hybrid.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    EXPECT_FALSE(file.reconstructed);
    // Object 5 is in the table and (as Courier) in the object stream: the table wins.
    EXPECT_EQ(baseFontOf(file.xref, 5), "Helvetica");
    EXPECT_EQ(file.xref->getEntry(7)->type, xrefEntryCompressed);
    Object marker, text;
    file.xref->fetch(7, 0, &marker);
    ASSERT_TRUE(marker.isDict());
    ASSERT_TRUE(marker.dictLookup("Marker", &text)->isString());
    EXPECT_STREQ(text.getString()->getCString(), "from-stream");
    text.free();
    marker.free();
}

TEST(XRefTest, TableClaimingToStartAtOneLandsAtZero)
{
    OpenedFile file(fixturePath("table-from-1.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.xref->getEntry(0)->type, xrefEntryFree);
    EXPECT_EQ(file.xref->getEntry(0)->gen, 65535);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(file.xref->getEntry(i)->type, xrefEntryUncompressed) << i;
    }
    EXPECT_EQ(file.xref->getLastObjNum(), 5);
}

TEST(XRefTest, StreamEndsAreRecordedOnlyByReconstruction)
{
    std::string bytes = readFile(fixturePath("startxref-garbage.pdf"));
    unsigned int endstream = static_cast<unsigned int>(bytes.find("endstream"));
    unsigned int streamData = static_cast<unsigned int>(bytes.find("stream\n") + 7);
    OpenedFile file(fixturePath("startxref-garbage.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    ASSERT_TRUE(file.reconstructed);
    unsigned int end = 0;
    ASSERT_TRUE(file.xref->getStreamEnd(streamData, &end));
    // The line holding "endstream" starts after the data's own line break.
    EXPECT_EQ(end, endstream);
    EXPECT_FALSE(file.xref->getStreamEnd(endstream + 1, &end));

    OpenedFile plain(fixturePath("plain.pdf"), nullptr, nullptr);
    ASSERT_TRUE(plain.ok);
    EXPECT_FALSE(plain.xref->getStreamEnd(streamData, &end));
}

TEST(XRefTest, EncryptionSettingsReachTheTable)
{
    struct Case {
        const char* file;
        int keyLength;
        int version;
        CryptAlgorithm algorithm;
    };
    const Case cases[] = {
        {"rc4-40", 5, 1, cryptRC4},
        {"rc4-128", 16, 2, cryptRC4},
        {"aes-128", 16, 2, cryptAES},
        {"aes-256-r5", 32, 5, cryptAES256},
        {"aes-256-r6", 32, 5, cryptAES256},
    };
    for (const Case& c : cases) {
        OpenedFile file(fixturePath(std::string(c.file) + ".pdf"), nullptr, "user-pw");
        ASSERT_TRUE(file.ok) << c.file;
        EXPECT_TRUE(file.xref->isEncrypted()) << c.file;
        EXPECT_EQ(file.xref->getKeyLength(), c.keyLength) << c.file;
        EXPECT_EQ(file.xref->getEncVersion(), c.version) << c.file;
        EXPECT_EQ(file.xref->getEncAlgorithm(), c.algorithm) << c.file;
        // qpdf writes P -4: everything allowed.
        EXPECT_TRUE(file.xref->okToPrint(1)) << c.file;
        EXPECT_TRUE(file.xref->okToCopy(1)) << c.file;
    }
}

TEST(XRefTest, PermissionBitsWithoutOwnerPassword)
{
    OpenedFile file(fixturePath("plain.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    unsigned char key[32] = {1};
    // Print (0x4) and add notes (0x20) allowed; change and copy refused.
    file.xref->setEncryption(0x24, false, key, 40, 2, cryptRC4);
    EXPECT_EQ(file.xref->getKeyLength(), 32);
    EXPECT_TRUE(file.xref->okToPrint());
    EXPECT_FALSE(file.xref->okToChange());
    EXPECT_FALSE(file.xref->okToCopy());
    EXPECT_TRUE(file.xref->okToAddNotes());
    file.xref->setEncryption(0, true, key, 5, 2, cryptRC4);
    EXPECT_TRUE(file.xref->okToCopy());
    EXPECT_FALSE(file.xref->okToCopy(1));
}

TEST(XRefTest, StrToUnsigned)
{
    EXPECT_EQ(XRef::strToUnsigned("4294967295"), 4294967295u);
    // The digit that would pass the 32-bit range is not taken.
    EXPECT_EQ(XRef::strToUnsigned("4294967296"), 429496729u);
    EXPECT_EQ(XRef::strToUnsigned("123abc"), 123u);
    EXPECT_EQ(XRef::strToUnsigned(""), 0u);
    EXPECT_EQ(XRef::strToUnsigned("x1"), 0u);
}

} // namespace
