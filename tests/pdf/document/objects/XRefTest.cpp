/*
 * Opens PDF files through the cross-reference table and checks which objects come back, whether
 * the table had to be rebuilt, and which messages were reported. The input is either a fixture on
 * disk, whose expected object number and decoded bytes sit in neighbouring .obj and .stream files,
 * or an image that MemFile assembles in memory while recording where each object starts. Both
 * kinds go through OpenedFile, whose constructor does all the opening and leaves the outcome in
 * public fields. Tests that count messages create their ErrorCapture before the OpenedFile, so
 * that what is reported during opening is counted too. Fetched values land in Object variables
 * that the tests release with free() before reusing them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/crypto/SecurityHandler.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/ObjectStream.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/FileStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/support/ReadFile.h"

namespace {

// The caller supplies the extension, because one fixture stem can stand for three files: .pdf,
// .obj and .stream.
std::string fixturePath(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/xref/" + name;
}

std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

// The decoded bytes of a stream object; "<not a stream>" for anything else.
std::string streamBytes(Object* obj)
{
    if (!obj->isStream()) {
        return "<not a stream>";
    }
    std::string out;
    obj->streamReset();
    // An int, so that the byte 0xFF stays distinct from EOF; a char could end the loop early on
    // binary data.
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
    // Takes ownership of strA, which the destructor deletes. This path leaves f null, and open()
    // always creates a table, so xref is set afterwards even when the opening failed.
    OpenedFile(BaseStream* strA, const char* ownerPassword, const char* userPassword) : str(strA)
    {
        open(ownerPassword, userPassword);
    }
    // If the file can't be opened, xref stays null and ok stays false, so a test has to assert ok
    // before it touches xref.
    OpenedFile(const std::string& path, const char* ownerPassword, const char* userPassword)
    {
        f = std::fopen(path.c_str(), "rb");
        if (!f) {
            return;
        }
        str = new FileStream(f, 0, false, 0, nullptr);
        open(ownerPassword, userPassword);
    }
    // Releases in reverse order of creation: the table was built over the stream, and the stream
    // over the FILE. Members that were never set are null, which delete accepts; fclose needs the
    // explicit check.
    ~OpenedFile()
    {
        delete xref;
        delete str;
        if (f) {
            std::fclose(f);
        }
    }
    // A copy would delete the same table and stream a second time.
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // Set at the very end of open(), so each early return there leaves it false.
    bool ok = false;
    // Records that a rebuild was attempted, not that it succeeded: a hopeless file ends with ok
    // false and this true.
    bool reconstructed = false;
    // Set when a security handler turned both passwords down. It stays false when no handler could
    // be made, which tells the two failures apart.
    bool passwordRefused = false;
    // After a failed rebuild this still points to the failed table, so a test can inspect it and
    // the destructor frees it.
    XRef* xref = nullptr;

private:
    void open(const char* ownerPassword, const char* userPassword)
    {
        // Offsets count from the header.
        char head[1024];
        str->reset();
        int n = str->getBlock(head, sizeof(head));
        // The bound keeps the five-byte compare inside what was read: for the six bytes "%PDF-1"
        // the loop could try i = 0 and i = 1. When the marker isn't among the first 1024 bytes,
        // the start is left unmoved and opening goes on.
        for (int i = 0; i + 5 <= n; ++i) {
            if (!std::memcmp(head + i, "%PDF-", 5)) {
                str->moveStart(i);
                break;
            }
        }
        str->close();
        xref = new XRef(str, 0);
        if (!xref->isOk()) {
            // The failed table goes before its replacement is built. The second argument selects
            // the way of loading: 0 follows the file's own table, 1 rebuilds it by scanning the
            // file.
            delete xref;
            reconstructed = true;
            xref = new XRef(str, 1);
            if (!xref->isOk()) {
                return;
            }
        }
        Object encrypt;
        // A trailer without an Encrypt dictionary skips the whole block, and the file counts as
        // open without any password.
        if (xref->getTrailerDict()->dictLookup("Encrypt", &encrypt)->isDict()) {
            SecurityHandler* handler = SecurityHandler::make(nullptr, &encrypt, xref);
            if (!handler) {
                encrypt.free();
                return;
            }
            if (!handler->isUnencrypted()) {
                // A password that wasn't given is passed on as null and not as an empty string, so
                // the handler sees the same distinction as the caller made.
                std::unique_ptr<GString> owner(ownerPassword ? new GString(ownerPassword)
                                                             : nullptr);
                std::unique_ptr<GString> user(userPassword ? new GString(userPassword) : nullptr);
                if (!handler->checkEncryption(owner.get(), user.get())) {
                    passwordRefused = true;
                    delete handler;
                    encrypt.free();
                    return;
                }
                // Has to happen while the handler is alive, since the key and the other settings
                // are read from it. Objects fetched later depend on these settings for their
                // decryption.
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

//------------------------------------------------------------------------
// The fixture table: each file opens (or refuses the password) and the page content decodes to
// what qpdf printed for it.
//------------------------------------------------------------------------

struct FixtureCase {
    // The file stem; the test adds .pdf, .obj or .stream.
    const char* file;
    const char* owner;
    const char* user;
    // False means that the password must be refused; the test then checks passwordRefused and
    // compares nothing further.
    bool opens;
    bool reconstructed;
    // Compared for files that open; in the refusal rows it has no effect.
    bool ownerOk;
    const char* warning; // a message that must be reported exactly once, or null
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the same namespace
// as FixtureCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.file;
}

// One file appears in several rows with different passwords. The row with "owner-pw" and "wrong"
// shows that one right password is enough. The "-empty-user" rows give no password and must open,
// while aes-128 with the same two nulls must be refused.
const FixtureCase kFixtures[] = {
    {"plain", nullptr, nullptr, true, false, false, nullptr},
    {"rc4-40", nullptr, "user-pw", true, false, false, nullptr},
    {"rc4-40", "owner-pw", nullptr, true, false, true, nullptr},
    {"rc4-128", nullptr, "user-pw", true, false, false, nullptr},
    {"rc4-128", "owner-pw", nullptr, true, false, true, nullptr},
    {"aes-128", nullptr, "user-pw", true, false, false, nullptr},
    {"aes-128", "owner-pw", nullptr, true, false, true, nullptr},
    {"aes-256-r5", nullptr, "user-pw", true, false, false, nullptr},
    {"aes-256-r5", "owner-pw", nullptr, true, false, true, nullptr},
    {"aes-256-r6", nullptr, "user-pw", true, false, false, nullptr},
    {"aes-256-r6", "owner-pw", nullptr, true, false, true, nullptr},
    {"aes-256-r6-objstm", nullptr, "user-pw", true, false, false, nullptr},
    {"aes-256-r6-objstm", "owner-pw", "wrong", true, false, true, nullptr},
    {"rc4-128-empty-user", nullptr, nullptr, true, false, false, nullptr},
    {"aes-256-r5-empty-user", nullptr, nullptr, true, false, false, nullptr},
    {"aes-256-r6-empty-user", nullptr, nullptr, true, false, false, nullptr},
    {"rc4-40", nullptr, "wrong", false, false, false, "Incorrect password"},
    {"rc4-128", "wrong", "wrong", false, false, false, "Incorrect password"},
    {"aes-128", nullptr, nullptr, false, false, false, "Incorrect password"},
    {"aes-256-r5", nullptr, "wrong", false, false, false, "Incorrect password"},
    {"aes-256-r6", nullptr, "wrong", false, false, false, "Incorrect password"},
    {"aes-256-r6", nullptr, nullptr, false, false, false, "Incorrect password"},
    {"aes-256-r5", nullptr, nullptr, false, false, false, "Incorrect password"},
    {"objstm", nullptr, nullptr, true, false, false, nullptr},
    {"objstm-flate", nullptr, nullptr, true, false, false, nullptr},
    {"aes-128-objstm-flate", nullptr, "user-pw", true, false, false, nullptr},
    {"hybrid", nullptr, nullptr, true, false, false, nullptr},
    {"incremental", nullptr, nullptr, true, false, false, nullptr},
    {"startxref-garbage", nullptr, nullptr, true, true, false, nullptr},
    {"truncated-startxref", nullptr, nullptr, true, true, false, nullptr},
    {"indented-trailer", nullptr, nullptr, true, true, false, nullptr},
    {"table-from-1", nullptr, nullptr, true, false, false, nullptr},
    {"prev-self", nullptr, nullptr, true, false, false, "Infinite loop in xref table"},
    {"prev-loop", nullptr, nullptr, true, false, false, "Infinite loop in xref table"},
};

class XRefFixtureTest : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(XRefFixtureTest, OpensAndDecodesPageContentLikeQpdf)
{
    const FixtureCase& c = GetParam();
    ErrorCapture errors;
    OpenedFile file(fixturePath(std::string(c.file) + ".pdf"), c.owner, c.user);
    // An assertion that stops the test, because the lines below dereference xref and rely on the
    // outcome being the expected one.
    ASSERT_EQ(file.ok, c.opens);
    EXPECT_EQ(file.reconstructed, c.reconstructed);
    if (c.warning) {
        EXPECT_EQ(errors.count(c.warning), 1u);
    }
    if (!c.opens) {
        EXPECT_TRUE(file.passwordRefused);
        return;
    }
    EXPECT_EQ(file.xref->getOwnerPasswordOk(), c.ownerOk);

    int num = 0;
    int gen = 0;
    // The .obj file starts with the number and generation of the stream object to compare. If its
    // text is empty or no number, num stays 0 and the next assertion stops the test before a
    // meaningless fetch.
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
    // Number and generation come from the table itself, so this also checks that the trailer's
    // root was read correctly, not just that object lookup works.
    file.xref->fetch(file.xref->getRootNum(), file.xref->getRootGen(), &catalog);
    EXPECT_TRUE(catalog.isDict("Catalog"));
    catalog.free();
}

std::string fixtureName(const ::testing::TestParamInfo<FixtureCase>& info)
{
    // GoogleTest accepts only letters, digits and underscores in a parameter name, and names must
    // be unique. The index provides the uniqueness, since files repeat: the second row, "rc4-40",
    // becomes "1_rc4_40" and the third "2_rc4_40".
    std::string name = std::to_string(info.index) + "_" + info.param.file;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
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

TEST(XRefTest, TruncatedFileOpensThroughItsLastCatalog)
{
    // Cut in the middle of the first page's content: no table, no trailer, but the catalog
    // and the page survive.
    ErrorCapture errors;
    OpenedFile file(fixturePath("truncated-half.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    EXPECT_TRUE(file.reconstructed);
    // With the trailer cut off, the root has to come from the catalog found during the scan, and
    // that must not be reported as a missing trailer.
    EXPECT_EQ(errors.count("Couldn't find trailer dictionary"), 0u);
    EXPECT_EQ(file.xref->getRootNum(), 1);
    Object page;
    EXPECT_TRUE(file.xref->fetch(3, 0, &page)->isDict("Page"));
    page.free();
}

TEST(XRefTest, DamagedBeyondRepairGivesTheDocumentsCode)
{
    // The header and the one object are well formed, but there is no table, no trailer and no
    // catalog, so neither way of loading has a root to find.
    std::string bytes = "%PDF-1.4\n1 0 obj\n<< /Type /Pages >>\nendobj\n";
    BaseStream* str =
        new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), nullptr);
    ErrorCapture errors;
    // Built directly instead of through OpenedFile, which throws the first table away; here the
    // error code of both attempts can be read.
    XRef direct(str, 0);
    EXPECT_FALSE(direct.isOk());
    EXPECT_EQ(direct.getErrorCode(), PDFDoc::kErrDamaged);
    XRef rebuilt(str, 1);
    EXPECT_FALSE(rebuilt.isOk());
    EXPECT_EQ(rebuilt.getErrorCode(), PDFDoc::kErrDamaged);
    delete str;
}

TEST(XRefTest, IncrementalUpdateNewerDefinitionWins)
{
    OpenedFile file(fixturePath("incremental.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(baseFontOf(file.xref, 5), "Courier");
    // The control: the same object number in the file without the update gives the other font, so
    // "Courier" above can't be a value both files share.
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
    // Object 7 is reached through the cross-reference stream that the hybrid file carries beside
    // its table, so its entry must be of the compressed kind and its text must come out of the
    // object stream.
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
    // A free entry with generation 65535 is the customary entry for object 0. Finding it at index
    // 0, although the table says it starts at 1, shows that the entries were moved down by one,
    // with objects 1 to 5 behind it.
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
    // "stream\n" is seven characters long, so adding 7 gives the first data byte: a keyword at 100
    // puts the data at 107. The search takes the first match, which has to be the opening keyword
    // and not the tail of "endstream".
    unsigned int streamData = static_cast<unsigned int>(bytes.find("stream\n") + 7);
    OpenedFile file(fixturePath("startxref-garbage.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    ASSERT_TRUE(file.reconstructed);
    unsigned int end = 0;
    ASSERT_TRUE(file.xref->getStreamEnd(streamData, &end));
    // The line holding "endstream" starts after the data's own line break.
    EXPECT_EQ(end, endstream);
    // Asked from one byte beyond that end, the lookup must fail and not return an end that lies
    // before the position.
    EXPECT_FALSE(file.xref->getStreamEnd(endstream + 1, &end));

    OpenedFile plain(fixturePath("plain.pdf"), nullptr, nullptr);
    ASSERT_TRUE(plain.ok);
    // The same offset, but this file loads from its own table, so no stream ends were collected.
    EXPECT_FALSE(plain.xref->getStreamEnd(streamData, &end));
}

TEST(XRefTest, EncryptionSettingsReachTheTable)
{
    struct Case {
        const char* file;
        // In bytes: 40-bit keys give 5, 128-bit keys 16 and 256-bit keys 32.
        int keyLength;
        int version;
        CryptAlgorithm algorithm;
    };
    const Case cases[] = {
        {"rc4-40", 5, 1, cryptRC4},         {"rc4-128", 16, 2, cryptRC4},
        {"aes-128", 16, 2, cryptAES},       {"aes-256-r5", 32, 5, cryptAES256},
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
    // An unencrypted file, so the settings come from the setEncryption calls below and not from
    // the document.
    OpenedFile file(fixturePath("plain.pdf"), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    unsigned char key[32] = {1};
    // Print (0x4) and add notes (0x20) allowed; change and copy refused.
    file.xref->setEncryption(0x24, false, key, 40, 2, cryptRC4);
    // The call passed a length of 40; the table must cap it at 32, which is also the size of the
    // array passed as key.
    EXPECT_EQ(file.xref->getKeyLength(), 32);
    EXPECT_TRUE(file.xref->okToPrint());
    EXPECT_FALSE(file.xref->okToChange());
    EXPECT_FALSE(file.xref->okToCopy());
    EXPECT_TRUE(file.xref->okToAddNotes());
    // With the owner flag set, copying is allowed although the permission bits are 0. Passing 1 to
    // the check makes it ignore the owner flag and go by the bits alone, so the same question is
    // then refused.
    file.xref->setEncryption(0, true, key, 5, 2, cryptRC4);
    EXPECT_TRUE(file.xref->okToCopy());
    EXPECT_FALSE(file.xref->okToCopy(1));
}

TEST(XRefTest, StrToUnsigned)
{
    // After nine digits the value is 429496729. Times ten plus 5 is exactly the 32-bit maximum, so
    // the last digit still fits; with a 6 it would be one too many.
    EXPECT_EQ(XRef::strToUnsigned("4294967295"), 4294967295u);
    // The digit that would pass the 32-bit range is not taken.
    EXPECT_EQ(XRef::strToUnsigned("4294967296"), 429496729u);
    // Reading ends at the first character that is no digit, and text without a leading digit gives
    // 0, so the result alone can't tell "0" from no number.
    EXPECT_EQ(XRef::strToUnsigned("123abc"), 123u);
    EXPECT_EQ(XRef::strToUnsigned(""), 0u);
    EXPECT_EQ(XRef::strToUnsigned("x1"), 0u);
}

//------------------------------------------------------------------------
// Hostile tables, built in memory: each fails or opens cleanly, without a huge allocation, an
// endless loop or a recursion.
//------------------------------------------------------------------------

// A file image in memory, written object by object.
class MemFile {
public:
    // The header takes nine bytes, so the first object added starts at offset 9.
    MemFile() : bytes("%PDF-1.5\n") { }

    void add(int num, const std::string& body)
    {
        // Taken before the text is appended, so it points to the object's "N 0 obj" line. Adding
        // the same number again keeps both texts in the image but remembers the later offset.
        offsets[num] = bytes.size();
        bytes += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    void addStream(int num, const std::string& dict, const std::string& data)
    {
        // Length counts the data alone and leaves out the line break before "endstream". Callers
        // that want a different Length have to write the stream through add().
        add(num, "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                     "\nendstream");
    }
    // The catalog (1) and an empty page tree (2).
    void addCatalog(bool pagesCompressed = false)
    {
        add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        // When the page tree is to live in an object stream, object 2 is left out here and the
        // caller must supply it there.
        if (!pagesCompressed) {
            add(2, "<< /Type /Pages /Kids [] /Count 0 >>");
        }
    }
    // A classic table over objects 0..size-1 with the given first line and trailer entries.
    size_t addTable(int size, const std::string& subsection, const std::string& trailer)
    {
        // The position of the "xref" keyword, returned for finish(). The subsection line is
        // written as given and may contradict what follows: "0 2000000000" with size 3 is still
        // followed by three entries.
        size_t pos = bytes.size();
        bytes += "xref\n" + subsection + "\n0000000000 65535 f \n";
        for (int i = 1; i < size; ++i) {
            char line[32];
            // Each entry is exactly 20 bytes, line break included, as classic tables require;
            // object 1 at offset 9 becomes "0000000009 00000 n ". A number that was never added
            // gets offset 0, and asking count() first avoids inserting it into the map.
            std::snprintf(line, sizeof(line), "%010zu 00000 n \n",
                          offsets.count(i) ? offsets[i] : 0);
            bytes += line;
        }
        bytes += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R " + trailer + " >>\n";
        return pos;
    }
    // Writes any position it is given, true or not, which lets a case point startxref wherever it
    // likes. Call it last, as it also writes the end-of-file marker.
    void finish(size_t xrefPos) { bytes += "startxref\n" + std::to_string(xrefPos) + "\n%%EOF\n"; }
    size_t pos() const { return bytes.size(); }
    // For a number that was never added this returns 0 and leaves an entry for it in the map.
    size_t offsetOf(int num) { return offsets[num]; }
    // The size is fixed at this call, so the image must be complete by then. The caller owns the
    // stream. Tests declare the MemFile before the OpenedFile, so the buffer outlives the stream
    // over it.
    BaseStream* stream()
    {
        return new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), nullptr);
    }

    // Public so that cases can append or patch raw text. A patch that changes the length makes the
    // recorded offsets after it wrong.
    std::string bytes;

private:
    std::map<int, size_t> offsets;
};

// Cross-reference stream data with W [1 4 2].
struct StreamEntry {
    // Decides how the other two are read: 0 is a free entry, 1 an object at an offset, 2 an object
    // inside an object stream.
    int type;
    // The byte offset for type 1, the number of the containing object stream for type 2.
    unsigned int field2;
    // The generation for types 0 and 1, the index within the object stream for type 2.
    int field3;
};

std::string xrefStreamData(const std::vector<StreamEntry>& entries)
{
    std::string out;
    for (const StreamEntry& e : entries) {
        out.push_back(static_cast<char>(e.type));
        // High byte first, as the format asks. The entry {1, 300, 0} becomes the seven bytes 01 00
        // 00 01 2C 00 00.
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<char>((e.field2 >> shift) & 0xff));
        }
        out.push_back(static_cast<char>((e.field3 >> 8) & 0xff));
        out.push_back(static_cast<char>(e.field3 & 0xff));
    }
    return out;
}

// An object stream holding (number, text) pairs, with extra dictionary entries.
std::string objStmData(const std::vector<std::pair<int, std::string>>& objs, int* first)
{
    std::string header;
    std::string body;
    for (const auto& o : objs) {
        // The offset is the body's length before this text is added, so it counts from the start
        // of the body and not of the data. A 36-character object 2 followed by object 5 gives the
        // header "2 0 5 37 ", and first becomes 9.
        header += std::to_string(o.first) + " " + std::to_string(body.size()) + " ";
        body += o.second + " ";
    }
    *first = static_cast<int>(header.size());
    return header + body;
}

// The builder is a plain function pointer, so the lambdas in the table below must not capture
// anything.
struct HostileCase {
    const char* name;
    std::string (*build)(MemFile& f); // answers nothing useful; fills f
    bool opens;
    bool reconstructed;
    const char* message; // reported exactly once, or null
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string classicWithSubsection(MemFile& f, const std::string& subsection)
{
    // The objects themselves are sound and just the subsection line is bad, so a rebuild can still
    // find the catalog and open the file.
    f.addCatalog();
    f.finish(f.addTable(3, subsection, ""));
    return {};
}

// A file whose only table is a cross-reference stream (object 3) over objects 0..3.
std::string withXRefStream(MemFile& f, const std::string& dict, bool withTrailerKeyword)
{
    f.addCatalog();
    // Read before the stream is added, because the stream's own data must hold its own offset, in
    // entry 3.
    size_t pos = f.pos();
    std::vector<StreamEntry> entries = {{0, 0, 65535},
                                        {1, static_cast<unsigned int>(f.offsetOf(1)), 0},
                                        {1, static_cast<unsigned int>(f.offsetOf(2)), 0},
                                        {1, static_cast<unsigned int>(pos), 0}};
    std::string d = dict;
    // Replaces the five-character mark with this stream's position, which the caller can't know
    // when it writes the dictionary. It lets /Prev point back to the very stream that contains it.
    size_t at = d.find("@POS@");
    if (at != std::string::npos) {
        d.replace(at, 5, std::to_string(pos));
    }
    f.addStream(3, "/Type /XRef /Root 1 0 R " + d, xrefStreamData(entries));
    // Gives the rebuild a trailer dictionary to find; without it, the root has to come from
    // elsewhere in the file.
    if (withTrailerKeyword) {
        f.bytes += "trailer\n<< /Root 1 0 R >>\n";
    }
    f.finish(pos);
    return {};
}

// The numbers sit at the edges of a signed 32-bit int, whose maximum is 2147483647: 2147483000 +
// 1000 passes it, though each number alone fits, and a Size of 2147483648 is one above it. Most
// rows must be rejected by the normal load and then open through the rebuild.
const HostileCase kHostile[] = {
    {"subsection of two billion entries",
     [](MemFile& f) { return classicWithSubsection(f, "0 2000000000"); }, true, true, nullptr},
    {"subsection starting at two billion",
     [](MemFile& f) { return classicWithSubsection(f, "2000000000 3"); }, true, true, nullptr},
    {"subsection passing the int range",
     [](MemFile& f) { return classicWithSubsection(f, "2147483000 1000"); }, true, true, nullptr},
    {"negative subsection count", [](MemFile& f) { return classicWithSubsection(f, "0 -3"); }, true,
     true, nullptr},
    {"stream Size 2^31-1",
     [](MemFile& f) { return withXRefStream(f, "/Size 2147483647 /W [1 4 2]", true); }, true, true,
     nullptr},
    // The rebuilt table takes the cross-reference stream's dictionary as trailer.
    {"stream Size 2^31 without a trailer keyword",
     [](MemFile& f) { return withXRefStream(f, "/Size 2147483648 /W [1 4 2]", false); }, true, true,
     nullptr},
    {"no trailer and no catalog",
     [](MemFile& f) {
         // No catalog, no trailer and no startxref, so the rebuild must fail as well and say why.
         f.add(2, "<< /Type /Pages /Kids [] /Count 0 >>");
         return std::string();
     },
     false, true, "Couldn't find trailer dictionary"},
    {"stream Index claiming two billion entries",
     [](MemFile& f) { return withXRefStream(f, "/Size 4 /W [1 4 2] /Index [0 2000000000]", true); },
     true, true, nullptr},
    {"stream field width 9",
     [](MemFile& f) { return withXRefStream(f, "/Size 4 /W [1 9 2]", true); }, true, true, nullptr},
    {"stream field width -1",
     [](MemFile& f) { return withXRefStream(f, "/Size 4 /W [1 -1 2]", true); }, true, true,
     nullptr},
    {"stream /Prev naming itself",
     [](MemFile& f) { return withXRefStream(f, "/Size 4 /W [1 4 2] /Prev @POS@", false); }, true,
     false, "Infinite loop in xref table"},
    {"stream without Index reads Size entries from 0",
     [](MemFile& f) { return withXRefStream(f, "/Size 4 /W [1 4 2]", false); }, true, false,
     nullptr},
    {"XRefStm naming the table itself",
     [](MemFile& f) {
         f.addCatalog();
         size_t pos = f.pos();
         // The table starts at the current end of the image, so its position is known before it is
         // written and can be named in its own trailer. It must be neither read in circles nor
         // rejected.
         f.addTable(3, "0 3", "/XRefStm " + std::to_string(pos));
         f.finish(pos);
         return std::string();
     },
     true, false, nullptr},
    {"startxref beyond 32 bits of offset",
     [](MemFile& f) {
         f.addCatalog();
         f.addTable(3, "0 3", "");
         // The largest 32-bit unsigned value, far past the end of this small image. The sound
         // table goes unused and the file has to open through the rebuild.
         f.finish(4294967295u);
         return std::string();
     },
     true, true, nullptr},
    {"object numbers no small file holds",
     [](MemFile& f) {
         f.addCatalog();
         // Numbers like these would make a table of millions of entries if it were sized by the
         // highest one seen; the size check in the test guards against that.
         f.add(2000000000, "<< >>");
         f.add(8388000, "<< >>");
         f.bytes += "trailer\n<< /Root 1 0 R >>\n";
         return std::string();
     },
     true, true, nullptr},
    {"shorter than nine bytes",
     [](MemFile& f) {
         // Replaces the whole image, header included, with six bytes. They still contain "%PDF-",
         // so the header search succeeds and the table code meets the short file.
         f.bytes = "%PDF-1";
         return std::string();
     },
     false, true, "Couldn't find trailer dictionary"},
};

class XRefHostileTest : public ::testing::TestWithParam<HostileCase> { };

TEST_P(XRefHostileTest, FailsOrOpensCleanly)
{
    const HostileCase& c = GetParam();
    MemFile f;
    c.build(f);
    ErrorCapture errors;
    // This constructor leaves xref set even when the opening fails, so the size can be checked
    // below for the refused files too.
    OpenedFile file(f.stream(), nullptr, nullptr);
    EXPECT_EQ(file.ok, c.opens);
    EXPECT_EQ(file.reconstructed, c.reconstructed);
    if (c.message) {
        EXPECT_EQ(errors.count(c.message), 1u);
    }
    // A table sized from these files stays within what a small file can hold.
    EXPECT_LE(file.xref->getSize(), 65536);
    if (file.ok) {
        Object catalog;
        file.xref->fetch(file.xref->getRootNum(), file.xref->getRootGen(), &catalog);
        EXPECT_TRUE(catalog.isDict("Catalog"));
        catalog.free();
    }
}

// Spaces and signs in the descriptions become underscores, since test names allow nothing else;
// the index keeps two names from colliding once their signs are gone.
std::string hostileName(const ::testing::TestParamInfo<HostileCase>& info)
{
    std::string name = std::to_string(info.index) + "_" + info.param.name;
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Hostile, XRefHostileTest, ::testing::ValuesIn(kHostile), hostileName);

// A file whose pages object (2) is compressed in object stream 4; 4's Length is lengthRef and
// object 5, also in 4, is the integer 10. Object 6 is a second object stream holding 7.
std::string buildObjectStreamFile(MemFile& f, const std::string& stm4Dict,
                                  const std::string& stm6Dict, const char* nOverride = nullptr)
{
    f.addCatalog(true);
    int first4 = 0;
    std::string data4 =
        objStmData({{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {5, "10"}}, &first4);
    // The override changes the N entry alone; the data still holds two objects, so a larger N is a
    // false claim about it.
    std::string n4 = nOverride ? nOverride : "2";
    // Written through add() because addStream() would put in its own Length, while here the Length
    // is the caller's to choose, direct or by reference.
    f.add(4, "<< /Type /ObjStm /N " + n4 + " /First " + std::to_string(first4) + " " + stm4Dict +
                 " >>\nstream\n" + data4 + "\nendstream");
    int first6 = 0;
    std::string data6 = objStmData({{7, "42"}}, &first6);
    f.add(6, "<< /Type /ObjStm /N 1 /First " + std::to_string(first6) + " " + stm6Dict +
                 " >>\nstream\n" + data6 + "\nendstream");
    size_t pos = f.pos();
    // The position in this list is the object number. Objects 2 and 5 are the first and second in
    // stream 4, object 7 is the first in stream 6, and object 8 names stream 99, which the table
    // doesn't hold.
    std::vector<StreamEntry> entries = {{0, 0, 65535},
                                        {1, static_cast<unsigned int>(f.offsetOf(1)), 0},
                                        {2, 4, 0},
                                        {1, static_cast<unsigned int>(pos), 0},
                                        {1, static_cast<unsigned int>(f.offsetOf(4)), 0},
                                        {2, 4, 1},
                                        {1, static_cast<unsigned int>(f.offsetOf(6)), 0},
                                        {2, 6, 0},
                                        {2, 99, 0}};
    f.addStream(3, "/Type /XRef /Root 1 0 R /Size 9 /W [1 4 2]", xrefStreamData(entries));
    f.finish(pos);
    return data4;
}

// The direct Length entries that fit the two object streams of buildObjectStreamFile.
std::string length4()
{
    // The data doesn't depend on the dictionaries passed in, so a throwaway build with empty ones
    // measures it: 9 header bytes, 37 for object 2 and 3 for object 5 give "/Length 49".
    MemFile probe;
    return "/Length " + std::to_string(buildObjectStreamFile(probe, "", "").size());
}

std::string length6()
{
    // Must stay equal to what objStmData makes of object 7 with the text "42": "7 0 " and "42 ",
    // seven bytes.
    return "/Length " + std::to_string(std::string("7 0 42 ").size());
}

int fetchInt(XRef* xref, int num)
{
    Object obj;
    xref->fetch(num, 0, &obj);
    // -1 stands for anything that isn't an integer, null included. It is unambiguous because the
    // integers stored in these files are 10 and 42.
    int v = obj.isInt() ? obj.getInt() : -1;
    obj.free();
    return v;
}

TEST(XRefObjectStreamTest, ObjectsResolveThroughTheCachedStream)
{
    MemFile g;
    buildObjectStreamFile(g, length4(), length6());
    OpenedFile file(g.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    EXPECT_FALSE(file.reconstructed);
    EXPECT_EQ(fetchInt(file.xref, 5), 10);
    EXPECT_EQ(fetchInt(file.xref, 7), 42);
    Object pages;
    EXPECT_TRUE(file.xref->fetch(2, 0, &pages)->isDict("Pages"));
    pages.free();
    // The generation asked for is not compared for compressed objects.
    Object again;
    // Asks for generation 7 of an object whose entry knows just a stream and an index.
    EXPECT_TRUE(file.xref->fetch(5, 7, &again)->isInt());
    again.free();
}

// Objects of a stream are read when asked for, in any order and as often as asked: each from
// its own text, the last to the stream's end.
TEST(XRefObjectStreamTest, ObjectsReadInAnyOrderEachFromItsOwnText)
{
    MemFile f;
    f.addCatalog(true);
    int first = 0;
    const std::string data = objStmData({{2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                         {5, "10"},
                                         {6, "<< /Broken [1 2"},
                                         {7, "(last) 99"}},
                                        &first);
    f.add(4, "<< /Type /ObjStm /N 4 /First " + std::to_string(first) + " /Length " +
                 std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    const size_t pos = f.pos();
    const std::vector<StreamEntry> entries = {{0, 0, 65535},
                                              {1, static_cast<unsigned int>(f.offsetOf(1)), 0},
                                              {2, 4, 0},
                                              {1, static_cast<unsigned int>(pos), 0},
                                              {1, static_cast<unsigned int>(f.offsetOf(4)), 0},
                                              {2, 4, 1},
                                              {2, 4, 2},
                                              {2, 4, 3}};
    f.addStream(3, "/Type /XRef /Root 1 0 R /Size 8 /W [1 4 2]", xrefStreamData(entries));
    f.finish(pos);
    ErrorCapture errors;
    OpenedFile file(f.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    ASSERT_FALSE(file.reconstructed);

    Object last;
    // The last object is fetched first, so reading can't depend on the earlier ones. Its text goes
    // on with 99 after the string, which must not disturb the result.
    ASSERT_TRUE(file.xref->fetch(7, 0, &last)->isString());
    EXPECT_EQ(std::string(last.getString()->getCString()), "last");
    last.free();
    // The unclosed dictionary ends with its own text, taking nothing of the next object.
    Object broken;
    ASSERT_TRUE(file.xref->fetch(6, 0, &broken)->isDict());
    Object array;
    EXPECT_TRUE(broken.dictLookup("Broken", &array)->isArray());
    // Neither the array nor the dictionary is closed. If parsing ran on into object 7's text,
    // "(last)" and 99 would join the array and the length would be 4.
    EXPECT_EQ(array.isArray() ? array.arrayGetLength() : -1, 2);
    array.free();
    broken.free();
    EXPECT_EQ(fetchInt(file.xref, 5), 10);
    EXPECT_EQ(fetchInt(file.xref, 5), 10);
    Object pages;
    EXPECT_TRUE(file.xref->fetch(2, 0, &pages)->isDict("Pages"));
    pages.free();
    // All four objects came from stream 4, so repeated and unordered fetches must have left a
    // single cached stream.
    EXPECT_EQ(file.xref->getCachedObjStrCount(), 1);
}

TEST(XRefObjectStreamTest, StreamNeedingItsOwnObjectAnswersNull)
{
    MemFile f;
    // Object stream 4 takes its Length from object 5, which lives inside 4.
    buildObjectStreamFile(f, "/Length 5 0 R", "/Length 7 0 R");
    ErrorCapture errors;
    OpenedFile file(f.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    // Fetching 5 loads stream 4, whose Length asks for 5 again. The inner request must give up
    // instead of loading the stream once more, so the fetch ends without an integer.
    EXPECT_EQ(fetchInt(file.xref, 5), -1);
    Object pages;
    // Object 2 isn't part of the circle itself, but it lives in the same unloadable stream.
    EXPECT_TRUE(file.xref->fetch(2, 0, &pages)->isNull());
    pages.free();
    // Stream 6 needs object 7, which lives in 6.
    EXPECT_EQ(fetchInt(file.xref, 7), -1);
}

TEST(XRefObjectStreamTest, TwoStreamsNeedingEachOtherAnswerNull)
{
    MemFile f;
    // The circle takes two steps: 5 needs stream 4, whose Length is 7, which needs stream 6, whose
    // Length is 5 again. A check of just the stream being loaded last would miss it.
    buildObjectStreamFile(f, "/Length 7 0 R", "/Length 5 0 R");
    OpenedFile file(f.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(fetchInt(file.xref, 5), -1);
    EXPECT_EQ(fetchInt(file.xref, 7), -1);
}

TEST(XRefObjectStreamTest, TooManyObjectsIsReportedEachTime)
{
    MemFile f;
    buildObjectStreamFile(f, length4(), length6(), "1000001");
    ErrorCapture errors;
    OpenedFile file(f.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    // Drops whatever opening reported, so that the count below belongs to the two fetches.
    errors.clear();
    EXPECT_EQ(fetchInt(file.xref, 5), -1);
    EXPECT_EQ(fetchInt(file.xref, 5), -1);
    // Two reports for two fetches: the failure must not be remembered as a cached stream that
    // silently answers the second one.
    EXPECT_EQ(errors.count("Too many objects in an object stream"), 2u);
}

TEST(XRefObjectStreamTest, CountBeyondItsHeaderIsRefused)
{
    MemFile f;
    // N 900000 with a header of a few bytes: refused before anything is sized from N.
    buildObjectStreamFile(f, length4(), length6(), "900000");
    ErrorCapture errors;
    OpenedFile file(f.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(fetchInt(file.xref, 5), -1);
    // The refusal is silent. Nothing was cleared after opening, so this covers the opening as
    // well.
    EXPECT_EQ(errors.count(), 0u);
}

TEST(XRefObjectStreamTest, EntryNamingAMissingStreamIsInvalid)
{
    MemFile f;
    buildObjectStreamFile(f, length4(), length6());
    ErrorCapture errors;
    OpenedFile file(f.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    errors.clear();
    // Object 8 claims to live in object stream 99, beyond the table.
    EXPECT_EQ(fetchInt(file.xref, 8), -1);
    EXPECT_EQ(errors.count("Invalid object stream"), 1u);
}

TEST(XRefTest, FetchChecksNumberGenerationAndHeader)
{
    MemFile f;
    f.addCatalog();
    f.add(3, "(three)");
    size_t pos = f.addTable(4, "0 4", "");
    // Entry 3 points at object 2's header.
    char good[32];
    // Matches the start of the line that addTable() wrote for object 3, so the search finds it.
    std::snprintf(good, sizeof(good), "%010zu 00000 n", f.offsetOf(3));
    char bad[32];
    std::snprintf(bad, sizeof(bad), "%010zu 00000 n", f.offsetOf(2));
    // Both texts have the same length, so no byte after the patch moves and pos stays valid for
    // finish().
    f.bytes.replace(f.bytes.find(good), std::strlen(good), bad);
    f.finish(pos);
    OpenedFile file(f.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    Object obj;
    // The offset leads to a header that says object 2; the mismatch must give null and not object
    // 2's content.
    EXPECT_TRUE(file.xref->fetch(3, 0, &obj)->isNull());
    obj.free();
    EXPECT_TRUE(file.xref->fetch(2, 1, &obj)->isNull()); // wrong generation
    obj.free();
    EXPECT_TRUE(file.xref->fetch(0, 65535, &obj)->isNull()); // free entry
    obj.free();
    // Numbers on both sides of the table: -1 lies below it, and 4 is the first one past entries 0
    // to 3.
    EXPECT_TRUE(file.xref->fetch(-1, 0, &obj)->isNull());
    obj.free();
    EXPECT_TRUE(file.xref->fetch(4, 0, &obj)->isNull());
    obj.free();
    // The sound fetch comes last, showing that the refused ones before it did no lasting harm.
    EXPECT_TRUE(file.xref->fetch(2, 0, &obj)->isDict("Pages"));
    obj.free();
}

TEST(XRefTest, PasswordsAppearInNoMessage)
{
    const char* secret = "s3cret-Passw0rd";
    for (const char* fixture : {"rc4-128", "aes-256-r6", "aes-256-r5"}) {
        ErrorCapture errors;
        // The secret is passed as both owner and user password, so a leak through either check
        // would be seen.
        OpenedFile file(fixturePath(std::string(fixture) + ".pdf"), secret, secret);
        EXPECT_FALSE(file.ok);
        // Without at least one message the loop below would have nothing to look at and the test
        // would pass for no reason.
        ASSERT_GT(errors.count(), 0u);
        for (const CapturedError& e : errors.all()) {
            EXPECT_EQ(e.text.find(secret), std::string::npos) << e.text;
        }
    }
}

TEST(XRefTest, TrailerReferencesResolveThroughTheTable)
{
    MemFile f;
    f.addCatalog();
    f.add(3, "<< /Title (Doc title) >>");
    size_t pos = f.addTable(4, "0 4", "/Info 3 0 R");
    f.finish(pos);
    OpenedFile file(f.stream(), nullptr, nullptr);
    ASSERT_TRUE(file.ok);
    Object info, title;
    // This call hands back the reference itself, while getDocInfo() below follows it to the
    // dictionary.
    EXPECT_TRUE(file.xref->getDocInfoNF(&info)->isRef());
    info.free();
    ASSERT_TRUE(file.xref->getDocInfo(&info)->isDict());
    ASSERT_TRUE(info.dictLookup("Title", &title)->isString());
    EXPECT_STREQ(title.getString()->getCString(), "Doc title");
    title.free();
    info.free();
    EXPECT_EQ(file.xref->getRootNum(), 1);
    EXPECT_EQ(file.xref->getRootGen(), 0);
    // The header is at byte 0, so no shift applies and the position equals the one written after
    // startxref.
    EXPECT_EQ(file.xref->getLastXRefPos(), pos);
}

} // namespace
