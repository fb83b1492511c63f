// Reconstruction of damaged files and the cache of decoded object streams.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/DocumentTestSupport.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/support/ReadFile.h"

namespace {

using doctest_support::fixture;

std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

//------------------------------------------------------------------------
// The damage table: every damaged file whose page tree survives opens with its page count and
// every page loads; the others are refused.
//------------------------------------------------------------------------

struct DamageCase {
    std::string file;
    int pages; // -1: refused
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.file;
}

std::vector<DamageCase> damageCases()
{
    std::vector<DamageCase> cases;
    std::istringstream in(readFile(fixture("damaged", "manifest.txt")));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        DamageCase c;
        std::string expected;
        fields >> c.file >> expected;
        c.pages = expected == "refuse" ? -1 : std::stoi(expected);
        cases.push_back(c);
    }
    return cases;
}

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> { };

TEST_P(DamagedFileTest, OpensWithItsPageCountOrIsRefused)
{
    const DamageCase& c = GetParam();
    ErrorCapture errors;
    PDFDoc doc(new GString(fixture("damaged", c.file).c_str()), nullptr, nullptr, nullptr);
    int pages = doc.isOk() ? doc.getNumPages() : 0;
    if (c.pages < 0) {
        EXPECT_EQ(pages, 0);
        return;
    }
    ASSERT_TRUE(doc.isOk());
    ASSERT_EQ(pages, c.pages);
    for (int n = 1; n <= pages; ++n) {
        Page* page = doc.getCatalog()->getPage(n);
        ASSERT_NE(page, nullptr) << "page " << n;
        EXPECT_EQ(page->getMediaBox()->x2, 612) << "page " << n;
    }
}

std::string damageName(const ::testing::TestParamInfo<DamageCase>& info)
{
    std::string name = info.param.file.substr(0, info.param.file.rfind('.'));
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedFileTest, ::testing::ValuesIn(damageCases()), damageName);

TEST(DamagedFileTest, ManifestListsBothKindsOfFile)
{
    int classic = 0;
    int objstm = 0;
    for (const DamageCase& c : damageCases()) {
        classic += c.file.rfind("classic-", 0) == 0 ? 1 : 0;
        objstm += c.file.rfind("objstm-", 0) == 0 ? 1 : 0;
    }
    EXPECT_GE(classic, 10);
    EXPECT_GE(objstm, 10);
}

//------------------------------------------------------------------------
// Files built in memory, opened with the table rebuilt.
//------------------------------------------------------------------------

// Objects written in the given order (so that file order can differ from number order), object
// streams among them, and no usable table.
class Builder {
public:
    Builder() : bytes("%PDF-1.5\n") { }

    void add(int num, const std::string& body)
    {
        offsets[num] = bytes.size();
        bytes += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    void addStream(int num, const std::string& dict, const std::string& data)
    {
        add(num, "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                     "\nendstream");
    }
    // An object stream holding (number, text) pairs; extra goes into its dictionary.
    void addObjStm(int num, const std::vector<std::pair<int, std::string>>& objs,
                   const std::string& extra = "")
    {
        std::string header;
        std::string body;
        for (const auto& o : objs) {
            header += std::to_string(o.first) + " " + std::to_string(body.size()) + " ";
            body += o.second + " ";
        }
        addStream(num,
                  "/Type /ObjStm /N " + std::to_string(objs.size()) + " /First " +
                      std::to_string(header.size()) + " " + extra,
                  header + body);
    }
    // A cross-reference stream whose entries are never read (its data is junk), with the given
    // dictionary entries; the file ends with a startxref that points nowhere.
    void addXRefStream(int num, const std::string& dict)
    {
        addStream(num, "/Type /XRef /Size 100 /W [1 4 2] " + dict, "junk");
    }
    void finish() { bytes += "startxref\n3\n%%EOF\n"; }

    std::string bytes;
    std::map<int, size_t> offsets;
};

// A document opened on an in-memory file; the bytes outlive it.
class MemDoc {
public:
    explicit MemDoc(const std::string& data) : bytes(data)
    {
        Object dict;
        dict.initNull();
        doc = new PDFDoc(
            new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), &dict), nullptr,
            nullptr, nullptr);
    }
    ~MemDoc() { delete doc; }
    MemDoc(const MemDoc&) = delete;
    MemDoc& operator=(const MemDoc&) = delete;

    PDFDoc* operator->() { return doc; }
    XRef* xref() { return doc->getXRef(); }

    // The Marker string of object num, or "<none>".
    std::string marker(int num)
    {
        Object obj, text;
        xref()->fetch(num, 0, &obj);
        std::string out = "<none>";
        if (obj.isDict() && obj.dictLookup("Marker", &text)->isString()) {
            out = text.getString()->getCString();
        }
        text.free();
        obj.free();
        return out;
    }

private:
    std::string bytes;
    PDFDoc* doc;
};

const char* kPages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const char* kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>";

TEST(XRefReconstructTest, CrossReferenceStreamServesAsTrailer)
{
    Builder b;
    b.addObjStm(10, {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, kPages}, {3, kPage}});
    b.add(4, "<< /Title (From the stream's trailer) >>");
    b.addXRefStream(20, "/Root 1 0 R /Info 4 0 R");
    b.finish();
    ErrorCapture errors;
    MemDoc doc(b.bytes);
    ASSERT_TRUE(doc->isOk());
    EXPECT_TRUE(doc.xref()->wasReconstructed());
    EXPECT_EQ(doc->getNumPages(), 1);
    EXPECT_EQ(doc.xref()->getRootNum(), 1);
    EXPECT_EQ(doc.xref()->getEntry(3)->type, xrefEntryCompressed);
    Object info, title;
    ASSERT_TRUE(doc.xref()->getDocInfo(&info)->isDict());
    ASSERT_TRUE(info.dictLookup("Title", &title)->isString());
    EXPECT_STREQ(title.getString()->getCString(), "From the stream's trailer");
    title.free();
    info.free();
}

TEST(XRefReconstructTest, LaterOfTrailerAndCrossReferenceStreamWins)
{
    // An update appended as a classic table after a stream-based file: the trailer keyword,
    // being later, names the root.
    Builder b;
    b.addObjStm(10, {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, kPages}, {3, kPage}});
    b.addXRefStream(20, "/Root 1 0 R");
    b.add(5, "<< /Type /Catalog /Pages 2 0 R /Marker (update) >>");
    b.bytes += "trailer\n<< /Root 5 0 R >>\n";
    b.finish();
    MemDoc doc(b.bytes);
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(doc.xref()->getRootNum(), 5);

    // The other way round.
    Builder c;
    c.add(5, "<< /Type /Catalog /Pages 2 0 R /Marker (old) >>");
    c.bytes += "trailer\n<< /Root 5 0 R >>\n";
    c.addObjStm(10, {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, kPages}, {3, kPage}});
    c.addXRefStream(20, "/Root 1 0 R");
    c.finish();
    MemDoc doc2(c.bytes);
    ASSERT_TRUE(doc2->isOk());
    EXPECT_EQ(doc2.xref()->getRootNum(), 1);
}

TEST(XRefReconstructTest, ObjectsOutsideStreamsWinOverCompressedCopies)
{
    Builder b;
    b.add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Object 5 outside a stream before the object stream, object 6 after it; both also inside.
    b.add(5, "<< /Marker (outside-before) >>");
    b.addObjStm(10, {{2, kPages},
                     {3, kPage},
                     {5, "<< /Marker (inside) >>"},
                     {6, "<< /Marker (inside) >>"},
                     {7, "<< /Marker (first stream) >>"}});
    b.add(6, "<< /Marker (outside-after) >>");
    // Of two object streams holding 7, the later in the file wins.
    b.addObjStm(11, {{7, "<< /Marker (second stream) >>"}});
    b.bytes += "trailer\n<< /Root 1 0 R >>\n";
    b.finish();
    MemDoc doc(b.bytes);
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(doc->getNumPages(), 1);
    EXPECT_EQ(doc.marker(5), "outside-before");
    EXPECT_EQ(doc.marker(6), "outside-after");
    EXPECT_EQ(doc.marker(7), "second stream");
}

TEST(XRefReconstructTest, LastCatalogStandsInWhenNoTrailerNamesARoot)
{
    Builder b;
    b.add(1, "<< /Type /Catalog /Pages 2 0 R /Marker (first) >>");
    b.add(2, kPages);
    b.add(3, kPage);
    // A later catalog inside an object stream, and a trailer without a Root.
    b.addObjStm(10, {{8, "<< /Type /Catalog /Pages 2 0 R /Marker (last) >>"}});
    b.bytes += "trailer\n<< /Info 4 0 R /Root null >>\n";
    b.add(4, "<< /Title (kept) >>");
    b.finish();
    ErrorCapture errors;
    MemDoc doc(b.bytes);
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(doc.xref()->getRootNum(), 8);
    EXPECT_EQ(doc->getNumPages(), 1);
    EXPECT_EQ(errors.count("Couldn't find trailer dictionary"), 0u);
    // The rootless trailer's other entries stay, with the found Root.
    Object root, info;
    EXPECT_TRUE(doc.xref()->getTrailerDict()->dictLookupNF("Root", &root)->isRef());
    EXPECT_EQ(root.getRefNum(), 8);
    EXPECT_TRUE(doc.xref()->getDocInfo(&info)->isDict());
    root.free();
    info.free();
}

TEST(XRefReconstructTest, WithoutTrailerOrCatalogTheFileIsRefused)
{
    Builder b;
    b.add(2, kPages);
    b.add(3, kPage);
    b.addObjStm(10, {{4, "<< /Type /NotACatalog >>"}});
    b.finish();
    ErrorCapture errors;
    MemDoc doc(b.bytes);
    EXPECT_FALSE(doc->isOk());
    EXPECT_EQ(doc->getErrorCode(), PDFDoc::kErrDamaged);
    EXPECT_EQ(errors.count("Couldn't find trailer dictionary"), 1u);
}

struct HostileObjStm {
    const char* name;
    std::string (*build)();
};

void PrintTo(const HostileObjStm& c, std::ostream* os)
{
    *os << c.name;
}

// Object streams a hostile file may hold; none may loop, allocate from its claims, or index
// what its data does not hold. Objects 1..3 are outside streams; object 9 is asked for.
std::string withObjStm(const std::string& objStm)
{
    Builder b;
    b.add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.add(2, kPages);
    b.add(3, kPage);
    b.bytes += objStm;
    b.bytes += "trailer\n<< /Root 1 0 R >>\n";
    b.finish();
    return b.bytes;
}

const HostileObjStm kHostileObjStms[] = {
    {"N beyond its header",
     [] {
         return withObjStm("10 0 obj\n<< /Type /ObjStm /N 500000 /First 4 /Length 12 >>\nstream\n"
                           "9 0 << >> \nendstream\nendobj\n");
     }},
    {"N of two billion",
     [] {
         return withObjStm("10 0 obj\n<< /Type /ObjStm /N 2000000000 /First 2000000000 /Length 12 "
                           ">>\nstream\n9 0 << >> \nendstream\nendobj\n");
     }},
    {"Length inside itself",
     [] {
         return withObjStm("10 0 obj\n<< /Type /ObjStm /N 2 /First 8 /Length 11 0 R >>\nstream\n"
                           "9 0 11 6 << >> 12 \nendstream\nendobj\n");
     }},
    {"object numbers past the table's bound",
     [] {
         return withObjStm("10 0 obj\n<< /Type /ObjStm /N 2 /First 20 /Length 30 >>\nstream\n"
                           "2000000000 0 -5 3 1 2 \nendstream\nendobj\n");
     }},
    {"a header that is not numbers",
     [] {
         return withObjStm("10 0 obj\n<< /Type /ObjStm /N 1 /First 6 /Length 12 >>\nstream\n"
                           "/a /b << >> \nendstream\nendobj\n");
     }},
    {"stream naming itself as object stream",
     [] {
         return withObjStm("10 0 obj\n<< /Type /ObjStm /N 1 /First 5 /Length 11 >>\nstream\n"
                           "10 0 << >>\nendstream\nendobj\n");
     }},
};

class XRefReconstructHostileTest : public ::testing::TestWithParam<HostileObjStm> { };

TEST_P(XRefReconstructHostileTest, OpensWithoutTheBadStreamsObjects)
{
    ErrorCapture errors;
    MemDoc doc(GetParam().build());
    ASSERT_TRUE(doc->isOk());
    EXPECT_TRUE(doc.xref()->wasReconstructed());
    EXPECT_EQ(doc->getNumPages(), 1);
    EXPECT_LE(doc.xref()->getSize(), 65536);
    Object obj;
    EXPECT_TRUE(doc.xref()->fetch(9, 0, &obj)->isNull());
    obj.free();
    // The object stream itself stays an ordinary object.
    EXPECT_EQ(doc.xref()->getEntry(10)->type, xrefEntryUncompressed);
}

std::string hostileObjStmName(const ::testing::TestParamInfo<HostileObjStm>& info)
{
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Hostile, XRefReconstructHostileTest, ::testing::ValuesIn(kHostileObjStms),
                         hostileObjStmName);

TEST(XRefReconstructTest, EncryptedStreamFileIndexesItsObjectStreamsWithTheKey)
{
    // The object streams of an encrypted file decode only once the key is known.
    std::string bytes = readFile(fixture("xref", "aes-256-r6-objstm.pdf"));
    size_t at = bytes.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 9, "startxrex");
    Object dict;
    dict.initNull();
    GString user("user-pw");
    PDFDoc doc(new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), &dict),
               nullptr, &user, nullptr);
    ASSERT_TRUE(doc.isOk());
    EXPECT_TRUE(doc.getXRef()->wasReconstructed());
    EXPECT_TRUE(doc.isEncrypted());
    EXPECT_EQ(doc.getNumPages(), 1);
    ASSERT_NE(doc.getCatalog()->getPage(1), nullptr);
}

//------------------------------------------------------------------------
// The cache of decoded object streams.
//------------------------------------------------------------------------

// A file of count object streams, stream i (object 3 + i) holding object objNum(i), whose only
// cross-reference data is a stream. With claimedOffset, each stream's header also lists a second
// object at that offset, far beyond its data.
class CacheFile {
public:
    CacheFile(int countA, int claimedOffset = 0) : count(countA)
    {
        bytes = "%PDF-1.5\n";
        std::vector<size_t> offsets(3 + count + 1, 0);
        auto add = [&](int num, const std::string& body) {
            offsets[num] = bytes.size();
            bytes += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
        };
        add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        add(2, "<< /Type /Pages /Kids [] /Count 0 >>");
        for (int i = 0; i < count; ++i) {
            std::string header = std::to_string(objNum(i)) + " 0 ";
            int n = 1;
            if (claimedOffset > 0) {
                header += std::to_string(objNum(count) + i) + " " + std::to_string(claimedOffset);
                header += " ";
                n = 2;
            }
            std::string data = header + "<< /Marker (" + std::to_string(i) + ") >> ";
            add(3 + i, "<< /Type /ObjStm /N " + std::to_string(n) + " /First " +
                           std::to_string(header.size()) + " /Length " +
                           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
        }
        // The cross-reference stream: objects 0 .. objNum(count) - 1, W [1 4 2].
        int xrefNum = 3 + count;
        size_t xrefPos = bytes.size();
        offsets[xrefNum] = xrefPos;
        std::string data;
        auto entry = [&data](int type, unsigned int field2, int field3) {
            data.push_back(static_cast<char>(type));
            for (int shift = 24; shift >= 0; shift -= 8) {
                data.push_back(static_cast<char>((field2 >> shift) & 0xff));
            }
            data.push_back(static_cast<char>((field3 >> 8) & 0xff));
            data.push_back(static_cast<char>(field3 & 0xff));
        };
        entry(0, 0, 65535);
        for (int num = 1; num <= xrefNum; ++num) {
            entry(1, static_cast<unsigned int>(offsets[num]), 0);
        }
        for (int i = 0; i < count; ++i) {
            entry(2, static_cast<unsigned int>(3 + i), 0);
        }
        bytes += std::to_string(xrefNum) + " 0 obj\n<< /Type /XRef /Root 1 0 R /Size " +
                 std::to_string(objNum(count)) + " /W [1 4 2] /Length " +
                 std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        bytes += "startxref\n" + std::to_string(xrefPos) + "\n%%EOF\n";

        Object dict;
        dict.initNull();
        doc = new PDFDoc(
            new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), &dict), nullptr,
            nullptr, nullptr);
    }
    ~CacheFile() { delete doc; }
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;

    // The compressed object of stream i.
    int objNum(int i) { return 4 + count + i; }

    // The Marker of stream i's object, or "<none>".
    std::string marker(int i)
    {
        Object obj, text;
        doc->getXRef()->fetch(objNum(i), 0, &obj);
        std::string out = "<none>";
        if (obj.isDict() && obj.dictLookup("Marker", &text)->isString()) {
            out = text.getString()->getCString();
        }
        text.free();
        obj.free();
        return out;
    }

    int count;
    std::string bytes;
    PDFDoc* doc;
};

TEST(XRefObjStrCacheTest, KeepsSeveralStreamsUpToItsCount)
{
    // The cache keeps 16 decoded object streams.
    const int n = 16 + 4;
    CacheFile f(n);
    ASSERT_TRUE(f.doc->isOk());
    ASSERT_FALSE(f.doc->getXRef()->wasReconstructed());
    EXPECT_EQ(f.doc->getXRef()->getCachedObjStrCount(), 0);
    EXPECT_EQ(f.marker(0), "0");
    EXPECT_EQ(f.marker(1), "1");
    EXPECT_EQ(f.marker(0), "0");
    EXPECT_EQ(f.doc->getXRef()->getCachedObjStrCount(), 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(f.marker(i), std::to_string(i));
    }
    EXPECT_EQ(f.doc->getXRef()->getCachedObjStrCount(), 16);
    // Going back over every stream, old and evicted, answers the same objects.
    for (int i = n - 1; i >= 0; --i) {
        EXPECT_EQ(f.marker(i), std::to_string(i));
    }
}

TEST(XRefObjStrCacheTest, MemoryBoundDropsOlderStreamsButKeepsTheNewest)
{
    // Each stream claims a second object far into its data, so it counts as large.
    // A third of the cache's 16 MiB.
    const int claimed = (16 << 20) / 3;
    CacheFile f(4, claimed);
    ASSERT_TRUE(f.doc->isOk());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.marker(i), std::to_string(i));
        // Two such streams pass the bound: only the one just used stays.
        EXPECT_EQ(f.doc->getXRef()->getCachedObjStrCount(), 1);
    }
}

} // namespace
