// The TrueType parser and writers against other readers of the same fonts: FreeType for code
// and name lookups and for what a written font holds, fontTools for names, embedding rights and
// checksums, Ghostscript for the PostScript forms. Over every TrueType and OpenType font of
// Debian's DejaVu, Liberation and URW packages.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"
#include "tests/pdf/fonts/fofi/TrueTypeBuilder.h"
#include "tests/support/FolderNames.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

using namespace fofitest;

namespace {

std::vector<std::string> fontFiles()
{
    std::vector<std::string> out;
    // A folder that is missing or empty simply adds nothing here; the count checked in the lookup
    // test notices when too few fonts are installed.
    for (const std::string& dir :
         {kDejaVuDir, std::string("/usr/share/fonts/truetype/liberation2/"), kUrwOpenTypeDir}) {
        for (const std::string& n : testsupport::namesIn(dir)) {
            // The length test comes first, so that the subtraction in substr cannot wrap round for
            // names shorter than the suffix.
            if (n.size() > 4 &&
                (n.substr(n.size() - 4) == ".ttf" || n.substr(n.size() - 4) == ".otf")) {
                out.push_back(dir + n);
            }
        }
    }
    std::sort(out.begin(), out.end());
    // Added after sorting, so the collection is always last. Both FreeType and fontTools are told
    // to open font 0 of it.
    out.push_back(kFixtureDir + "small-collection.ttc");
    return out;
}

// The output callback for every writer below. The stream argument must be the address of a
// std::string, and successive pieces are added to its end.
void appendTo(void* stream, const char* data, int len)
{
    static_cast<std::string*>(stream)->append(data, static_cast<size_t>(len));
}

class TrueTypePeer : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
    void TearDown() override { FT_Done_FreeType(library); }

    FT_Face open(const std::string& bytes)
    {
        FT_Face face = nullptr;
        // FreeType does not copy the memory it is given, so the caller's string must stay alive
        // and unchanged until FT_Done_Face. A failure gives null, which the tests check
        // themselves.
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                               FT_Long(bytes.size()), 0, &face)) {
            return nullptr;
        }
        return face;
    }

    FT_Library library = nullptr;
};

TEST_F(TrueTypePeer, CodeAndNameLookupsAgreeWithFreeType)
{
    std::vector<std::string> files = fontFiles();
    ASSERT_GT(files.size(), 40u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string bytes = readBytes(file);
        std::unique_ptr<FoFiTrueType> ff(
            FoFiTrueType::make(bytes.data(), static_cast<int>(bytes.size())));
        ASSERT_TRUE(ff);
        FT_Face face = open(bytes);
        ASSERT_NE(face, nullptr);
        // Counts the subtables already met for each platform and encoding pair, since a font may
        // hold several with the same pair.
        std::map<std::pair<int, int>, int> seen;
        for (int j = 0; j < face->num_charmaps; ++j) {
            FT_CharMap cm = face->charmaps[j];
            long fmt = FT_Get_CMap_Format(cm);
            // Only formats 0, 4 and 6 are compared. They map codes of at most 16 bits, which lets
            // the loop below run through all of them.
            if (fmt != 0 && fmt != 4 && fmt != 6) {
                continue;
            }
            // The k-th subtable of this platform and encoding on both sides.
            int k = seen[{cm->platform_id, cm->encoding_id}]++;
            int ours = -1;
            for (int i = 0, n = 0; i < ff->getNumCmaps(); ++i) {
                // The order of the conditions matters: n goes up only when platform and encoding
                // both match. With k = 1 the first matching subtable is passed over and the second
                // one taken.
                if (ff->getCmapPlatform(i) == cm->platform_id &&
                    ff->getCmapEncoding(i) == cm->encoding_id && n++ == k) {
                    ours = i;
                    break;
                }
            }
            ASSERT_GE(ours, 0) << "cmap " << cm->platform_id << "," << cm->encoding_id;
            ASSERT_EQ(FT_Set_Charmap(face, cm), 0);
            // Format 0 has just 256 codes; the other two are tried over the whole 16-bit range,
            // unmapped codes included, where both sides must answer 0.
            unsigned int last = fmt == 0 ? 0xff : 0xffff;
            int mismatches = 0;
            // Five mismatches end the subtable, so that one wrong table does not print up to 65536
            // failures.
            for (unsigned int code = 0; code <= last && mismatches < 5; ++code) {
                int ft = static_cast<int>(FT_Get_Char_Index(face, code));
                int us = ff->mapCodeToGID(ours, code);
                if (ft != us) {
                    ++mismatches;
                    ADD_FAILURE() << "cmap " << j << " code " << code << ": ours " << us
                                  << ", FreeType " << ft;
                }
            }
        }
        // Glyph names come from 'post' only in fonts with TrueType outlines.
        if (!ff->isOpenTypeCFF() && FT_HAS_GLYPH_NAMES(face)) {
            // Glyphs are gathered by name first because a font may use one name twice, and the two
            // readers need not choose the same glyph then.
            std::map<std::string, std::vector<int>> byName;
            char name[256];
            for (int gid = 0; gid < face->num_glyphs; ++gid) {
                if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(gid), name, sizeof name) == 0) {
                    byName[name].push_back(gid);
                }
            }
            // Entries 1 and 2 of the standard order carry this engine's own names.
            for (const char* renamed : {".null", "nonmarkingreturn"}) {
                byName.erase(renamed);
            }
            // Glyph ids were added in rising order, so back() is the highest glyph of that name.
            // FreeType's answer serves as the yardstick only for names that occur once.
            for (const auto& [n, gids] : byName) {
                int ft = static_cast<int>(FT_Get_Name_Index(face, n.c_str()));
                if (gids.size() == 1) {
                    EXPECT_EQ(ff->mapNameToGID(n.c_str()), ft) << n;
                } else {
                    // A later glyph of the same name replaces the earlier one.
                    EXPECT_EQ(ff->mapNameToGID(n.c_str()), gids.back()) << n;
                }
            }
        }
        FT_Done_Face(face);
    }
}

TEST_F(TrueTypePeer, NameAndEmbeddingRightsAgreeWithFontTools)
{
    std::vector<std::string> files = fontFiles();
    // fontTools read by the same rule: the last family, full or PostScript name in US English
    // before the first US-English full name, that one included.
    static const char* script = R"(
import sys
from fontTools.ttLib import TTFont
for path in sys.argv[1:]:
    f = TTFont(path, fontNumber=0, lazy=True)
    name = None
    if 'name' in f:
        for r in f['name'].names:
            if r.langID != 0x409 or r.nameID not in (1, 4, 6):
                continue
            uni = (r.platformID == 3 and r.platEncID in (0, 1, 10)) or (r.platformID == 0 and r.platEncID < 5)
            raw = r.string if isinstance(r.string, bytes) else r.toBytes()
            s = raw.decode('utf-16-be', 'replace') if uni else raw.decode('latin-1')
            name = s.split('\0')[0]
            if r.nameID == 4:
                break
    rights = 4
    if 'OS/2' in f:
        t = f['OS/2'].fsType
        rights = 2 if t & 8 else 1 if t & 4 else 0 if t & 2 else 3
    sys.stdout.buffer.write(('%s\t%s\t%d\n' % (path, name if name is not None else '-', rights)).encode('utf-8'))
)";
    // All paths go to a single Python process, which prints one tab-separated line for each font:
    // path, name, rights.
    std::vector<std::string> args = {"/usr/bin/python3", "-c", script};
    args.insert(args.end(), files.begin(), files.end());
    RunResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    size_t checked = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string path, name, rights;
        std::getline(fields, path, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, rights, '\t');
        SCOPED_TRACE(path);
        // Opens the font by its path, so this test also covers load, where the others hand over
        // bytes with make.
        std::unique_ptr<FoFiTrueType> ff(FoFiTrueType::load(path.c_str()));
        ASSERT_TRUE(ff);
        // A dash stands for "no name" on both sides, which keeps a missing name distinct from an
        // empty one.
        EXPECT_EQ(ff->getName() ? std::string(ff->getName()) : std::string("-"), name);
        // The script tests the fsType bits in a fixed order, so the first hit wins: 8 gives 2, 4
        // gives 1, 2 gives 0, none of them gives 3, and a font without an OS/2 table gives 4. An
        // fsType of 12 has both 8 and 4 set and therefore yields 2.
        EXPECT_EQ(ff->getEmbeddingRights(), std::stoi(rights));
        ++checked;
    }
    // Without this count, lines missing from the script's output would go unnoticed.
    EXPECT_EQ(checked, files.size());
}

// A font as a map of tables, for damaging a real font and building it again.
TrueTypeBuilder tablesOf(const std::string& font)
{
    TrueTypeBuilder b;
    // The table count is at byte 4 and the 16-byte entries begin at byte 12, each holding tag,
    // checksum, offset and length. The checksum is not carried over, only the tag and the table's
    // bytes.
    unsigned n = be16(font, 4);
    for (unsigned i = 0; i < n; ++i) {
        size_t e = 12 + 16 * i;
        b.tables[font.substr(e, 4)] = font.substr(be32(font, e + 8), be32(font, e + 12));
    }
    return b;
}

std::vector<uint32_t> locaOffsets(TrueTypeBuilder& b)
{
    // Bytes 50 and 51 of 'head' choose the form of 'loca': zero for 16-bit entries, otherwise
    // 32-bit.
    bool longFmt = be16(b.tables["head"], 50) != 0;
    const std::string& loca = b.tables["loca"];
    std::vector<uint32_t> offs;
    // Stops before an incomplete last entry. The table has one offset more than the font has
    // glyphs, so glyph i runs from offs[i] to offs[i + 1].
    for (size_t i = 0; i + (longFmt ? 4 : 2) <= loca.size(); i += longFmt ? 4 : 2) {
        // Short entries store half the offset: a stored 50 means byte 100 of 'glyf'.
        offs.push_back(longFmt ? be32(loca, i) : 2 * be16(loca, i));
    }
    return offs;
}

void setLongLoca(TrueTypeBuilder& b, const std::vector<uint32_t>& offs)
{
    std::string loca;
    for (uint32_t o : offs) {
        be32put(loca, o);
    }
    b.tables["loca"] = loca;
    // 'head' has to change together with 'loca', or readers would take the 32-bit offsets for
    // 16-bit ones. The long form is also the only one that can hold the odd offsets a five-byte
    // insertion causes.
    b.tables["head"][50] = 0;
    b.tables["head"][51] = 1;
}

// One way to damage a font, applied to its tables before they are put together again, with what
// the comparison must allow for afterwards.
struct Damage {
    const char* name;
    void (*apply)(TrueTypeBuilder&);
    int emptiedGlyph; // a glyph the repair empties, or -1
    int keptMetrics;  // advances compared only below this glyph (-1: all)
};

void swapGlyphs(TrueTypeBuilder& b)
{
    std::vector<uint32_t> offs = locaOffsets(b);
    std::string& glyf = b.tables["glyf"];
    const int a = 36;
    std::string ga = glyf.substr(offs[a], offs[a + 1] - offs[a]);
    std::string gb = glyf.substr(offs[a + 1], offs[a + 2] - offs[a + 1]);
    // The two glyphs trade places in 'glyf', yet each index still leads to its own data. If glyphs
    // 36 and 37 start at 100 and 140 and end at 200, the new offsets are 160, 100, 200: still the
    // right starts, but no longer rising, so the difference of neighbouring offsets is no longer a
    // length.
    glyf.replace(offs[a], ga.size() + gb.size(), gb + ga);
    // The old start must be copied before the next line overwrites it.
    offs[a + 1] = offs[a];
    offs[a] = offs[a + 1] + static_cast<uint32_t>(gb.size());
    setLongLoca(b, offs);
}

void fiveByteGlyph(TrueTypeBuilder& b)
{
    std::vector<uint32_t> offs = locaOffsets(b);
    // Glyph 3 (the space) is empty: five stray bytes become its data.
    b.tables["glyf"].insert(offs[3], std::string(5, '\x01'));
    // Offset 3 stays, so glyph 3 now covers the inserted bytes; every later start moves by 5 and
    // keeps its own data. Five bytes cannot hold even the 10-byte glyph header, so the repaired
    // font is expected to have an empty glyph there.
    for (size_t i = 4; i < offs.size(); ++i) {
        offs[i] += 5;
    }
    setLongLoca(b, offs);
}

// Four of the rows drop a whole table. Outlines and advances are not stored in 'cmap', 'post',
// 'OS/2' or 'name', so every glyph must still come back the same.
const Damage kDamages[] = {
    {"UnorderedLoca", swapGlyphs, -1, -1},
    {"FiveByteGlyph", fiveByteGlyph, 3, -1},
    {"NoCmap", [](TrueTypeBuilder& b) { b.tables.erase("cmap"); }, -1, -1},
    {"NoPost", [](TrueTypeBuilder& b) { b.tables.erase("post"); }, -1, -1},
    {"NoOS2", [](TrueTypeBuilder& b) { b.tables.erase("OS/2"); }, -1, -1},
    {"NoName", [](TrueTypeBuilder& b) { b.tables.erase("name"); }, -1, -1},
    {"ShortHmtx",
     [](TrueTypeBuilder& b) {
         std::string& h = b.tables["hmtx"];
         // 1,500 of 2,620 metrics: no glyph below takes its metrics from a
         // component above (USE_MY_METRICS).
         h.resize(1500 * 4);
     },
     -1, 1500},
};

// Glyph count, and each glyph's unscaled outline and advance, as FreeType reads them.
struct Glyphs {
    long count = 0;
    std::vector<std::string> outlines;
    std::vector<long> advances;
};

Glyphs readGlyphs(FT_Library lib, const std::string& bytes)
{
    Glyphs g;
    FT_Face face = nullptr;
    // A font that FreeType cannot open gives a count of 0, which the caller's comparison of counts
    // then reports.
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                           FT_Long(bytes.size()), 0, &face)) {
        return g;
    }
    g.count = face->num_glyphs;
    for (long i = 0; i < face->num_glyphs; ++i) {
        std::string outline;
        // A glyph that fails to load keeps -1 and an empty outline, so the advance tells it from a
        // glyph that is merely empty.
        long advance = -1;
        // Unscaled and unhinted, the coordinates are the font's own units, so two fonts can be
        // compared exactly without rounding.
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) ==
            0) {
            FT_Outline& o = face->glyph->outline;
            for (int p = 0; p < o.n_points; ++p) {
                // Only the coordinates go into the text, in point order; on-curve flags and
                // contour ends are not part of the comparison.
                outline +=
                    std::to_string(o.points[p].x) + "," + std::to_string(o.points[p].y) + ";";
            }
            advance = face->glyph->metrics.horiAdvance;
        }
        g.outlines.push_back(outline);
        g.advances.push_back(advance);
    }
    FT_Done_Face(face);
    return g;
}

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}

class TrueTypeWrite : public TrueTypePeer, public testing::WithParamInterface<Damage> { };

TEST_P(TrueTypeWrite, RepairedFontReadsBackAsTheOriginal)
{
    const Damage& d = GetParam();
    std::string original =
        readBytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    ASSERT_FALSE(original.empty());
    // Taken apart and rebuilt in every case, so the damage is the only intended difference from
    // the installed font.
    TrueTypeBuilder b = tablesOf(original);
    d.apply(b);
    std::string damaged = b.build();
    std::unique_ptr<FoFiTrueType> ff(
        FoFiTrueType::make(damaged.data(), static_cast<int>(damaged.size())));
    ASSERT_TRUE(ff);
    std::string written;
    ASSERT_TRUE(ff->writeTTF(appendTo, &written));

    Glyphs want = readGlyphs(library, original);
    Glyphs got = readGlyphs(library, written);
    // Has to hold before the loop, which uses the original's glyph numbers to index both lists.
    ASSERT_EQ(got.count, want.count);
    for (long i = 0; i < want.count; ++i) {
        // The repair drops this glyph's data, so its outline must be empty instead of equal to the
        // original, and its advance is not compared.
        if (i == d.emptiedGlyph) {
            EXPECT_EQ(got.outlines[static_cast<size_t>(i)], "");
            continue;
        }
        ASSERT_EQ(got.outlines[static_cast<size_t>(i)], want.outlines[static_cast<size_t>(i)])
            << "glyph " << i;
        // Past the cut in 'hmtx' the original advances are gone, so only glyphs below the limit
        // can be compared; outlines are compared for all.
        if (d.keptMetrics < 0 || i < d.keptMetrics) {
            ASSERT_EQ(got.advances[static_cast<size_t>(i)], want.advances[static_cast<size_t>(i)])
                << "glyph " << i;
        }
    }

    // fontTools reads every table and finds no checksum wrong.
    testsupport::TempFolder temp("vc-truetype");
    ASSERT_TRUE(temp.ok());
    const std::string dir = temp.path();
    std::string path = dir + "/out.ttf";
    ASSERT_TRUE(writeBytes(path, written));
    // checkChecksums=2 makes a wrong checksum an exception, and touching f[t] for each key forces
    // tables to be parsed that would otherwise load only on use. Either failure ends Python with a
    // nonzero status.
    RunResult r = run({"/usr/bin/python3", "-c",
                       "import sys\nfrom fontTools.ttLib import TTFont\n"
                       "f = TTFont(sys.argv[1], checkChecksums=2)\n"
                       "[f[t] for t in f.keys()]\nprint(len(f.getGlyphOrder()))\n",
                       path});
    EXPECT_EQ(r.status, 0) << r.err;
    // Empty output is read as "0", because std::stol would throw on an empty string and hide the
    // error text above.
    EXPECT_EQ(std::stol(r.out.empty() ? "0" : r.out), want.count);
}

INSTANTIATE_TEST_SUITE_P(FoFiTrueType, TrueTypeWrite, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TrueTypePeer, AnUndamagedFontIsWrittenUnchangedAndRenamedOnRequest)
{
    std::string original = readBytes(kDejaVuDir + "DejaVuSerif.ttf");
    std::unique_ptr<FoFiTrueType> ff(
        FoFiTrueType::make(original.data(), static_cast<int>(original.size())));
    ASSERT_TRUE(ff);
    std::string same;
    ASSERT_TRUE(ff->writeTTF(appendTo, &same));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole fonts.
    EXPECT_TRUE(same == original);

    int codeToGID[256];
    // Platform 3, encoding 1 is the Windows Unicode cmap, so codes 0 to 255 here are the Latin-1
    // characters.
    int cmap = ff->findCmap(3, 1);
    for (int c = 0; c < 256; ++c) {
        codeToGID[c] = ff->mapCodeToGID(cmap, static_cast<unsigned>(c));
    }
    std::string renamed;
    // With a name and a code map given, the writer has to replace the font's name and its cmaps,
    // even though nothing in the font needs repair.
    ASSERT_TRUE(ff->writeTTF(appendTo, &renamed, "Renamed", codeToGID));
    std::unique_ptr<FoFiTrueType> back(
        FoFiTrueType::make(renamed.data(), static_cast<int>(renamed.size())));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->getName(), "Renamed");
    // The original cmaps must be gone: the one that remains is built from codeToGID, and the loop
    // below reads it back code by code.
    ASSERT_EQ(back->getNumCmaps(), 1);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(back->mapCodeToGID(0, static_cast<unsigned>(c)), codeToGID[c]) << c;
    }
    FT_Face face = open(renamed);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->num_glyphs, back->getNumGlyphs());
    // Reading the new cmap through FreeType as well shows that it does not merely suit this
    // engine's own parser.
    EXPECT_EQ(FT_Get_Char_Index(face, 'A'), static_cast<FT_UInt>(codeToGID['A']));
    FT_Done_Face(face);
}

TEST(FoFiTrueTypeGhostscript, LoadsEveryPostScriptForm)
{
    std::string original =
        readBytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    std::unique_ptr<FoFiTrueType> ff(
        FoFiTrueType::make(original.data(), static_cast<int>(original.size())));
    ASSERT_TRUE(ff);
    int codeToGID[256];
    int cmap = ff->findCmap(3, 1);
    for (int c = 0; c < 256; ++c) {
        codeToGID[c] = ff->mapCodeToGID(cmap, static_cast<unsigned>(c));
    }
    // Each form pairs a font program with the PostScript that selects the font and shows text,
    // since a faulty glyph may not come to light until it is drawn.
    struct Form {
        const char* name;
        std::string program;
        const char* show;
    } forms[3];
    // The address of the program string is passed as the stream, just as appendTo expects.
    ff->convertToType42("T42Font", nullptr, codeToGID, appendTo, &forms[0].program);
    forms[0].name = "Type42";
    forms[0].show = "/T42Font findfont 12 scalefont setfont 72 72 moveto (Hello) show\n";
    ff->convertToCIDType2("CIDFont2", nullptr, 0, false, appendTo, &forms[1].program);
    forms[1].name = "CIDFontType2";
    // A CIDFont cannot be shown by itself, so it is first composed with Identity-H. That CMap
    // reads two bytes per character and uses them as the CID, so the string selects CIDs 0x2b,
    // 0x48 and 0x49.
    forms[1].show =
        "/CIDFont2-Identity-H /Identity-H [/CIDFont2 /CIDFont findresource] composefont\n"
        "12 scalefont setfont 72 72 moveto <002b00480049> show\n";
    ff->convertToType0("T0Font", nullptr, 0, false, appendTo, &forms[2].program);
    forms[2].name = "Type0";
    // Unlike the CIDFont, this form is found and shown by its own name with no composefont step;
    // the string again has two bytes for each character.
    forms[2].show = "/T0Font findfont 12 scalefont setfont 72 72 moveto <002b0048> show\n";

    testsupport::TempFolder temp("vc-truetype");
    ASSERT_TRUE(temp.ok());
    const std::string dir = temp.path();
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.program.empty());
        std::string path = dir + "/" + f.name + ".ps";
        // The word "done" is printed after the page, so it appears only if the interpreter got
        // through the font and the text.
        ASSERT_TRUE(writeBytes(path, f.program + f.show + "showpage\n(done) print flush\n"));
        RunResult r = run({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER", path});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // The exit status is not relied on alone: the closing word must be in the output and no
        // "Error" may be.
        EXPECT_NE(r.out.find("done"), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
        std::remove(path.c_str());
    }
}

} // namespace
