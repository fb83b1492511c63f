// The script of a font's text and the per-language tests, from the Unicode values its map
// can produce.
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/maps/CMap.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxCIDFont.h"
#include "pdf/fonts/objects/GfxFont.h"

namespace {

struct CodePointRange {
    int first;
    int last;
};

struct FontLanguageRanges {
    int languageId;
    CodePointRange ranges[30]; // ends at {0, 0}
};

// Rows in voting order: on a tie the earlier row wins, so the CJK rows come first.
const FontLanguageRanges allFontLanguageRanges[] = {
    {16,
     {{0xAC00, 0xD7AF},
      {0x1100, 0x11FF},
      {0x3130, 0x318F},
      {0x3200, 0x321F},
      {0x3260, 0x327F},
      {0xFFA0, 0xFFDC}}},
    {17,
     {{0x3040, 0x309F},
      {0x30A0, 0x30FF},
      {0x31F0, 0x31FF},
      {0x3000, 0x303F},
      {0xFF5F, 0xFF9F},
      {0x1B000, 0x1B0FF}}},
    {15, {{0x3100, 0x312F}, {0x2E80, 0x2EFF}, {0x31C0, 0x31EF}, {0xFE50, 0xFE6F}}},
    {14,
     {{0x4E00, 0x9FFF},
      {0x3400, 0x4DBF},
      {0x20000, 0x2A6DF},
      {0x2A700, 0x2B73F},
      {0x2B740, 0x2B81F},
      {0x2B820, 0x2CEAF},
      {0x3000, 0x303F},
      {0xFF00, 0xFFEF},
      {0xFE30, 0xFE4F}}},
    {2,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC4, 0xC4},
      {0xD6, 0xD6},
      {0xDC, 0xDC},
      {0xE4, 0xE4},
      {0xF6, 0xF6},
      {0xFC, 0xFC},
      {0xDF, 0xDF}}},
    {3,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC0, 0xC3},
      {0xC8, 0xCB},
      {0xCC, 0xCF},
      {0xD2, 0xD5},
      {0xD9, 0xDB},
      {0xE0, 0xE3},
      {0xE8, 0xEB},
      {0xEC, 0xEF},
      {0xF2, 0xF5},
      {0xF9, 0xFB}}},
    {4,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC0, 0xC0},
      {0xC8, 0xC8},
      {0xCC, 0xCC},
      {0xD2, 0xD2},
      {0xD9, 0xD9},
      {0xE0, 0xE0},
      {0xE8, 0xE8},
      {0xEC, 0xEC},
      {0xF2, 0xF2},
      {0xF9, 0xF9}}},
    {5,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC1, 0xC1},
      {0xC9, 0xC9},
      {0xCD, 0xCD},
      {0xD3, 0xD3},
      {0xDA, 0xDA},
      {0xD1, 0xD1},
      {0xE1, 0xE1},
      {0xE9, 0xE9},
      {0xED, 0xED},
      {0xF3, 0xF3},
      {0xFA, 0xFA},
      {0xF1, 0xF1}}},
    {6,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC1, 0xC1},
      {0xC9, 0xC9},
      {0xCD, 0xCD},
      {0xD3, 0xD3},
      {0xDA, 0xDA},
      {0xC7, 0xC7},
      {0xE1, 0xE1},
      {0xE9, 0xE9},
      {0xED, 0xED},
      {0xF3, 0xF3},
      {0xFA, 0xFA},
      {0xE7, 0xE7}}},
    {7,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC4, 0xC4},
      {0xC9, 0xC9},
      {0xCB, 0xCB},
      {0xCF, 0xCF},
      {0xD6, 0xD6},
      {0xDC, 0xDC},
      {0xE4, 0xE4},
      {0xE9, 0xE9},
      {0xEB, 0xEB},
      {0xEF, 0xEF},
      {0xF6, 0xF6},
      {0xFC, 0xFC}}},
    {11,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC7, 0xC7},
      {0x11E, 0x11E},
      {0x130, 0x130},
      {0xD6, 0xD6},
      {0x15E, 0x15E},
      {0xDC, 0xDC},
      {0xE7, 0xE7},
      {0x11F, 0x11F},
      {0x131, 0x131},
      {0xF6, 0xF6},
      {0x15F, 0x15F},
      {0xFC, 0xFC}}},
    {8,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC6, 0xC6},
      {0xD8, 0xD8},
      {0xC5, 0xC5},
      {0xE6, 0xE6},
      {0xF8, 0xF8},
      {0xE5, 0xE5}}},
    {9,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC0, 0xD6},
      {0xE0, 0xF6},
      {0xD8, 0xD8},
      {0xF8, 0xF8},
      {0xC4, 0xC4},
      {0xE4, 0xE4},
      {0xD6, 0xD6},
      {0xF6, 0xF6},
      {0xC5, 0xC5},
      {0xE5, 0xE5},
      {0x100, 0x101},
      {0x112, 0x113},
      {0x12A, 0x12B},
      {0x14C, 0x14D},
      {0x16A, 0x16B}}},
    {10,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC0, 0xD6},
      {0xE0, 0xF6},
      {0xC4, 0xC4},
      {0xE4, 0xE4},
      {0xD6, 0xD6},
      {0xF6, 0xF6},
      {0xC5, 0xC5},
      {0xE5, 0xE5},
      {0x100, 0x101},
      {0x112, 0x113},
      {0x12A, 0x12B},
      {0x14C, 0x14D},
      {0x16A, 0x16B}}},
    {12,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC0, 0xFF},
      {0x102, 0x103},
      {0x110, 0x111},
      {0x1AF, 0x1B0},
      {0x1EA, 0x1EB},
      {0x1EE, 0x1EF}}},
    {13,
     {{0x41, 0x5A},
      {0x61, 0x7A},
      {0xC0, 0xFF},
      {0x100, 0x101},
      {0x112, 0x113},
      {0x12A, 0x12B},
      {0x14C, 0x14D},
      {0x16A, 0x16B}}},
    {18, {{0x370, 0x3FF}, {0x1F00, 0x1FFF}}},
    {19, {{0x410, 0x44F}, {0x401, 0x401}, {0x451, 0x451}}},
    {20,
     {{0x600, 0x6FF},
      {0x750, 0x77F},
      {0x8A0, 0x8FF},
      {0xFB50, 0xFDFF},
      {0xFE70, 0xFEFF},
      {0x1EE00, 0x1EEFF}}},
    {21, {{0xE01, 0xE3A}, {0xE3F, 0xE5B}}},
    {22, {{0x900, 0x97F}}},
    {23, {{0x1780, 0x17FF}, {0x19E0, 0x19FF}}},
    {24, {{0x1000, 0x109F}, {0x10A0, 0x10FF}, {0xAA60, 0xAA7F}, {0xA9E0, 0xA9FF}}},
};
constexpr int kNumLanguageRows =
    static_cast<int>(sizeof(allFontLanguageRanges) / sizeof(allFontLanguageRanges[0]));

constexpr int kLanguageAsciiOnly = 1;
constexpr int kLanguageNoUnicode = 25;

bool rowHolds(const FontLanguageRanges& row, int v)
{
    for (const CodePointRange& r : row.ranges) {
        if (r.first == 0 && r.last == 0) {
            break;
        }
        if (v >= r.first && v <= r.last) {
            return true;
        }
    }
    return false;
}

typedef unsigned short Range16[2];

const Range16 UTF16ChineseSimplifiedRanges[] = {
    {0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xD840, 0xD869}, {0xDC00, 0xDFFF},
    {0xD848, 0xD869}, {0xDC00, 0xDFFF}, {0xD848, 0xD869}, {0xDC00, 0xDFFF},
    {0xF900, 0xFAFF}, {0xD87E, 0xD87F}, {0xDC00, 0xDFFF}};
const Range16 UTF16ChineseSimplifiedRangesExclude[] = {
    {0x4E00, 0x9FFF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xD87E, 0xD87F}, {0xDC00, 0xDFFF},
    {0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x31F0, 0x31FF}, {0x3200, 0x33FF}, {0xFF00, 0xFFEF}};
const Range16 (&UTF16ChineseTraditionalRanges)[11] = UTF16ChineseSimplifiedRanges;
const Range16 UTF16ChineseTraditionalRangesExclude[] = {
    {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0xD87E, 0xD87F}, {0xDC00, 0xDFFF},
    {0xAC00, 0xD7AF}, {0x3040, 0x309F}, {0x30A0, 0x30FF}};
const Range16 UTF16KoreanRanges[] = {{0xAC00, 0xD7AF},
                                     {0x1100, 0x11FF},
                                     {0x3130, 0x318F},
                                     {0xA960, 0xA97F},
                                     {0xD7B0, 0xD7FF}};
const Range16 UTF16JapaneseRanges[] = {{0x4E00, 0x9FFF}, {0x3040, 0x309F}, {0x30A0, 0x30FF},
                                       {0x4E00, 0x9FFF}, {0xFF65, 0xFF9F}, {0x3000, 0x303F},
                                       {0x31F0, 0x31FF}};
const Range16 UTF16JapaneseRangesExclude[] = {{0x4E00, 0x9FFF},
                                              {0xF900, 0xFAFF},
                                              {0xD87E, 0xD87F},
                                              {0xDC00, 0xDFFF},
                                              {0xAC00, 0xD7AF}};

struct LanguageLists {
    const Range16* ranges;
    int nRanges;
    const Range16* exclude; // null: the language has no exclusion list
    int nExclude;
    const char* const* collections; // ends with null
    const char* testName;
};

template <size_t N> constexpr int count(const Range16 (&)[N])
{
    return static_cast<int>(N);
}

const char* const ChineseEncodings[] = {"Adobe-GB1", "ISO-2022-CN", "GB2312", "EUC-CN",
                                        "GBK",       "GB18030",     nullptr};
const char* const traditionalEncodings[] = {"Adobe-CNS1", "Big5", "Big5ascii", "Big5-HKSCS",
                                            nullptr};
const char* const KoreanEncodings[] = {"Adobe-Korea1", "ISO-2022-KR", nullptr};
const char* const JapaneseEncodings[] = {"Adobe-Japan1", "ISO-2022-JP", "Shift-JIS", "EUC-JP",
                                         nullptr};

const LanguageLists kLanguageLists[] = {
    {UTF16ChineseSimplifiedRanges, count(UTF16ChineseSimplifiedRanges),
     UTF16ChineseSimplifiedRangesExclude, count(UTF16ChineseSimplifiedRangesExclude),
     ChineseEncodings, "isHaveChar_ChineseSimplified"},
    {UTF16ChineseTraditionalRanges, count(UTF16ChineseTraditionalRanges),
     UTF16ChineseTraditionalRangesExclude, count(UTF16ChineseTraditionalRangesExclude),
     traditionalEncodings, "isHaveChar_ChineseTraditional"},
    {UTF16KoreanRanges, count(UTF16KoreanRanges), nullptr, 0, KoreanEncodings, "isHaveChar_Korean"},
    {UTF16JapaneseRanges, count(UTF16JapaneseRanges), UTF16JapaneseRangesExclude,
     count(UTF16JapaneseRangesExclude), JapaneseEncodings, "isHaveChar_Japanese"},
};

bool inRanges(const Range16* ranges, int n, Unicode v)
{
    for (int i = 0; i < n; ++i) {
        if (v >= ranges[i][0] && v <= ranges[i][1]) {
            return true;
        }
    }
    return false;
}

// Counts, per row of allFontLanguageRanges, the codes whose value falls in the row.
struct LanguageVote {
    int counts[kNumLanguageRows] = {};

    static bool visit(void* data, CharCode, const Unicode* u, int len)
    {
        int at = 0;
        if (u[0] == 0xFEFF) {
            if (len < 2) {
                return true;
            }
            at = 1;
        }
        Unicode v = u[at];
        if (v >= 0xD800 && v <= 0xDBFF) {
            if (at + 1 >= len || u[at + 1] < 0xDC00 || u[at + 1] > 0xDFFF) {
                return true;
            }
            v = 0x10000 + ((v - 0xD800) << 10) + (u[at + 1] - 0xDC00);
        } else if (v < 0x80) {
            return true;
        }
        if (v > 0x10FFFF) {
            return true;
        }
        LanguageVote* vote = static_cast<LanguageVote*>(data);
        for (int r = 0; r < kNumLanguageRows; ++r) {
            if (rowHolds(allFontLanguageRanges[r], static_cast<int>(v))) {
                ++vote->counts[r];
            }
        }
        return true;
    }
};

} // namespace

int GfxFont::getFontLanguage()
{
    QV_LOG("GfxFont::getFontLanguage()");
    if (fontLanguage != 0) {
        QV_LOG("GfxFont::已经识别了, 提前返回");
        return fontLanguage;
    }
    if (!ctu) {
        fontLanguage = kLanguageNoUnicode;
        QV_LOG("GfxFont::没有ctu, 提前返回");
        return fontLanguage;
    }
    if (ctu->getLength() == 0) {
        fontLanguage = kLanguageNoUnicode;
        return fontLanguage;
    }
    LanguageVote vote;
    ctu->forEachMapping(ctu->getLength(), &LanguageVote::visit, &vote);
    int result = kLanguageAsciiOnly;
    int best = 0;
    for (int r = 0; r < kNumLanguageRows; ++r) {
        if (vote.counts[r] > best) {
            best = vote.counts[r];
            result = allFontLanguageRanges[r].languageId;
        }
    }
    fontLanguage = result;
    return fontLanguage;
}

namespace {

// Finds the first code whose first value lies in the language's ranges (and, with exclude,
// in none of its exclusion ranges).
struct LanguageSearch {
    const LanguageLists* lists;
    bool useExclude;
    const char* logClass;
    bool found = false;

    static bool visit(void* data, CharCode, const Unicode* u, int)
    {
        LanguageSearch* search = static_cast<LanguageSearch*>(data);
        const LanguageLists& lists = *search->lists;
        const char* logClass = search->logClass;
        if (!inRanges(lists.ranges, lists.nRanges, u[0])) {
            return true;
        }
        if (!search->useExclude || !inRanges(lists.exclude, lists.nExclude, u[0])) {
            QV_LOG("%s%s找到目标语言，返回 true", logClass ? logClass : "", logClass ? "::" : "");
            search->found = true;
            return false;
        }
        QV_LOG("%s%s被排除了，跳过当前字符", logClass ? logClass : "", logClass ? "::" : "");
        return true;
    }
};

} // namespace

bool GfxFont::ctuHasLanguageChar(LanguageTest lang, bool exclude, const char* logClass)
{
    const LanguageLists& lists = kLanguageLists[static_cast<int>(lang)];
    LanguageSearch search{&lists, exclude && lists.exclude != nullptr, logClass};
    ctu->forEachMapping(ctu->getLength(), &LanguageSearch::visit, &search);
    return search.found;
}

//----- base class: no language

bool GfxFont::isHaveChar_FullWidth()
{
    QV_LOG("GfxFont::isHaveChar_FullWidth()");
    return false;
}

bool GfxFont::isHaveChar_ChineseSimplified(bool)
{
    QV_LOG("GfxFont::isHaveChar_ChineseSimplified()");
    return false;
}

bool GfxFont::isHaveChar_ChineseTraditional(bool)
{
    QV_LOG("GfxFont::isHaveChar_ChineseTraditional()");
    return false;
}

bool GfxFont::isHaveChar_Korean(bool)
{
    QV_LOG("GfxFont::isHaveChar_Korean()");
    return false;
}

bool GfxFont::isHaveChar_Japanese(bool)
{
    QV_LOG("GfxFont::isHaveChar_Japanese()");
    return false;
}

//----- simple fonts

namespace {

bool simpleFontTest(GfxFont* font, CharCodeToUnicode* ctu, const char* testName)
{
    QV_LOG("Gfx8BitFont::%s()", testName);
    if (!ctu) {
        return false;
    }
    QV_LOG("Gfx8BitFont::字体编码需要判断: Font[%s]: %s", font->getTag()->getCString(),
           font->getName() ? font->getName()->getCString() : "");
    return ctu->getLength() != 0;
}

} // namespace

bool Gfx8BitFont::isHaveChar_FullWidth()
{
    QV_LOG("Gfx8BitFont::isHaveChar_FullWidth()");
    return false;
}

bool Gfx8BitFont::isHaveChar_ChineseSimplified(bool exclude)
{
    return simpleFontTest(this, ctu, "isHaveChar_ChineseSimplified") &&
           ctuHasLanguageChar(LanguageTest::ChineseSimplified, exclude, "Gfx8BitFont");
}

bool Gfx8BitFont::isHaveChar_ChineseTraditional(bool exclude)
{
    return simpleFontTest(this, ctu, "isHaveChar_ChineseTraditional") &&
           ctuHasLanguageChar(LanguageTest::ChineseTraditional, exclude, "Gfx8BitFont");
}

bool Gfx8BitFont::isHaveChar_Korean(bool exclude)
{
    return simpleFontTest(this, ctu, "isHaveChar_Korean") &&
           ctuHasLanguageChar(LanguageTest::Korean, exclude, "Gfx8BitFont");
}

bool Gfx8BitFont::isHaveChar_Japanese(bool exclude)
{
    return simpleFontTest(this, ctu, "isHaveChar_Japanese") &&
           ctuHasLanguageChar(LanguageTest::Japanese, exclude, "Gfx8BitFont");
}

//----- composite fonts

bool GfxCIDFont::haveLanguageChar(LanguageTest lang, bool exclude)
{
    const LanguageLists& lists = kLanguageLists[static_cast<int>(lang)];
    GString* coll = getCollection();
    if (coll) {
        for (const char* const* p = lists.collections; *p; ++p) {
            if (!coll->cmp(*p)) {
                return true;
            }
        }
    }
    if (!coll || !coll->strstr("Identity")) {
        return false;
    }
    QV_LOG("GfxCIDFont::字体编码需要判断: Font[%s]: %s, Collection: %s", tag->getCString(),
           nameForLog(), coll->getCString());
    // A map of at most 256 entries is no composite font's real map.
    if (!ctu || ctu->getLength() <= 256) {
        return false;
    }
    return ctuHasLanguageChar(lang, exclude, nullptr);
}

bool GfxCIDFont::isHaveChar_FullWidth()
{
    return true;
}

bool GfxCIDFont::isHaveChar_ChineseSimplified(bool exclude)
{
    return haveLanguageChar(LanguageTest::ChineseSimplified, exclude);
}

bool GfxCIDFont::isHaveChar_ChineseTraditional(bool exclude)
{
    return haveLanguageChar(LanguageTest::ChineseTraditional, exclude);
}

bool GfxCIDFont::isHaveChar_Korean(bool exclude)
{
    return haveLanguageChar(LanguageTest::Korean, exclude);
}

bool GfxCIDFont::isHaveChar_Japanese(bool exclude)
{
    return haveLanguageChar(LanguageTest::Japanese, exclude);
}
