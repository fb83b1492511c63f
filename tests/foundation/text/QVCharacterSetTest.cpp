/*
 * Checks QVCharacterSet, which keeps its members as one UTF-8 text of at most 2047 bytes plus a
 * separate inversion flag. A parameterised suite walks a table of predefined sets, comparing byte
 * counts and probing code points through utf8() and has(), which turn a number into the bytes that
 * containsChars takes. The remaining tests build or edit small sets and compare the member text
 * itself, so order and repeats count there as well as membership. Both fixtures hold an
 * autorelease pool scope, because setOf() and the factories hand out objects that the tests do not
 * release.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVCharacterSet.h"
#include "foundation/text/QVString.h"

namespace {

class QVCharacterSetTest : public ::testing::Test {
protected:
    // Being a member, the scope exists before the test body starts and outlives it. gtest builds a
    // new fixture object for every test, so each one runs inside its own scope.
    QVAutoReleasePoolScope pool_;
};

// The encoder writes no terminator that could be relied on here, so the string length comes from
// its return value. Four bytes are enough: U+1F600 takes four, and values above U+10FFFF come back
// as the three bytes of U+FFFD.
std::string utf8(unsigned cp)
{
    char out[4];
    return std::string(out, static_cast<size_t>(QVCharacterSet::_encodeUTF8(cp, out)));
}

// The length is passed explicitly, which lets the Control row ask about U+0000, a character that a
// null-terminated string could not carry.
bool has(QVCharacterSet* set, unsigned cp)
{
    const std::string s = utf8(cp);
    return set->containsChars(s.data(), s.size());
}

// Gives the new reference to the current pool, so the caller must not release the result and must
// have a pool scope open while using it.
QVCharacterSet* setOf(const char* members)
{
    QVCharacterSet* set = new QVCharacterSet();
    set->initFromChars(members);
    set->autorelease();
    return set;
}

struct PredefinedCase {
    const char* name;
    // A plain function pointer, which the captureless lambdas convert to. It also delays the
    // factory call: the table is built at program start, before any fixture has opened a pool,
    // while make() runs inside the test body.
    QVCharacterSet* (*make)();
    // Length in bytes, not characters. WhitespaceUTF8 adds up to 54: 4 ASCII blanks, 2 bytes for
    // U+00A0, 14 three-byte characters from U+2000 to U+200D, then 3 each for U+205F and U+3000.
    size_t bytes;
    std::vector<unsigned> in;
    // Holds near misses where a run could be off by one: U+200E just after the run ending at
    // U+200D, or U+03A2, the gap between the Greek runs U+0391 to U+03A1 and U+03A3 to U+03A9.
    std::vector<unsigned> out;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PredefinedCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const PredefinedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Read the URL rows by their members, not by the factory names: at 12 to 16 bytes they cannot hold
// the letters, and they contain marks such as '#' or '\\' instead.
const PredefinedCase kPredefined[] = {
    {"Control",
     [] { return QVCharacterSet::controlCharacterSet(); },
     27,
     {0x01, 0x08, 0x0E, 0x1B, 0x1F, 0x7F},
     {0x00, 0x09, 0x0A, 0x0D, 0x20}},
    {"Whitespace",
     [] { return QVCharacterSet::whitespaceCharacterSet(false, false); },
     4,
     {0x20, 0x09, 0x0B, 0x0C},
     {0x0A, 0x0D, 0xA0}},
    {"WhitespaceNewlines",
     [] { return QVCharacterSet::whitespaceCharacterSet(true, false); },
     6,
     {0x20, 0x09, 0x0A, 0x0D, 0x0B, 0x0C},
     {0xA0, 0x3000}},
    {"WhitespaceUTF8",
     [] { return QVCharacterSet::whitespaceCharacterSet(false, true); },
     4 + 2 + 14 * 3 + 3 + 3,
     {0xA0, 0x2000, 0x200D, 0x205F, 0x3000},
     {0x0A, 0x2028, 0x2029, 0x200E}},
    {"WhitespaceAndNewlineUTF8",
     [] { return QVCharacterSet::whitespaceAndNewlineCharacterSet(true); },
     6 + 2 + 14 * 3 + 6 + 6,
     {0x0A, 0x0D, 0x2028, 0x2029, 0x3000},
     {0x85}},
    {"WhitespaceAndNewline",
     [] { return QVCharacterSet::whitespaceAndNewlineCharacterSet(false); },
     6,
     {0x0A},
     {0x2028}},
    {"Newline", [] { return QVCharacterSet::newlineCharacterSet(); }, 2, {0x0D, 0x0A}, {0x20}},
    {"Digits",
     [] { return QVCharacterSet::decimalDigitCharacterSet(); },
     10,
     {'0', '9'},
     {'a', 0x660}},
    {"Letters",
     [] { return QVCharacterSet::letterCharacterSet(); },
     52,
     {'a', 'z', 'A', 'Z'},
     {'0', 0xE9}},
    {"Lowercase",
     [] { return QVCharacterSet::lowercaseLetterCharacterSet(); },
     26,
     {'a', 'z'},
     {'A'}},
    {"Uppercase",
     [] { return QVCharacterSet::uppercaseLetterCharacterSet(); },
     26,
     {'A', 'Z'},
     {'a'}},
    {"Alphanumeric",
     [] { return QVCharacterSet::alphanumericCharacterSet(); },
     62,
     {'0', 'q', 'Q'},
     {'_'}},
    {"NonBase", [] { return QVCharacterSet::nonBaseCharacterSet(); }, 10, {0x300, 0x304}, {0x305}},
    {"Decomposable",
     [] { return QVCharacterSet::decomposableCharacterSet(); },
     56,
     {0xE9, 0x153, 0xDF, 0xF8},
     {'e', 0xC9}},
    {"Illegal",
     [] { return QVCharacterSet::illegalCharacterSet(); },
     9,
     {'\\', '/', ':', '*', '?', '"', '<', '>', '|'},
     {'.', ' '}},
    {"Symbol",
     [] { return QVCharacterSet::symbolCharacterSet(); },
     65,
     {0x20, 0x2022, 0xA7, 0xF0D8, 0x27A2},
     {0x2023}},
    {"List",
     [] { return QVCharacterSet::listCharacterSet(); },
     468,
     {0x20, 0x23, 0x2E, 0x2460, 0x2469, 0x246A, 0x3229, 0x24CF, 0x216B, 0xF052},
     {0x246B, 0x2A}},
    {"Punctuation",
     [] { return QVCharacterSet::punctuationCharacterSet(); },
     511,
     {0x20, 0x21, 0x2217, 0x7E, 0xFF0C, 0x301B, 0x2026, 0xF075},
     {0x246A, 'a', '0'}},
    {"CapitalizedAscii",
     [] { return QVCharacterSet::capitalizedLetterCharacterSet(true); },
     26,
     {'A', 'Z'},
     {0xC4}},
    {"CapitalizedUTF8",
     [] { return QVCharacterSet::capitalizedLetterCharacterSet(false); },
     152,
     {'A', 0xC4, 0xD4, 0x391, 0x3A1, 0x3A3, 0x3A9, 0x410, 0x42F},
     {0x3A2, 0x430, 'a'}},
    {"URLFragment",
     [] { return QVCharacterSet::URLFragmentAllowedCharacterSet(); },
     12,
     {'#', '%', '\\', '`', '}'},
     {'/', '?', '@'}},
    {"URLHost",
     [] { return QVCharacterSet::URLHostAllowedCharacterSet(); },
     13,
     {'/', '?', '@', '\\', '^'},
     {'[', ']', ':'}},
    {"URLPassword",
     [] { return QVCharacterSet::URLPasswordAllowedCharacterSet(); },
     16,
     {':', '[', ']', '}'},
     {';'}},
    {"URLPath",
     [] { return QVCharacterSet::URLPathAllowedCharacterSet(); },
     14,
     {';', '?', '['},
     {'/', ':', '@'}},
    {"URLQuery",
     [] { return QVCharacterSet::URLQueryAllowedCharacterSet(); },
     12,
     {'#', '[', '|'},
     {'?', '/'}},
    {"URLUser",
     [] { return QVCharacterSet::URLUserAllowedCharacterSet(); },
     13,
     {'/', ':', '@', '`'},
     {'{', '|'}},
};

// TEST_P needs a fixture derived from TestWithParam, so the pool scope is declared again here and
// not shared with QVCharacterSetTest.
class QVCharacterSetPredefined : public ::testing::TestWithParam<PredefinedCase> {
protected:
    QVAutoReleasePoolScope pool_;
};

} // namespace

TEST_P(QVCharacterSetPredefined, MembersAndInversion)
{
    const PredefinedCase& c = GetParam();
    QVCharacterSet* set = c.make();
    EXPECT_FALSE(set->inverted());
    // Counts repeats too, since a predefined text may name a character twice, as the symbol set
    // does with U+2022. Dropping duplicates in a factory would therefore change this number.
    EXPECT_EQ(std::strlen(set->members()), c.bytes);
    EXPECT_EQ(set->retainCount(), 1);
    for (unsigned cp : c.in) {
        EXPECT_TRUE(has(set, cp)) << std::hex << cp;
    }
    for (unsigned cp : c.out) {
        EXPECT_FALSE(has(set, cp)) << std::hex << cp;
    }
    // The inverted set keeps the same members; callers apply the flag.
    QVCharacterSet* inverted = set->invertedSet();
    // invertedSet() has to return a separate object: the flag is set on the result while the
    // source still reports false.
    EXPECT_TRUE(inverted->inverted());
    EXPECT_FALSE(set->inverted());
    EXPECT_STREQ(inverted->members(), set->members());
    for (unsigned cp : c.in) {
        // Still true on the inverted set, because containsChars looks at the member text alone. A
        // version that honoured the flag would fail here.
        EXPECT_TRUE(has(inverted, cp));
    }
    // Unlike invertedSet(), invert() toggles the object itself, so a second inversion brings the
    // flag back to false.
    inverted->invert();
    EXPECT_FALSE(inverted->inverted());
}

// The row name becomes the last part of the test name, so names in the table must be unique and
// contain no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, QVCharacterSetPredefined, ::testing::ValuesIn(kPredefined),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QVCharacterSetTest, ExactMemberTexts)
{
    EXPECT_EQ(std::string(QVCharacterSet::whitespaceCharacterSet(true, false)->members()),
              " \t\n\r\v\f");
    // The lowercase run fills offsets 0 to 25 and the uppercase run starts at 26, so four bytes
    // from offset 24 straddle the seam.
    EXPECT_EQ(std::string(QVCharacterSet::letterCharacterSet()->members()).substr(24, 4), "yzAB");
    EXPECT_EQ(std::string(QVCharacterSet::URLPasswordAllowedCharacterSet()->members()),
              "#%/:<>?@[\\]^`{|}");
    // Runs with one blank after every member but the last.
    const std::string list = QVCharacterSet::listCharacterSet()->members();
    // U+2469 ends its run and therefore has no blank behind it; the next run starts at once with
    // U+2488. A blank in that place would break the match.
    const std::string circled = utf8(0x2468) + " " + utf8(0x2469) + utf8(0x2488) + " ";
    EXPECT_NE(list.find(circled), std::string::npos);
    // Offsets are bytes: two ASCII characters plus the first two of the three bytes of U+2192 make
    // four, so the comparison ends inside a character on purpose.
    EXPECT_EQ(list.substr(0, 4), "#|" + utf8(0x2192).substr(0, 2));
    const std::string symbol = QVCharacterSet::symbolCharacterSet()->members();
    // Seven bytes are one blank and twice the three bytes of U+2022, which shows that the repeat
    // is kept.
    EXPECT_EQ(symbol.substr(0, 7), " " + utf8(0x2022) + utf8(0x2022));
    const std::string punct = QVCharacterSet::punctuationCharacterSet()->members();
    EXPECT_EQ(punct.substr(0, 10), "!\"#$%&'()*");
    EXPECT_EQ(punct.substr(10, 3), utf8(0x2217));
}

// The shared getters must return the same pointer on every call, from another thread too, so
// callers may compare or keep it. The ASCII and UTF-8 variants are two distinct objects.
TEST_F(QVCharacterSetTest, SharedCapitalizedSetsLiveForTheProcess)
{
    QVCharacterSet* utf8Set = QVCharacterSet::capitalizedLetterCharacterSetSharedUTF8();
    EXPECT_EQ(utf8Set, QVCharacterSet::capitalizedLetterCharacterSetShared(false));
    QVCharacterSet* ascii = QVCharacterSet::capitalizedLetterCharacterSetShared(true);
    EXPECT_NE(ascii, utf8Set);
    EXPECT_EQ(std::strlen(ascii->members()), 26u);
    EXPECT_EQ(std::strlen(utf8Set->members()), 152u);
    QVCharacterSet* fromThread = nullptr;
    std::thread t([&] { fromThread = QVCharacterSet::capitalizedLetterCharacterSetShared(true); });
    // Joining first orders the thread's write to fromThread before the read below.
    t.join();
    EXPECT_EQ(fromThread, ascii);
}

// Each row starts from a text, applies one edit and compares the whole result. Additions append
// only characters not yet present, while removal takes out every occurrence. Intersection follows
// the order and repeats of its argument: "abc" with "cxa" gives "ca", and "ab" with "bab" gives
// "bab". A null argument leaves a union unchanged but empties an intersection.
TEST_F(QVCharacterSetTest, EditingTheMembers)
{
    struct Case {
        const char* name;
        const char* start;
        void (*edit)(QVCharacterSet*);
        const char* expected;
    } cases[] = {
        {"AddOnce", "", [](QVCharacterSet* s) { s->addCharactersInChars("abca"); }, "abc"},
        {"AddNull", "x", [](QVCharacterSet* s) { s->addCharactersInChars(nullptr); }, "x"},
        {"AddUTF8", "e",
         [](QVCharacterSet* s) {
             // The literal is split because a hex escape takes as many hex digits as follow, and
             // 'e' is one: "\xA9e" would be read as a single escape.
             s->addCharactersInChars("\xC3\xA9"
                                     "e\xC3\xA9");
         },
         "e\xC3\xA9"},
        {"Remove", "abc", [](QVCharacterSet* s) { s->removeCharactersInChars("b"); }, "ac"},
        {"RemoveEmpty", "abc", [](QVCharacterSet* s) { s->removeCharactersInChars(""); }, "abc"},
        {"RemoveRepeats", "abab", [](QVCharacterSet* s) { s->removeCharactersInChars("a"); }, "bb"},
        // One byte of a two-byte character is not that character.
        {"RemovePartial", "\xC3\xA9", [](QVCharacterSet* s) { s->removeCharactersInChars("\xC3"); },
         "\xC3\xA9"},
        {"RemoveRange", "abc",
         [](QVCharacterSet* s) {
             // The pair is start and length, so this covers 0x61 and 0x62 and leaves 'c'.
             s->removeCharactersInRange(_QVRange{0x61, 2});
         },
         "c"},
        {"RemoveRangeUTF8", "a\xC3\xA9z",
         [](QVCharacterSet* s) {
             // Covers U+00E0 to U+00FF by code point, not by byte. U+00E9 falls inside and both
             // its bytes go, while 'a' and 'z' lie below.
             s->removeCharactersInRange(_QVRange{0xE0, 0x20});
         },
         "az"},
        {"RemoveRangeHuge", "aZ\xEF\xBF\xBD",
         [](QVCharacterSet* s) {
             // Start plus length exceeds the signed 64-bit range, so the end cannot be formed by a
             // plain signed addition. 'Z' is 0x5A, one below the start, and is the sole survivor.
             s->removeCharactersInRange(_QVRange{0x5B, INT64_MAX});
         },
         "Z"},
        {"AddRange", "",
         [](QVCharacterSet* s) {
             s->addCharactersInRange(_QVRange{0x41, 3});
         },
         "ABC"},
        {"AddRangeAbove", "",
         [](QVCharacterSet* s) {
             // A thousand values above U+10FFFF each encode as U+FFFD, and as a character is added
             // once, a single U+FFFD results.
             s->addCharactersInRange(_QVRange{0x110000, 1000});
         },
         "\xEF\xBF\xBD"},
        {"AddRangeAcrossTheTop", "",
         [](QVCharacterSet* s) {
             // The first value is the last valid code point and keeps its four bytes; the two
             // after it both turn into U+FFFD, which is stored once.
             s->addCharactersInRange(_QVRange{0x10FFFF, 3});
         },
         "\xF4\x8F\xBF\xBF\xEF\xBF\xBD"},
        {"AddRangeEmpty", "q",
         [](QVCharacterSet* s) {
             s->addCharactersInRange(_QVRange{0x41, 0});
         },
         "q"},
        {"Trim", "aabcb", [](QVCharacterSet* s) { s->trimDuplicates(); }, "abc"},
        {"Union", "ab", [](QVCharacterSet* s) { s->formUnionWithCharacterSet(setOf("bc")); },
         "abc"},
        {"UnionNull", "ab", [](QVCharacterSet* s) { s->formUnionWithCharacterSet(nullptr); }, "ab"},
        {"Intersection", "abc",
         [](QVCharacterSet* s) { s->formIntersectionWithCharacterSet(setOf("cxa")); }, "ca"},
        {"IntersectionRepeats", "ab",
         [](QVCharacterSet* s) { s->formIntersectionWithCharacterSet(setOf("bab")); }, "bab"},
        {"IntersectionNull", "ab",
         [](QVCharacterSet* s) { s->formIntersectionWithCharacterSet(nullptr); }, ""},
    };
    for (const Case& c : cases) {
        QVCharacterSet set;
        set.initFromChars(c.start);
        c.edit(&set);
        EXPECT_STREQ(set.members(), c.expected) << c.name;
    }
}

// The argument carries the inverted flag, yet the union takes its text "bc" as it stands, and the
// flag is not passed on to the receiver.
TEST_F(QVCharacterSetTest, UnionAndIntersectionIgnoreTheFlags)
{
    QVCharacterSet set;
    set.initFromChars("ab");
    QVCharacterSet* other = setOf("bc")->invertedSet();
    set.formUnionWithCharacterSet(other);
    EXPECT_STREQ(set.members(), "abc");
    EXPECT_FALSE(set.inverted());
}

// The limit is in bytes and a character is stored whole or not at all. At 2046 bytes a two-byte
// character would give 2048 and is refused, although a one-byte character still fits afterwards.
TEST_F(QVCharacterSetTest, MemberTextStopsAt2047Bytes)
{
    // initFromChars keeps repeats, which is why 2046 equal letters can fill the text; adding them
    // with addCharactersInChars would store one.
    std::string full(2046, 'x');
    QVCharacterSet set;
    set.initFromChars(full.c_str());
    set.addCharactersInChars("\xC3\xA9"); // two bytes: refused
    EXPECT_EQ(std::strlen(set.members()), 2046u);
    set.addCharactersInChars("ab"); // 'a' fits, 'b' does not
    EXPECT_EQ(std::strlen(set.members()), 2047u);
    EXPECT_TRUE(set.containsChars("a", 1));
    EXPECT_FALSE(set.containsChars("b", 1));
    set.addCharactersInChars("x"); // already a member: no change
    EXPECT_EQ(std::strlen(set.members()), 2047u);

    // A long range ends at the first code point that does not fit.
    QVCharacterSet ranged;
    // U+0000 cannot appear in a null-terminated text. U+0001 to U+007F take 127 bytes, and the 960
    // two-byte characters from U+0080 to U+043F take 1920, which makes exactly 2047.
    ranged.addCharactersInRange(_QVRange{0, INT64_MAX});
    EXPECT_EQ(std::strlen(ranged.members()), 2047u);
    EXPECT_TRUE(ranged.containsChars("\x01", 1));

    std::string longer(3000, 'y');
    QVCharacterSet cut;
    cut.initFromChars(longer.c_str());
    EXPECT_EQ(std::strlen(cut.members()), 2047u);

    QVCharacterSet big;
    big.initFromChars(full.c_str());
    QVCharacterSet* other = setOf("ab");
    big.formUnionWithCharacterSet(other);
    // The union obeys the same limit: 2046 bytes plus 'a' reach it, and 'b' is left out.
    EXPECT_EQ(std::strlen(big.members()), 2047u);
}

// The search steps by the length that each lead byte announces and compares whole characters. A
// plain byte search would wrongly find 0xA9 inside the first character. Null text or a zero length
// finds nothing.
TEST_F(QVCharacterSetTest, MembershipWalksWholeCharacters)
{
    // "é" then "a": the continuation byte 0xA9 is not a character of its own.
    const char* text = "\xC3\xA9"
                       "a";
    EXPECT_TRUE(QVCharacterSet::_findUtf8CharInString(text, "\xC3\xA9", 2));
    EXPECT_TRUE(QVCharacterSet::_findUtf8CharInString(text, "a", 1));
    EXPECT_FALSE(QVCharacterSet::_findUtf8CharInString(text, "\xA9", 1));
    EXPECT_FALSE(QVCharacterSet::_findUtf8CharInString(text, "\xC3", 1));
    EXPECT_FALSE(QVCharacterSet::_findUtf8CharInString(text, "a", 0));
    EXPECT_FALSE(QVCharacterSet::_findUtf8CharInString(nullptr, "a", 1));
    // A cut character at the end counts as one byte.
    EXPECT_TRUE(QVCharacterSet::_findUtf8CharInString("a\xE4", "\xE4", 1));
    // Bytes that cannot start a character, 0x80 to 0xBF and 0xF8 upwards, count as length 1, so a
    // walk over malformed text still moves forward.
    struct Lead {
        unsigned char byte;
        int length;
    } leads[] = {{0x41, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                 {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 1}, {0xFF, 1}};
    for (const Lead& l : leads) {
        EXPECT_EQ(QVCharacterSet::_getUtf8CharLength(l.byte), l.length) << int(l.byte);
    }
    struct Encoding {
        unsigned cp;
        const char* bytes;
    } encodings[] = {{0x41, "A"},
                     {0xE9, "\xC3\xA9"},
                     {0x20AC, "\xE2\x82\xAC"},
                     {0x1F600, "\xF0\x9F\x98\x80"},
                     {0x110000, "\xEF\xBF\xBD"},
                     {0xFFFFFFFF, "\xEF\xBF\xBD"}};
    for (const Encoding& e : encodings) {
        EXPECT_EQ(utf8(e.cp), e.bytes) << e.cp;
    }
}

// Null and empty inputs must both give an empty set, not a null pointer. Ownership differs by
// source: factory results are left to the pool, while objects from new and copy() are released by
// the test.
TEST_F(QVCharacterSetTest, ConstructionAndFactories)
{
    QVCharacterSet* fromChars = QVCharacterSet::characterSetWithCharactersInChars("xyz");
    EXPECT_STREQ(fromChars->members(), "xyz");
    EXPECT_STREQ(QVCharacterSet::characterSetWithChars(nullptr)->members(), "");
    QVString* s = new QVString(-1L, "pq");
    EXPECT_STREQ(QVCharacterSet::characterSetWithCharactersInString(s)->members(), "pq");
    QVCharacterSet* fromString = QVCharacterSet::characterSetWithCharactersInString(nullptr);
    EXPECT_STREQ(fromString->members(), "");
    fromString->addCharactersInString(s);
    EXPECT_STREQ(fromString->members(), "pq");
    fromString->removeCharactersInString(s);
    EXPECT_STREQ(fromString->members(), "");
    s->release();
    QVString* empty = new QVString();
    EXPECT_STREQ(QVCharacterSet::characterSetWithCharactersInString(empty)->members(), "");
    empty->release();

    // copy() carries the flag along with the text and returns a reference the caller owns, hence
    // the explicit release below.
    QVCharacterSet* copied = fromChars->invertedSet()->copy();
    EXPECT_TRUE(copied->inverted());
    EXPECT_STREQ(copied->members(), "xyz");
    EXPECT_EQ(copied->retainCount(), 1);
    copied->release();
}

// The pieces are a variable argument list ended by nullptr. The size includes the terminator, so
// "ab,cd" needs 6: with 5 the text is cut to "ab,c" and the result is false, and with 1 just the
// terminator fits.
TEST_F(QVCharacterSetTest, JoiningSeparatorTexts)
{
    struct Case {
        size_t size;
        const char* expected;
        bool fitted;
    } cases[] = {{16, "ab,cd", true}, {6, "ab,cd", true}, {5, "ab,c", false}, {1, "", false}};
    for (const Case& c : cases) {
        char dest[16];
        // The filler makes a missing terminator visible, since a '!' would then follow the text.
        std::memset(dest, '!', sizeof dest);
        EXPECT_EQ(QVCharacterSet::initFromSeparatorChars(dest, c.size, "ab", ",", "cd", nullptr),
                  c.fitted)
            << c.size;
        EXPECT_STREQ(dest, c.expected);
    }
    char untouched[4] = "abc";
    // With size 0 there is no room even for a terminator, so the destination must not be written
    // at all.
    EXPECT_FALSE(QVCharacterSet::initFromSeparatorChars(untouched, 0, "x", nullptr));
    EXPECT_STREQ(untouched, "abc");
}
