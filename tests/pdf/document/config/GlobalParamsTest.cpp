#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/config/KeyBinding.h"
#include "pdf/document/maps/CMap.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/document/maps/UnicodeMap.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"

namespace {

std::vector<std::string> keyCommands(GlobalParams& params, int code, int mods, int context)
{
    std::vector<std::string> out;
    GList* cmds = params.getKeyBinding(code, mods, context);
    if (!cmds) {
        return out;
    }
    for (int i = 0; i < cmds->getLength(); ++i) {
        GString* s = static_cast<GString*>(cmds->get(i));
        out.emplace_back(s->getCString());
        delete s;
    }
    delete cmds;
    return out;
}

Unicode firstValue(CharCodeToUnicode* ctu, CharCode c)
{
    Unicode u[8];
    return ctu && ctu->mapToUnicode(c, u, 8) > 0 ? u[0] : 0;
}

} // namespace

TEST(GlobalParams, GlyphNameTable)
{
    TempFolder dir;
    GlobalParams params(dir.write("cmapfile", "").c_str());
    // Only the table's names; uniXXXX and uXXXX[XX] names are decoded by the fonts.
    const std::pair<const char*, Unicode> cases[] = {
        {"Omega", 0x2126},
        {"Omegagreek", 0x03a9},
        {"Delta", 0x2206},
        {"A", 0x41},
        {"space", 0x20},
        {"controlSTX", 0x01},
        {"middot", 0xb7},
        {"periodcentered", 0xb7},
        {"Euro", 0x20ac},
        {"fi", 0xfb01},
        {"afii10017", 0x410},
        {"Asmall", 0xf761},
        {"dotlessj", 0xf6be},
        {"zerooldstyle", 0xf730},
        {"!", 0x21},
        {"\\", 0x5c},
        {"0", 0x30},
        {"[", 0},
        {" ", 0},
        {"uni20AC", 0},
        {"u1F600", 0},
        {"a123", 0},
        {"dalethatafpatah", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(params.mapNameToUnicode(c.first), c.second) << c.first;
    }
}

TEST(GlobalParams, MacRomanCodes)
{
    TempFolder dir;
    GlobalParams params(dir.write("cmapfile", "").c_str());
    const std::pair<const char*, int> cases[] = {
        {"space", 32},     {"A", 65},      {"quotesingle", 39}, {"grave", 96}, {"Adieresis", 128},
        {"currency", 219}, {"apple", 240}, {"caron", 255},      {"Euro", 0},   {"nosuchglyph", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(params.getMacRomanCharCode(c.first), c.second) << c.first;
    }
}

TEST(GlobalParams, DefaultsWithoutAConfigurationFile)
{
    TempFolder dir;
    GlobalParams params((dir.path() + "/missing").c_str());
    GString coll("Adobe-Japan1");
    GString name("UniJIS-UCS2-H");
    GString font("Arial");
    EXPECT_EQ(params.getCIDToUnicode(&coll), nullptr);
    EXPECT_EQ(params.getUnicodeToUnicode(&font), nullptr);
    EXPECT_EQ(params.findCMapFile(&coll, &name), nullptr);
    EXPECT_EQ(params.findToUnicodeFile(&name), nullptr);
    EXPECT_TRUE(params.getDrawAnnotations());
    EXPECT_TRUE(params.getMapNumericCharNames());
    EXPECT_FALSE(params.getMapUnknownCharNames());
    EXPECT_FALSE(params.getPrintCommands());
    EXPECT_FALSE(params.getErrQuiet());
}

TEST(GlobalParams, ErrorMessagesOfMalformedLines)
{
    TempFolder dir;
    struct Case {
        std::string line;
        std::vector<std::string> messages; // {F} is the file, {D} its folder
    };
    const Case cases[] = {
        {"include", {"Bad 'include' config file command ({F}:1)"}},
        {"include a b", {"Bad 'include' config file command ({F}:1)"}},
        {"include {D}/none", {"Couldn't find included config file: '{D}/none' ({F}:1)"}},
        {"nameToUnicode", {"Bad 'nameToUnicode' config file command ({F}:1)"}},
        {"nameToUnicode /none", {"Couldn't open 'nameToUnicode' file '{D}/none'"}},
        {"cidToUnicode Adobe-GB1", {"Bad 'cidToUnicode' config file command ({F}:1)"}},
        {"unicodeToUnicode Arial", {"Bad 'unicodeToUnicode' config file command ({F}:1)"}},
        {"unicodeMap Latin2", {"Bad 'unicodeMap' config file command ({F}:1)"}},
        {"cMapDir Adobe-Japan1 /CMap # note", {"Bad 'cMapDir' config file command ({F}:1)"}},
        {"toUnicodeDir", {"Bad 'toUnicodeDir' config file command ({F}:1)"}},
        {"toUnicodeDir /a /b", {"Bad 'toUnicodeDir' config file command ({F}:1)"}},
        {"drawAnnotations maybe", {"Bad 'drawAnnotations' config file command ({F}:1)"}},
        {"mapNumericCharNames", {"Bad 'mapNumericCharNames' config file command ({F}:1)"}},
        {"mapUnknownCharNames yes no", {"Bad 'mapUnknownCharNames' config file command ({F}:1)"}},
        {"printCommands Yes", {"Bad 'printCommands' config file command ({F}:1)"}},
        {"errQuiet 1", {"Bad 'errQuiet' config file command ({F}:1)"}},
        {"noSuchKey 1", {"Unknown config file command 'noSuchKey' ({F}:1)"}},
        {"displayFontX Times x",
         {"Unknown config file command 'displayFontX' ({F}:1)", "X fonts are no longer supported"}},
        {"displayNamedCIDFontX a b",
         {"Unknown config file command 'displayNamedCIDFontX' ({F}:1)",
          "X fonts are no longer supported"}},
        {"displayCIDFontX a b",
         {"Unknown config file command 'displayCIDFontX' ({F}:1)",
          "X fonts are no longer supported"}},
        {"t1libControl low",
         {"Unknown config file command 't1libControl' ({F}:1)",
          "The t1libControl and freetypeControl options have been replaced by "
          "the enableT1lib, enableFreeType, and antialias options"}},
        {"freetypeControl low",
         {"Unknown config file command 'freetypeControl' ({F}:1)",
          "The t1libControl and freetypeControl options have been replaced "
          "by the enableT1lib, enableFreeType, and antialias options"}},
        {"fontpath /x",
         {"Unknown config file command 'fontpath' ({F}:1)", "The config file format has changed"}},
        {"fontmap a b",
         {"Unknown config file command 'fontmap' ({F}:1)", "The config file format has changed"}},
    };
    auto expand = [&](std::string s, const std::string& file) {
        for (size_t p; (p = s.find("{F}")) != std::string::npos;) {
            s.replace(p, 3, file);
        }
        for (size_t p; (p = s.find("{D}")) != std::string::npos;) {
            s.replace(p, 3, dir.path());
        }
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string file = dir.write("cmapfile", expand(c.line, "") + "\n");
        ErrorCapture capture;
        GlobalParams params(file.c_str());
        for (const std::string& m : c.messages) {
            EXPECT_EQ(capture.count(expand(m, file)), 1u) << expand(m, file);
        }
        // Nothing else but the file helper's own "can't open" report.
        size_t others = 0;
        for (const CapturedError& e : capture.all()) {
            others += e.text.rfind("Couldn't open", 0) != 0 &&
                              e.text.rfind("Couldn't find", 0) != 0 &&
                              e.text.find("config file command") == std::string::npos &&
                              e.text.find("no longer") == std::string::npos &&
                              e.text.find("format has changed") == std::string::npos &&
                              e.text.find("have been replaced") == std::string::npos &&
                              e.text.find("Can't open") == std::string::npos
                          ? 1
                          : 0;
        }
        EXPECT_EQ(others, 0u);
        EXPECT_TRUE(params.getDrawAnnotations());
    }
}

TEST(GlobalParams, NameToUnicodeFileAndItsBadLines)
{
    TempFolder dir;
    std::string names = dir.write("names.txt", "f001 myglyph\n0041\n0391 Omega\nzz bad\n");
    std::string file = dir.write("cmapfile", "nameToUnicode /names.txt\n");
    ErrorCapture capture;
    GlobalParams params(file.c_str());
    EXPECT_EQ(params.mapNameToUnicode("myglyph"), 0xf001u);
    EXPECT_EQ(params.mapNameToUnicode("Omega"), 0x391u);
    EXPECT_EQ(capture.count("Bad line in 'nameToUnicode' file (" + names + ":2)"), 1u);
    EXPECT_EQ(capture.count("Bad line in 'nameToUnicode' file (" + names + ":4)"), 1u);
}

TEST(GlobalParams, FlagsFromTheFile)
{
    TempFolder dir;
    std::string file = dir.write("cmapfile", "  # comment line\n"
                                             "drawAnnotations no\n"
                                             "mapNumericCharNames no\n"
                                             "mapUnknownCharNames yes\n"
                                             "printCommands yes\n"
                                             "errQuiet yes\n");
    GlobalParams params(file.c_str());
    EXPECT_FALSE(params.getDrawAnnotations());
    EXPECT_FALSE(params.getMapNumericCharNames());
    EXPECT_TRUE(params.getMapUnknownCharNames());
    EXPECT_TRUE(params.getPrintCommands());
    EXPECT_TRUE(params.getErrQuiet());
    params.setPrintCommands(false);
    params.setMapUnknownCharNames(false);
    EXPECT_FALSE(params.getPrintCommands());
    EXPECT_FALSE(params.getMapUnknownCharNames());
}

TEST(GlobalParams, DataPathsJoinTheFolderAsText)
{
    TempFolder dir;
    dir.write("R/PDFCMap/CIDToUnicode/Adobe-GB1", "0041\n");
    dir.write("R/PDFCMapCIDToUnicode/Other", "0042\n");
    dir.write("R/PDFCMap/CIDToUnicode/Second", "0043\n");
    std::string file =
        dir.write("R/PDFCMap/cmapfile", "cidToUnicode Adobe-GB1 /CIDToUnicode/Adobe-GB1\n"
                                        "cidToUnicode Other CIDToUnicode/Other\n"
                                        "cidToUnicode Twice /CIDToUnicode/Adobe-GB1\n"
                                        "cidToUnicode Twice /CIDToUnicode/Second\n");
    GlobalParams params(file.c_str());
    const std::pair<const char*, Unicode> cases[] = {{"Adobe-GB1", 0x41},
                                                     {"Other", 0x42},
                                                     {"Twice", 0x43}};
    for (const auto& c : cases) {
        GString coll(c.first);
        CharCodeToUnicode* ctu = params.getCIDToUnicode(&coll);
        ASSERT_NE(ctu, nullptr) << c.first;
        EXPECT_EQ(firstValue(ctu, 0), c.second) << c.first;
        ctu->decRefCnt();
    }
}

TEST(GlobalParams, CMapFoldersQuotedTokensAndIncludes)
{
    TempFolder dir;
    dir.write("My Folder/CMap/First", "x");
    dir.write("Two/CMap/Second", "x");
    dir.write("Inc/CMap/Third", "x");
    std::string inc = dir.write("Inc/included", "cMapDir Coll /CMap\n");
    std::string file = dir.write("cmapfile", "cMapDir Coll '/My Folder/CMap'\n"
                                             "cMapDir Coll \"/Two/CMap\"\n"
                                             "include " +
                                                 inc + "\n");
    GlobalParams params(file.c_str());
    GString coll("Coll");
    for (const char* name : {"First", "Second", "Third"}) {
        GString n(name);
        FILE* f = params.findCMapFile(&coll, &n);
        EXPECT_NE(f, nullptr) << name;
        if (f) {
            std::fclose(f);
        }
    }
    // Names that would leave the folders are not looked for.
    GString up("../Two/CMap/Second");
    EXPECT_EQ(params.findCMapFile(&coll, &up), nullptr);
    GString dots("..");
    EXPECT_EQ(params.findToUnicodeFile(&dots), nullptr);
}

TEST(GlobalParams, IncludeLoopEnds)
{
    TempFolder dir;
    std::string file = dir.path() + "/cmapfile";
    dir.write("cmapfile", "include " + file + "\n");
    ErrorCapture capture;
    GlobalParams params(file.c_str());
    EXPECT_EQ(capture.count("Too deeply nested include config file command (" + file + ":1)"), 1u);
}

TEST(GlobalParams, LongLineIsReadInPieces)
{
    TempFolder dir;
    std::string file = dir.write("cmapfile", std::string(600, 'x') + "\n");
    ErrorCapture capture;
    GlobalParams params(file.c_str());
    ASSERT_EQ(capture.count(), 2u);
    EXPECT_EQ(capture.all()[0].text,
              "Unknown config file command '" + std::string(510, 'x') + "' (" + file + ":1)");
    EXPECT_EQ(capture.all()[1].text,
              "Unknown config file command '" + std::string(90, 'x') + "' (" + file + ":2)");
}

TEST(GlobalParams, CharacterMapCaches)
{
    TempFolder dir;
    std::string cfg;
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i);
        dir.write("cid/C" + n, "004" + n + "\n");
        cfg += "cidToUnicode C" + n + " /cid/C" + n + "\n";
    }
    dir.write("u2u/arial", "0041 0061\n");
    dir.write("u2u/bold", "0041 0062\n");
    cfg += "unicodeToUnicode Arial /u2u/arial\nunicodeToUnicode Times /u2u/bold\n";
    GlobalParams params(dir.write("cmapfile", cfg).c_str());

    GString c0("C0");
    CharCodeToUnicode* first = params.getCIDToUnicode(&c0);
    CharCodeToUnicode* again = params.getCIDToUnicode(&c0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again); // parsed once
    again->decRefCnt();
    for (int i = 1; i < 5; ++i) {
        GString c(("C" + std::to_string(i)).c_str());
        CharCodeToUnicode* ctu = params.getCIDToUnicode(&c);
        EXPECT_EQ(firstValue(ctu, 0), 0x40u + i);
        ctu->decRefCnt();
    }
    CharCodeToUnicode* reparsed = params.getCIDToUnicode(&c0);
    EXPECT_NE(reparsed, first);
    EXPECT_EQ(firstValue(first, 0), 0x40u); // still valid for its holder
    reparsed->decRefCnt();
    first->decRefCnt();

    GString font("ABCDEF+Arial-BoldMT");
    CharCodeToUnicode* u2u = params.getUnicodeToUnicode(&font);
    ASSERT_NE(u2u, nullptr);
    EXPECT_EQ(firstValue(u2u, 0x41), 0x61u);
    u2u->decRefCnt();
    GString other("Helvetica");
    EXPECT_EQ(params.getUnicodeToUnicode(&other), nullptr);
}

TEST(GlobalParams, DefaultKeyBindings)
{
    TempFolder dir;
    GlobalParams params(dir.write("cmapfile", "").c_str());
    using V = std::vector<std::string>;
    EXPECT_EQ(keyCommands(params, 'O', xpdfKeyModShift, xpdfKeyContextWindow), V{"open"});
    EXPECT_EQ(keyCommands(params, 'o', xpdfKeyModShift, xpdfKeyContextWindow), V{"open"});
    EXPECT_EQ(keyCommands(params, xpdfKeyCodeHome, xpdfKeyModShift, xpdfKeyContextAny), V{});
    EXPECT_EQ(keyCommands(params, xpdfKeyCodeHome, xpdfKeyModCtrl, xpdfKeyContextAny),
              V{"gotoPage(1)"});
    EXPECT_EQ(keyCommands(params, 'n', 0, xpdfKeyContextScrLockOn | xpdfKeyContextWindow),
              V{"nextPageNoScroll"});
    EXPECT_EQ(keyCommands(params, 'n', 0, xpdfKeyContextWindow), V{});
    EXPECT_EQ(keyCommands(params, xpdfKeyCodeMouseRelease1, 0, xpdfKeyContextAny),
              (V{"endSelection", "followLinkNoSel"}));
    EXPECT_EQ(keyCommands(params, 'f', xpdfKeyModAlt, xpdfKeyContextAny),
              V{"toggleFullScreenMode"});
    EXPECT_EQ(keyCommands(params, ' ', 0, xpdfKeyContextAny), V{"pageDown"});
}

TEST(GlobalParams, ProcessWideSetUpHappensOnce)
{
    GlobalParams* before = globalParams;
    GlobalParams::XPDFSetupGlobalParams(bundleCMapFile().c_str());
    GlobalParams* made = globalParams;
    ASSERT_NE(made, nullptr);
    if (!before) {
        TempFolder dir;
        GlobalParams::XPDFSetupGlobalParams(dir.write("cmapfile", "").c_str());
        EXPECT_EQ(globalParams, made);
    }
    // Deleting is a no-op: workers may still read the configuration.
    GlobalParams::XPDFDeleteGlobalParams();
    EXPECT_EQ(globalParams, made);
    GString coll("Adobe-Japan1");
    CharCodeToUnicode* ctu = globalParams->getCIDToUnicode(&coll);
    EXPECT_EQ(firstValue(ctu, 34), 0x41u);
    if (ctu) {
        ctu->decRefCnt();
    }
}

TEST(GlobalParams, LookUpsFromEightThreadsMatchOneThread)
{
    GlobalParams params(bundleCMapFile().c_str());
    ScopedGlobalParams scope(&params);
    struct Answers {
        std::vector<unsigned> values;
        bool operator==(const Answers& o) const { return values == o.values; }
    };
    auto work = [&params]() {
        Answers a;
        const char* collections[] = {"Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Korea1"};
        const std::pair<const char*, const char*> cmaps[] = {
            {"Adobe-Japan1", "UniJIS-UCS2-H"}, {"Adobe-GB1", "UniGB-UCS2-H"},
            {"Adobe-CNS1", "UniCNS-UCS2-H"},   {"Adobe-Korea1", "UniKS-UCS2-H"},
            {"Adobe-Japan1", "90ms-RKSJ-H"},   {"Adobe-Japan1", "UniJIS-UTF16-V"}};
        const char* encodings[] = {"Latin2", "KOI8-R", "UTF-8", "Latin1", "ISO-8859-7"};
        for (int round = 0; round < 3; ++round) {
            for (const char* c : collections) {
                GString coll(c);
                CharCodeToUnicode* ctu = params.getCIDToUnicode(&coll);
                for (CharCode cid = 0; cid < 2000; cid += 37) {
                    a.values.push_back(firstValue(ctu, cid));
                }
                if (ctu) {
                    ctu->decRefCnt();
                }
            }
            for (const auto& m : cmaps) {
                GString coll(m.first);
                GString name(m.second);
                CMap_pdf* cMap = params.getCMap(&coll, &name);
                a.values.push_back(cMap ? 1 : 0);
                if (!cMap) {
                    continue;
                }
                for (unsigned code = 0x20; code < 0x9fff; code += 251) {
                    char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
                    CharCode c;
                    int n;
                    a.values.push_back(cMap->getCID(bytes, 2, &c, &n));
                    a.values.push_back(static_cast<unsigned>(n));
                }
                a.values.push_back(static_cast<unsigned>(cMap->getWMode()));
                cMap->decRefCnt();
            }
            for (const char* e : encodings) {
                GString enc(e);
                UnicodeMap* map = params.getUnicodeMap(&enc);
                a.values.push_back(map ? 1 : 0);
                if (!map) {
                    continue;
                }
                for (Unicode u = 0x20; u < 0x600; u += 7) {
                    char buf[8];
                    int n = map->mapUnicode(u, buf, sizeof(buf));
                    unsigned v = 0;
                    for (int i = 0; i < n; ++i) {
                        v = (v << 8) | static_cast<unsigned char>(buf[i]);
                    }
                    a.values.push_back(v);
                }
                map->decRefCnt();
            }
            for (const char* g : {"Omega", "A", "afii10017", "Euro"}) {
                a.values.push_back(params.mapNameToUnicode(g));
            }
        }
        return a;
    };

    // The threads start on a cold configuration, so they race on the first parses too.
    std::vector<Answers> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] { results[t] = work(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    Answers single = work();
    EXPECT_GT(single.values.size(), 1000u);
    for (int t = 0; t < 8; ++t) {
        EXPECT_TRUE(results[t] == single) << "thread " << t;
    }
}
