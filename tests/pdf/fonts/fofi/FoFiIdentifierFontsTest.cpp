// Identification of real font programs from Debian's font packages, through all three readers,
// whole and cut short.
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiIdentifier.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "pdf/fonts/fofi/FoFiType1C.h"
#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"
#include "tests/support/RunProgram.h"

using namespace fofitest;

namespace {

// The name is appended straight to processFolder(), with no separator added between them.
std::string tempPath(const std::string& name)
{
    return processFolder() + "fofi-fonts-" + name;
}

// t1binary (t1utils) turns the URW text font into a PFB, once per run.
std::string pfbPath()
{
    // The path is kept only once the tool has succeeded. After a failed run it stays empty, so the
    // function returns an empty path and the next call runs t1binary again.
    static std::string path;
    if (!path.empty()) {
        return path;
    }
    std::string out = tempPath("NimbusRoman-Regular.pfb");
    testsupport::ProgramIo io;
    // The tool's output goes to /dev/null; the exit status alone decides whether the PFB is used.
    io.out = "/dev/null";
    io.err = "/dev/null";
    if (testsupport::runProgram({"t1binary", kUrwType1Dir + "NimbusRoman-Regular.t1", out}, io)
            .status == 0) {
        path = out;
    }
    return path;
}

std::string bareCff(const std::string& otfPath)
{
    // The offset and length that findTable gives cut the table out of the wrapper, so the result
    // begins at the CFF header itself and can be identified as a bare font program.
    std::string font = readBytes(otfPath);
    auto [offset, length] = findTable(font, "CFF ");
    return font.substr(offset, length);
}

struct FontCase {
    const char* name;
    // A function rather than the bytes themselves: kFonts is built before main, and this way no
    // font file is read and t1binary is not run until a test asks for the case.
    std::string (*bytes)();
    FoFiFileType expected;
    // Lengths to which a cut copy no longer shows its kind.
    std::vector<size_t> unknownCuts;
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

// The cuts sit just short of what identification needs. Text Type 1 needs the 11 bytes of
// "%!FontType1", so 10 fail; a PFB puts a 6-byte segment header in front, so 16 leave only 10
// bytes of text. The nonzero cuts behind the stray byte are those of the bare CFF font plus one:
// 1, 3, 6 become 2, 4, 7.
const FontCase kFonts[] = {
    {"UrwType1Text",
     [] { return readBytes(kUrwType1Dir + "NimbusRoman-Regular.t1"); },
     fofiFileType1Text,
     {0, 1, 10}},
    {"UrwPfb", [] { return readBytes(pfbPath()); }, fofiFileType1Segmented, {0, 2, 6, 16}},
    {"UrwOpenTypeCff",
     [] { return readBytes(kUrwOpenTypeDir + "NimbusSans-Regular.otf"); },
     fofiFileOpenTypeCFF8Bit,
     {0, 3, 11, 40}},
    {"UrwBareCff",
     [] { return bareCff(kUrwOpenTypeDir + "NimbusSans-Regular.otf"); },
     fofiFileCFF8Bit,
     {0, 1, 3, 6}},
    {"UrwBareCffBehindStrayByte",
     [] { return "\x7f" + bareCff(kUrwOpenTypeDir + "NimbusSans-Regular.otf"); },
     fofiFileCFF8Bit,
     {0, 2, 4, 7}},
    {"DejaVuTrueType",
     [] { return readBytes(kDejaVuDir + "DejaVuSans.ttf"); },
     fofiFileTrueType,
     {0, 1, 3}},
    {"SmallCollection",
     [] { return readBytes(kFixtureDir + "small-collection.ttc"); },
     fofiFileTrueTypeCollection,
     {0, 2, 3}},
    {"CidCff", [] { return readBytes(kFixtureDir + "cid-subset.cff"); }, fofiFileCFFCID, {0, 2, 5}},
    {"CidOpenType",
     [] { return readBytes(kFixtureDir + "cid-subset.otf"); },
     fofiFileOpenTypeCFFCID,
     {0, 5, 12, 100}},
};

FoFiFileType viaMem(const std::string& bytes)
{
    return FoFiIdentifier::identifyMem(bytes.data(), int(bytes.size()));
}

FoFiFileType viaFile(const std::string& bytes)
{
    // Every call writes over the same file, so an identification has to be finished before the
    // next call starts.
    std::string path = tempPath("identify.bin");
    EXPECT_TRUE(writeBytes(path, bytes));
    return FoFiIdentifier::identifyFile(path.c_str());
}

FoFiFileType viaStream(const std::string& bytes)
{
    // The source only points at the string, which therefore has to outlive the identification.
    CountingSource src{&bytes};
    return FoFiIdentifier::identifyStream(&CountingSource::getChar, &src);
}

class FoFiIdentifierFonts : public testing::TestWithParam<FontCase> {
protected:
    // Each font is read (or made) once per run.
    static const std::string& fontBytes(const FontCase& c)
    {
        static std::map<std::string, std::string> cache;
        // The case name is the key, so two cases with the same name would share the bytes of
        // whichever was asked for first.
        auto it = cache.find(c.name);
        if (it == cache.end()) {
            it = cache.emplace(c.name, c.bytes()).first;
        }
        // The reference stays good while other fonts are added, because a std::map does not move
        // its elements.
        return it->second;
    }
};

TEST_P(FoFiIdentifierFonts, KindThroughAllThreeReaders)
{
    const std::string& bytes = fontBytes(GetParam());
    // Stops here when a font could not be read or made, so that a missing package is not reported
    // as three wrong identifications.
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(viaMem(bytes), GetParam().expected);
    EXPECT_EQ(viaFile(bytes), GetParam().expected);
    EXPECT_EQ(viaStream(bytes), GetParam().expected);
}

TEST_P(FoFiIdentifierFonts, CutCopiesAreUnknown)
{
    const std::string& bytes = fontBytes(GetParam());
    for (size_t cut : GetParam().unknownCuts) {
        std::string part = bytes.substr(0, cut);
        SCOPED_TRACE(cut);
        EXPECT_EQ(viaMem(part), fofiFileUnknown);
        EXPECT_EQ(viaFile(part), fofiFileUnknown);
        EXPECT_EQ(viaStream(part), fofiFileUnknown);
    }
}

// Whatever the cut, identification and both parsers stay inside the bytes they were given
// (the sanitizers watch).
TEST_P(FoFiIdentifierFonts, ParsersSurviveCutCopies)
{
    const std::string& bytes = fontBytes(GetParam());
    // Every structure the parsers read lies in the first 64 KB of these fonts' headers.
    for (size_t cut = 0; cut < bytes.size() && cut < 65536; cut = cut * 3 + 7) {
        // Each length is three times the last plus 7: 0, 7, 28, 91, 280, 847, 2548, 7651 and
        // 22960. The next, 68887, is past the limit, so a large font costs nine rounds, most of
        // them on short copies.
        std::string part = bytes.substr(0, cut);
        viaMem(part);
        viaStream(part);
        FoFiType1* t1 = FoFiType1::make(part.data(), int(part.size()));
        // The answers are dropped on purpose: a cut copy has no expected name or encoding, and
        // only the reading itself is under test.
        t1->getName();
        t1->getEncoding();
        delete t1;
        FoFiType1C* cff = FoFiType1C::make(part.data(), int(part.size()));
        // A cut copy may give no CFF parser at all. Deleting the null pointer below is harmless.
        if (cff) {
            cff->getEncoding();
            int n = 0;
            // The caller owns the returned map and releases it with gfree.
            gfree(cff->getCIDToGIDMap(&n));
        }
        delete cff;
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, FoFiIdentifierFonts, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<FontCase>& info) {
                             return info.param.name;
                         });

// Identification over a stream stops at the first Top DICT of the "CFF " table.
TEST(FoFiIdentifierFonts, StreamReadsNoFurtherThanTheFirstTopDict)
{
    std::string font = readBytes(kUrwOpenTypeDir + "Z003-MediumItalic.otf");
    auto [cffPos, cffLen] = findTable(font, "CFF ");
    ASSERT_GT(cffLen, 0u);
    // Locate the first Top DICT independently: header, Name INDEX, Top DICT INDEX.
    auto offsetAt = [&](size_t pos, int offSize) {
        size_t v = 0;
        for (int i = 0; i < offSize; ++i) {
            // INDEX offsets are big-endian and offSize bytes wide. The cast keeps bytes above 0x7f
            // from being sign-extended.
            v = (v << 8) | uint8_t(font[pos + i]);
        }
        return v;
    };
    // The third header byte holds the header's size, and the Name INDEX follows directly after it.
    size_t nameIdx = cffPos + uint8_t(font[cffPos + 2]);
    unsigned nNames = be16(font, nameIdx);
    int nameOffSize = uint8_t(font[nameIdx + 2]);
    // An INDEX is a 2-byte count, a 1-byte offset size, count + 1 offsets, then the data. Offsets
    // count from the byte before the data, hence 2 and not 3. With one 18-byte name and 1-byte
    // offsets, the last offset is 19 and the Top DICT INDEX starts at nameIdx + 2 + 2 + 19 =
    // nameIdx + 23.
    size_t topIdx = nameIdx + 2 + (nNames + 1) * nameOffSize +
                    offsetAt(nameIdx + 3 + nNames * nameOffSize, nameOffSize);
    unsigned nTop = be16(font, topIdx);
    int topOffSize = uint8_t(font[topIdx + 2]);
    // The same sum, but with the second offset instead of the last: it marks the end of the first
    // Top DICT even if the INDEX held several.
    size_t topDictEnd =
        topIdx + 2 + (nTop + 1) * topOffSize + offsetAt(topIdx + 3 + topOffSize, topOffSize);

    CountingSource src{&font};
    EXPECT_EQ(FoFiIdentifier::identifyStream(&CountingSource::getChar, &src),
              fofiFileOpenTypeCFF8Bit);
    // pos counts the bytes the reader has pulled, so this also catches bytes fetched ahead and
    // never used.
    EXPECT_LE(src.pos, topDictEnd);
    // A second bound that does not rest on the offsets worked out above.
    EXPECT_LT(src.pos, font.size() / 2);
}

} // namespace
