#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/CMap.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"

namespace {

struct Lookup {
    CID cid;
    CharCode code;
    int nUsed;
    bool operator==(const Lookup& o) const
    {
        return cid == o.cid && code == o.code && nUsed == o.nUsed;
    }
};

std::ostream& operator<<(std::ostream& os, const Lookup& l)
{
    return os << "{cid " << l.cid << ", code " << std::hex << l.code << std::dec << ", used "
              << l.nUsed << "}";
}

Lookup cidOf(CMap_pdf* cMap, const std::string& bytes)
{
    Lookup l;
    l.cid = cMap->getCID(bytes.data(), static_cast<int>(bytes.size()), &l.code, &l.nUsed);
    return l;
}

// A configuration whose collection "Test-Coll" finds CMaps in dir/CMap.
class CMapFiles : public ::testing::Test {
protected:
    void SetUp() override { cfg = dir.write("PDFCMap/cmapfile", "cMapDir Test-Coll /CMap\n"); }
    CMap_pdf* load(const char* name, const char* text)
    {
        dir.write(std::string("PDFCMap/CMap/") + name, text);
        if (!params) {
            params = new GlobalParams(cfg.c_str());
            scope = new ScopedGlobalParams(params);
        }
        GString collection("Test-Coll");
        GString cMapName(name);
        return params->getCMap(&collection, &cMapName);
    }
    void TearDown() override
    {
        delete scope;
        delete params;
    }

    TempFolder dir;
    std::string cfg;
    GlobalParams* params = nullptr;
    ScopedGlobalParams* scope = nullptr;
};

} // namespace

TEST_F(CMapFiles, CidRangesAndChars)
{
    CMap_pdf* cMap =
        load("Ranges", "2 begincidrange <8140> <817E> 633 <8180> <81FF> 696 endcidrange\n"
                       "1 begincidchar <20> 1 endcidchar\n");
    ASSERT_NE(cMap, nullptr);
    const std::pair<std::string, Lookup> cases[] = {
        {"\x81\x40", {633, 0x8140, 2}}, {"\x81\x7e", {695, 0x817e, 2}},
        {"\x81\x80", {696, 0x8180, 2}}, {"\x81\xff", {823, 0x81ff, 2}},
        {"\x81", {0, 0x81, 1}},         {"\x20\x41", {1, 0x20, 1}},
        {"\x41", {0, 0x41, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cidOf(cMap, c.first), c.second);
    }
    EXPECT_EQ(cMap->getWMode(), 0);
    EXPECT_FALSE(cMap->isIdentity());
    cMap->decRefCnt();
}

TEST_F(CMapFiles, ReversedRangeAddsNothingAndWModeIsRead)
{
    CMap_pdf* cMap = load("Vert", "/WMode 1 def\n1 begincidrange <30> <20> 5 endcidrange\n");
    ASSERT_NE(cMap, nullptr);
    EXPECT_EQ(cMap->getWMode(), 1);
    EXPECT_EQ(cidOf(cMap, "\x25").cid, 0u);
    EXPECT_EQ(cidOf(cMap, "\x30").cid, 0u);
    cMap->decRefCnt();
}

TEST_F(CMapFiles, SubTablesReplaceCidsAndReportCollisions)
{
    ErrorCapture capture;
    CMap_pdf* cMap = load("Mixed", "1 begincidrange <80> <82> 10 endcidrange\n"
                                   "1 begincidchar <8140> 50 endcidchar\n"
                                   "1 begincidrange <81> <81> 99 endcidrange\n"
                                   "1 begincidchar <0102030405> 7 endcidchar\n");
    ASSERT_NE(cMap, nullptr);
    EXPECT_EQ(cidOf(cMap, "\x80"), (Lookup{10, 0x80, 1}));
    EXPECT_EQ(cidOf(cMap, "\x81\x40"), (Lookup{50, 0x8140, 2}));
    EXPECT_EQ(cidOf(cMap, "\x82"), (Lookup{12, 0x82, 1}));
    EXPECT_EQ(capture.count("Invalid CID (81 - 81 [1 bytes]) in CMap_pdf"), 1u);
    // Codes of more than four bytes have no place in the tree.
    EXPECT_EQ(capture.count("Illegal entry in cidchar block in CMap_pdf"), 1u);
    cMap->decRefCnt();
}

TEST_F(CMapFiles, DeclaredNameIsTheCacheKey)
{
    CMap_pdf* cMap =
        load("UniGB-UCS2-H", "/CIDInit /ProcSet findresource begin\n/CMapName /UniGB-UCS2-V def\n1 "
                             "begincidchar <0041> 34 endcidchar\n");
    ASSERT_NE(cMap, nullptr);
    EXPECT_STREQ(cMap->getCMapName()->getCString(), "UniGB-UCS2-V");
    GString collection("Test-Coll");
    GString vName("UniGB-UCS2-V");
    CMap_pdf* v = params->getCMap(&collection, &vName);
    EXPECT_EQ(v, cMap);
    GString hName("UniGB-UCS2-H");
    CMap_pdf* h = params->getCMap(&collection, &hName);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, cMap);
    h->decRefCnt();
    v->decRefCnt();
    cMap->decRefCnt();
}

TEST_F(CMapFiles, UsecmapTakesTheBaseAsDefaults)
{
    dir.write("PDFCMap/CMap/Base", "1 begincidrange <00> <FF> 100 endcidrange\n");
    CMap_pdf* cMap = load("Derived", "/Base usecmap\n1 begincidchar <41> 7 endcidchar\n");
    ASSERT_NE(cMap, nullptr);
    EXPECT_EQ(cidOf(cMap, "\x40").cid, 164u);
    EXPECT_EQ(cidOf(cMap, "\x41").cid, 7u);
    cMap->decRefCnt();
}

TEST_F(CMapFiles, UsecmapLoopStopsWithAnError)
{
    dir.write("PDFCMap/CMap/LoopB", "/LoopA usecmap\n1 begincidchar <42> 2 endcidchar\n");
    ErrorCapture capture;
    CMap_pdf* cMap = load("LoopA", "/LoopB usecmap\n1 begincidchar <41> 1 endcidchar\n");
    ASSERT_NE(cMap, nullptr);
    EXPECT_EQ(cidOf(cMap, "\x41").cid, 1u);
    EXPECT_EQ(cidOf(cMap, "\x42").cid, 2u);
    EXPECT_EQ(capture.count("Loop in usecmap of CMap_pdf 'LoopA'"), 1u);
    cMap->decRefCnt();

    capture.clear();
    CMap_pdf* self = load("Self", "/Self usecmap\n1 begincidchar <43> 3 endcidchar\n");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(cidOf(self, "\x43").cid, 3u);
    EXPECT_EQ(capture.count("Loop in usecmap of CMap_pdf 'Self'"), 1u);
    self->decRefCnt();
}

TEST_F(CMapFiles, CacheEvictsTheLeastRecentlyUsed)
{
    CMap_pdf* first = load("C0", "1 begincidchar <41> 1 endcidchar\n");
    ASSERT_NE(first, nullptr);
    for (int i = 1; i <= 4; ++i) {
        std::string name = "C" + std::to_string(i);
        CMap_pdf* c = load(name.c_str(), "1 begincidchar <41> 1 endcidchar\n");
        ASSERT_NE(c, nullptr);
        c->decRefCnt();
    }
    // C0 was evicted but stays valid for its holder; a new look-up parses the file again.
    EXPECT_EQ(cidOf(first, "\x41").cid, 1u);
    GString collection("Test-Coll");
    GString name("C0");
    CMap_pdf* again = params->getCMap(&collection, &name);
    EXPECT_NE(again, first);
    again->decRefCnt();
    first->decRefCnt();
}

TEST(CMap, IdentityCMapsNeedNoFiles)
{
    TempFolder dir;
    GlobalParams params(dir.write("cmapfile", "").c_str());
    ScopedGlobalParams scope(&params);
    ErrorCapture capture;
    GString collection("Adobe-Identity");
    const std::pair<const char*, int> names[] = {{"Identity", 0},
                                                 {"Identity-H", 0},
                                                 {"Identity-V", 1}};
    for (const auto& n : names) {
        Object obj;
        obj.initName(n.first);
        CMap_pdf* cMap = CMap_pdf::parse(nullptr, &collection, &obj);
        obj.free();
        ASSERT_NE(cMap, nullptr) << n.first;
        EXPECT_TRUE(cMap->isIdentity());
        EXPECT_EQ(cMap->getWMode(), n.second);
        EXPECT_EQ(cidOf(cMap, "\x12\x34"), (Lookup{0x1234, 0x1234, 2}));
        EXPECT_EQ(cidOf(cMap, "\x12"), (Lookup{0, 0x12, 1}));
        cMap->decRefCnt();
    }
    EXPECT_EQ(capture.count(), 0u);

    Object obj;
    obj.initName("NoSuchCMap");
    EXPECT_EQ(CMap_pdf::parse(nullptr, &collection, &obj), nullptr);
    obj.free();
    EXPECT_EQ(
        capture.count("Couldn't find 'NoSuchCMap' CMap_pdf file for 'Adobe-Identity' collection"),
        1u);
    EXPECT_EQ(
        capture.count("Unknown CMap_pdf 'NoSuchCMap' for character collection 'Adobe-Identity'"),
        1u);

    Object number;
    number.initInt(3);
    EXPECT_EQ(CMap_pdf::parse(nullptr, &collection, &number), nullptr);
    EXPECT_EQ(capture.count("Invalid Encoding in Type 0 font"), 1u);
}

TEST(CMap, EmbeddedStreamWithUseCMapName)
{
    TempFolder dir;
    GlobalParams params(dir.write("cmapfile", "").c_str());
    ScopedGlobalParams scope(&params);
    static char text[] = "1 begincidrange <0000> <00FF> 1000 endcidrange\n";
    Object dictObj;
    dictObj.initDict(static_cast<XRef*>(nullptr));
    Object useName;
    useName.initName("Identity-H");
    dictObj.getDict()->add(copyString("UseCMap"), &useName);
    MemStream* str = new MemStream(text, 0, static_cast<unsigned>(std::strlen(text)), &dictObj);
    Object strObj;
    strObj.initStream(str);
    GString collection("Adobe-Identity");
    CMap_pdf* cMap = CMap_pdf::parse(nullptr, &collection, &strObj);
    strObj.free();
    ASSERT_NE(cMap, nullptr);
    EXPECT_EQ(cMap->getCMapName(), nullptr);
    EXPECT_TRUE(cMap->isIdentity());
    EXPECT_EQ(cidOf(cMap, std::string("\x00\x41", 2)), (Lookup{1065, 0x41, 2}));
    // The tree answers first: a first byte without a sub-table ends the code there.
    EXPECT_EQ(cidOf(cMap, "\x12\x34"), (Lookup{0, 0x12, 1}));
    // Bytes that run out inside the tree fall back to the identity mapping.
    EXPECT_EQ(cidOf(cMap, std::string("\x00", 1)), (Lookup{0, 0x00, 1}));
    cMap->decRefCnt();
}

TEST(CMap, UniJISFromInstalledDataMeetsTheCIDToUnicodeMap)
{
    GlobalParams params(bundleCMapFile().c_str());
    ScopedGlobalParams scope(&params);
    GString collection("Adobe-Japan1");
    GString name("UniJIS-UCS2-H");
    CMap_pdf* cMap = params.getCMap(&collection, &name);
    ASSERT_NE(cMap, nullptr);
    CharCodeToUnicode* ctu = params.getCIDToUnicode(&collection);
    ASSERT_NE(ctu, nullptr);
    const std::pair<Unicode, CID> cases[] = {{0x3042, 843}, {0x0041, 34}};
    for (const auto& c : cases) {
        std::string bytes{static_cast<char>(c.first >> 8), static_cast<char>(c.first & 0xff)};
        Lookup l = cidOf(cMap, bytes);
        EXPECT_EQ(l.cid, c.second);
        EXPECT_EQ(l.nUsed, 2);
        Unicode u[8];
        ASSERT_EQ(ctu->mapToUnicode(l.cid, u, 8), 1);
        EXPECT_EQ(u[0], c.first);
    }
    ctu->decRefCnt();
    cMap->decRefCnt();
}
