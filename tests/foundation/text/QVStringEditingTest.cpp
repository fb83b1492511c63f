/*
 * Checks the searching, slicing, editing, splitting, path, trimming, case and padding operations
 * of QVString against fixed expected texts. Many tests hand checkCases a table of input, lambda
 * and expected text; others loop over a local struct array because their rows carry extra
 * arguments. Results go through text() or pieces(), which turn them into standard strings for
 * comparison. Strings made by S or _QVStringFromChar are left to the fixture's pool, while those
 * made with new are released by the test itself. Multi-byte inputs matter throughout, because some
 * operations count bytes and others count characters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVCharacterSet.h"
#include "foundation/text/QVString.h"

namespace {

// "aé中b": 4 characters in 7 bytes.
const char kMixed[] = "a\xC3\xA9\xE4\xB8\xAD"
                      "b";

// Turns a null string into "<null>" and a string without a buffer into "", so an expected "" also
// proves that the result was not null.
std::string text(QVString* s)
{
    if (!s) {
        return "<null>";
    }
    const char* p = QVString::CharsOf(s);
    // The copy takes byteLength() bytes instead of stopping at the first NUL, so a wrong stored
    // length shows up as a mismatch.
    return p ? std::string(p, static_cast<size_t>(s->byteLength())) : std::string();
}

// A null array and an empty one both come back as an empty vector, so comparing with V{} does not
// tell them apart.
std::vector<std::string> pieces(QVArray* a)
{
    std::vector<std::string> out;
    for (long i = 0; a && i < a->count(); ++i) {
        out.push_back(text(static_cast<QVString*>(a->objectAtIndex(i))));
    }
    return out;
}

// Every test runs inside a pool, as every engine thread does.
class QVStringEditingTest : public ::testing::Test {
protected:
    // Constructed before the test body and destroyed after it, so autoreleased strings stay valid
    // for the whole body, including those captured by lambdas.
    QVAutoReleasePoolScope pool_;

    // The result belongs to the pool, so tests must not release it.
    static QVString* S(const char* s) { return _QVStringFromChar(s); }
};

// The operation may answer the receiver or another string. checkCases compares only the text, so
// tests that care about identity check it separately.
struct StringCase {
    const char* input;
    std::function<QVString*(QVString*)> op;
    const char* expected; // nullptr: the result is null
};

// Must return void, because ASSERT_NE leaves the function with a plain return. An unexpected null
// result therefore skips the remaining rows of that table, but the calling test carries on after
// the call.
void checkCases(const std::vector<StringCase>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i) {
        // Adds the row index, counted from 0, and the input to each failure message, since the
        // comparison lines are the same for every row.
        SCOPED_TRACE("case " + std::to_string(i) + " input '" + cases[i].input + "'");
        QVString* in = _QVStringFromChar(cases[i].input);
        const std::string before = text(in);
        QVString* out = cases[i].op(in);
        if (!cases[i].expected) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(text(out), cases[i].expected);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Searching

TEST_F(QVStringEditingTest, RangeOfCharsIsByteWise)
{
    // The start is a byte offset and a hit may begin exactly there: in "abcabc", "bc" from 2 skips
    // the hit at 1 and gives {4, 2}, from 4 it gives the same range, and from 5 nothing is left.
    // An empty needle matches at the start itself with length 0, hence {3, 0}. A null needle or a
    // negative start finds nothing.
    struct {
        const char* s;
        long start;
        _QVRange expected;
    } const cases[] = {
        {"bc", 0, {1, 2}},      {"bc", 2, {4, 2}},       {"bc", 4, {4, 2}},
        {"bc", 5, QVRangeZero}, {"", 3, {3, 0}},         {nullptr, 0, QVRangeZero},
        {"x", 0, QVRangeZero},  {"bc", -1, QVRangeZero}, {"abcabcd", 0, QVRangeZero},
    };
    QVString* s = S("abcabc");
    for (const auto& c : cases) {
        const _QVRange r = s->rangeOfChars(c.s, c.start);
        EXPECT_TRUE(QVEqualRanges(r, c.expected))
            << (c.s ? c.s : "null") << " from " << c.start << " gave {" << r.location << ", "
            << r.length << "}";
    }
    // In kMixed "a" is byte 0, "é" bytes 1 and 2, and the next character bytes 3 to 5. The range
    // is therefore {3, 3}; counted in characters it would be {2, 1}.
    EXPECT_TRUE(QVEqualRanges(S(kMixed)->rangeOfString(S("\xE4\xB8\xAD"), 0), _QVRange{3, 3}));
    EXPECT_TRUE(QVEqualRanges(s->rangeOfString(nullptr, 0), QVRangeZero));
    // An empty string without buffer still finds the empty text at 0.
    QVString* empty = new QVString();
    EXPECT_TRUE(QVEqualRanges(empty->rangeOfChars("", 0), _QVRange{0, 0}));
    EXPECT_TRUE(QVEqualRanges(empty->rangeOfChars("a", 0), QVRangeZero));
    empty->release();
}

TEST_F(QVStringEditingTest, FindFunctions)
{
    QVString* s = S("abcabc");
    // The start only skips text. The answer still counts from the beginning of the string, so it
    // is 5 and not 2.
    EXPECT_EQ(s->findString(S("c"), 3), 5);
    EXPECT_EQ(s->findString(S("c"), 0), 2);
    // Unlike rangeOfChars, which matches an empty needle at the start, findString answers -1 for
    // one.
    EXPECT_EQ(s->findString(S(""), 0), -1);
    // 6 is the length of the text, so no byte is left to search.
    EXPECT_EQ(s->findString(S("a"), 6), -1);
    EXPECT_EQ(s->findString(S("a"), -1), -1);
    EXPECT_EQ(s->findString(nullptr, 0), -1);
    EXPECT_EQ(s->findChar('b'), 1);
    EXPECT_EQ(s->Find('c'), 2);
    EXPECT_EQ(s->Find('z'), -1);
    // "b" occurs at 1 and 4. Find-style searches answer the first, ReverseFind the last.
    EXPECT_EQ(s->ReverseFind('b'), 4);
    EXPECT_EQ(s->ReverseFind('z'), -1);
    QVString* empty = new QVString();
    EXPECT_EQ(empty->findChar('a'), -1);
    EXPECT_EQ(empty->Find('a'), -1);
    EXPECT_EQ(empty->ReverseFind('a'), -1);
    empty->release();
}

TEST_F(QVStringEditingTest, PrefixSuffixAndContains)
{
    QVString* s = S("report.xlsx");
    EXPECT_TRUE(s->hasPrefix("rep"));
    EXPECT_TRUE(s->hasPrefix(S("report.xlsx")));
    // The needle is one byte longer than the text, so the comparison has to notice the end of the
    // text.
    EXPECT_FALSE(s->hasPrefix("report.xlsx1"));
    // An empty prefix is answered with false, and so is an empty suffix below, although many
    // string libraries say true.
    EXPECT_FALSE(s->hasPrefix(""));
    // The cast selects the const char* overload; a bare nullptr would fit the QVString* overload
    // equally well and not compile.
    EXPECT_FALSE(s->hasPrefix(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(s->hasSuffix(".xlsx"));
    EXPECT_TRUE(s->hasSuffix(S("x")));
    EXPECT_FALSE(s->hasSuffix(".xls"));
    EXPECT_FALSE(s->hasSuffix(""));
    EXPECT_FALSE(S("")->hasPrefix("a"));
    EXPECT_TRUE(s->containsChars("t.x"));
    // The text has two "x", but not next to each other.
    EXPECT_FALSE(s->containsChars("xx"));
    EXPECT_TRUE(s->containsString(S("port")));
    EXPECT_FALSE(S("ab")->containsString(S("abc")));
    EXPECT_FALSE(s->containsString(nullptr));
    // Four U+00B7: four characters in eight bytes.
    EXPECT_TRUE(
        S("\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7")->containsChars("\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7"));
}

TEST_F(QVStringEditingTest, RangeOfCharacterFromSetCountsCharacters)
{
    QVCharacterSet* white = QVCharacterSet::whitespaceCharacterSet(true, false);
    // Ranges here count characters, unlike rangeOfChars. In the row with "é", a space, a
    // three-byte character, a space and "b", the last space is character 3 but byte 6, and {3, 1}
    // is expected. A backward search with start 0 still covers the whole text, so "a b c" gives
    // {3, 1}. A start at the end, a negative start or a null set finds nothing.
    struct {
        const char* text;
        QVCharacterSet* set;
        QVStringCompareOptions options;
        long start;
        _QVRange expected;
    } const cases[] = {
        {"a b c", white, 0, 0, {1, 1}},
        {"a b c", white, QVBackwardsSearch, 0, {3, 1}},
        {"a b c", white, 0, 2, {3, 1}},
        {"a b c", white, 0, 5, QVRangeZero},
        {"a b c", white, 0, -1, QVRangeZero},
        {"abc", white, 0, 0, QVRangeZero},
        {"abc", white, QVBackwardsSearch, 0, QVRangeZero},
        {"  x", white->invertedSet(), 0, 0, {2, 1}},
        {"xa  ", white->invertedSet(), QVBackwardsSearch, 0, {1, 1}},
        {"\xC3\xA9 \xE4\xB8\xAD b", white, QVBackwardsSearch, 0, {3, 1}},
        {"a\xE4\xB8\xAD"
         "b\xE4\xB8\xAD",
         QVCharacterSet::characterSetWithChars("\xE4\xB8\xAD"),
         QVBackwardsSearch,
         0,
         {3, 1}},
        {"abX", QVCharacterSet::characterSetWithChars("x"), QVCaseInsensitiveSearch, 0, {2, 1}},
        {"abX", QVCharacterSet::characterSetWithChars("x"), 0, 0, QVRangeZero},
        // Any other value than 4 answers the first hit.
        {"xax",
         QVCharacterSet::characterSetWithChars("x"),
         QVBackwardsSearch | QVCaseInsensitiveSearch,
         0,
         {0, 1}},
        {"a b", nullptr, 0, 0, QVRangeZero},
    };
    for (const auto& c : cases) {
        const _QVRange r = S(c.text)->rangeOfCharacterFromSet(c.set, c.options, c.start);
        EXPECT_TRUE(QVEqualRanges(r, c.expected))
            << "'" << c.text << "' options " << c.options << " start " << c.start << " gave {"
            << r.location << ", " << r.length << "}";
    }
    // A character cut by the end of the text matches nothing.
    EXPECT_TRUE(QVEqualRanges(
        S("a\xE4\xB8")
            ->rangeOfCharacterFromSet(QVCharacterSet::characterSetWithChars("\xE4\xB8\xAD"), 0, 0),
        QVRangeZero));
}

// ---------------------------------------------------------------------------------------------
// Substrings

TEST_F(QVStringEditingTest, SubstringsByCharacters)
{
    // The characters of kMixed have the indexes 0 to 3, so {1, 2} takes the two multi-byte ones
    // whole, which are five bytes.
    checkCases({
        {kMixed,
         [](QVString* s) {
             return s->substringWithRange({1, 2});
         },
         "\xC3\xA9\xE4\xB8\xAD"},
        {kMixed,
         [](QVString* s) {
             // A length of -1 means everything up to the end.
             return s->substringWithRange({1, -1});
         },
         "\xC3\xA9\xE4\xB8\xAD"
         "b"},
        {kMixed,
         [](QVString* s) {
             // Only two characters follow index 2, so the length of 10 is cut to what is there.
             return s->substringWithRange({2, 10});
         },
         "\xE4\xB8\xAD"
         "b"},
        {kMixed,
         [](QVString* s) {
             // A location equal to the character count gives an empty string, not null.
             return s->substringWithRange({4, 1});
         },
         ""},
        {kMixed,
         [](QVString* s) {
             // The negative location counts as 0 while the length stays 1. Shortening the length
             // by the part before the start would lose the "a".
             return s->substringWithRange({-2, 1});
         },
         "a"},
        {kMixed,
         [](QVString* s) {
             return s->substringWithRange({1, 0});
         },
         ""},
        {kMixed, [](QVString* s) { return s->substringToIndex(2); }, "a\xC3\xA9"},
        {kMixed, [](QVString* s) { return s->substringToIndex(-1); }, kMixed},
        {kMixed, [](QVString* s) { return s->substringFromIndex(-3); }, kMixed},
        {kMixed, [](QVString* s) { return s->substringFromIndex(3); }, "b"},
        {kMixed, [](QVString* s) { return s->firstChars(); }, "a"},
        {"\xC3\xA9xy", [](QVString* s) { return s->firstChars(); }, "\xC3\xA9"},
        {kMixed, [](QVString* s) { return s->lastChars(); }, "b"},
        {"x\xE4\xB8\xAD", [](QVString* s) { return s->lastChars(); }, "\xE4\xB8\xAD"},
        {"x", [](QVString* s) { return s->lastChars(); }, "x"},
        {"", [](QVString* s) { return s->lastChars(); }, ""},
        {"", [](QVString* s) { return s->firstChars(); }, ""},
    });
}

// Offsets and lengths are bytes here, so the same {1, 2} that gave two characters above gives only
// "é". The short forms differ at the edges: subString answers "" for a negative start, while Mid
// treats it as 0; Left(10) on five bytes gives the whole text, while Right(10) gives "". Left(-1)
// means the whole text, but Right(-2) is empty.
TEST_F(QVStringEditingTest, SubstringsByBytes)
{
    // The Right row with -2147483647 - 1 passes the smallest int. Its negation does not fit in an
    // int, so code that flips the sign of the count would overflow there.
    checkCases({
        {kMixed,
         [](QVString* s) {
             return s->substringWithRangeChars({1, 2});
         },
         "\xC3\xA9"},
        {kMixed,
         [](QVString* s) {
             return s->substringWithRangeChars({0, -1});
         },
         kMixed},
        {kMixed,
         [](QVString* s) {
             return s->substringWithRangeChars({-3, 1});
         },
         "a"},
        {kMixed,
         [](QVString* s) {
             // "b" is byte 6, the last one, so the length of 100 is cut to 1.
             return s->substringWithRangeChars({6, 100});
         },
         "b"},
        {kMixed,
         [](QVString* s) {
             // 7 is the byte length of kMixed, so the range starts at the end and the result is
             // empty.
             return s->substringWithRangeChars({7, 1});
         },
         ""},
        {"hello", [](QVString* s) { return s->subString(1, 3); }, "ell"},
        {"hello", [](QVString* s) { return s->subString(1, -1); }, "ello"},
        {"hello", [](QVString* s) { return s->subString(3, 10); }, "lo"},
        {"hello", [](QVString* s) { return s->subString(-1, 2); }, ""},
        {"hello", [](QVString* s) { return s->subString(5, 1); }, ""},
        {"hello", [](QVString* s) { return s->subString(0, 0); }, ""},
        {"", [](QVString* s) { return s->subString(0, 1); }, ""},
        {"hello", [](QVString* s) { return s->Left(2); }, "he"},
        {"hello", [](QVString* s) { return s->Left(10); }, "hello"},
        {"hello", [](QVString* s) { return s->Left(-1); }, "hello"},
        {"hello", [](QVString* s) { return s->Left(0); }, ""},
        {"", [](QVString* s) { return s->Left(3); }, ""},
        {"hello", [](QVString* s) { return s->Right(2); }, "lo"},
        {"hello", [](QVString* s) { return s->Right(5); }, "hello"},
        {"hello", [](QVString* s) { return s->Right(10); }, ""},
        {"hello", [](QVString* s) { return s->Right(0); }, ""},
        {"hello", [](QVString* s) { return s->Right(-2); }, ""},
        {"hello", [](QVString* s) { return s->Right(-2147483647 - 1); }, ""},
        {"hello", [](QVString* s) { return s->Mid(3); }, "lo"},
        {"hello", [](QVString* s) { return s->Mid(-2); }, "hello"},
        {"hello", [](QVString* s) { return s->Mid(1, 2); }, "el"},
        {"hello", [](QVString* s) { return s->Mid(1, -2); }, ""},
        {"hello", [](QVString* s) { return s->Mid(3, 9); }, "lo"},
    });
}

// The result is a plain NUL-terminated C block outside the pool. Each non-null one has to be given
// back with std::free.
TEST_F(QVStringEditingTest, SubcharsWithRangeCharsIsACallerOwnedBlock)
{
    char* e = S(kMixed)->subcharsWithRangeChars({1, 2});
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "\xC3\xA9");
    std::free(e);
    // A negative location counts as 0 and a negative length runs to the end, so the whole text is
    // copied.
    char* all = S("abc")->subcharsWithRangeChars({-1, -1});
    ASSERT_NE(all, nullptr);
    EXPECT_STREQ(all, "abc");
    std::free(all);
    // With nothing to copy the answer is null, not an empty block, so callers must test it before
    // reading.
    EXPECT_EQ(S("abc")->subcharsWithRangeChars({3, 1}), nullptr);
    EXPECT_EQ(S("")->subcharsWithRangeChars({0, 1}), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Editing in place

TEST_F(QVStringEditingTest, InsertAndDeleteBytesInPlace)
{
    // The third argument of insertCharsAtIndex limits how many bytes are taken: 1 takes "X" from
    // "XY", and 10 takes just the two that exist. An index past the end appends, a negative one
    // changes nothing. Inserting "abc" into itself at 1 must give "a" + "abc" + "bc"; reading the
    // source after the tail has moved would give something else.
    checkCases({
        {"abc", [](QVString* s) { return s->insertCharsAtIndex("XY", 1, 1); }, "aXbc"},
        {"abc", [](QVString* s) { return s->insertCharsAtIndex("XY", 1, 10); }, "aXYbc"},
        {"abc", [](QVString* s) { return s->insertCharsAtIndex("XY", 99); }, "abcXY"},
        {"abc", [](QVString* s) { return s->insertCharsAtIndex("XY", -1); }, "abc"},
        {"abc", [](QVString* s) { return s->insertCharsAtIndex(nullptr, 0); }, "abc"},
        {"", [](QVString* s) { return s->insertCharsAtIndex("XY", 0); }, "XY"},
        {"abc", [](QVString* s) { return s->insertCharAtIndex('-', 0); }, "-abc"},
        {"abc", [](QVString* s) { return s->insertCharAtIndex('-', 3); }, "abc-"},
        {"abc",
         [](QVString* s) { return s->insertStringAtIndex(_QVStringFromChar("\xC3\xA9"), 2); },
         "ab\xC3\xA9"
         "c"},
        {"abc", [](QVString* s) { return s->insertStringAtIndex(s, 1); }, "aabcbc"},
        {"abc",
         [](QVString* s) {
             return s->deleteCharactersInRange({1, 1});
         },
         "ac"},
        {"abc",
         [](QVString* s) {
             // The length is cut at the end of the text, so everything from byte 1 on goes.
             return s->deleteCharactersInRange({1, 99});
         },
         "a"},
        {"abc",
         [](QVString* s) {
             return s->deleteCharactersInRange({1, 0});
         },
         "abc"},
        {"abc",
         [](QVString* s) {
             // The location is already the end, so nothing is deleted.
             return s->deleteCharactersInRange({3, 1});
         },
         "abc"},
        {"abc",
         [](QVString* s) {
             // A negative location makes the deletion do nothing, whereas the substring methods
             // count it as 0.
             return s->deleteCharactersInRange({-1, 2});
         },
         "abc"},
    });
    QVString* s = new QVString(-1L, "a");
    EXPECT_EQ(s->insertCharsAtIndex("\xE4\xB8\xAD", 1), s); // in place, the receiver answered
    // Four bytes but two characters. The length is asked between the two edits, so a character
    // count remembered from here and not dropped by the deletion would make the next check fail.
    EXPECT_EQ(s->length(), 2);
    // The range counts bytes, so {0, 1} removes exactly the "a" and leaves the three-byte
    // character whole.
    s->deleteCharactersInRange({0, 1});
    EXPECT_EQ(s->length(), 1);
    EXPECT_EQ(s->byteLength(), 3);
    s->release();
}

TEST_F(QVStringEditingTest, ReplacingCharactersInRangeCountsCharacters)
{
    // {1, 1} replaces "é", both of its bytes. A length past the end is cut, so {1, 10} with "Z"
    // gives "aZ", and a location of -1 counts as 0. A range that covers no character, {4, 1} or
    // {1, 0}, leaves the text alone and does not insert the replacement. A null replacement
    // deletes the range just as an empty one does.
    struct {
        _QVRange range;
        const char* with;
        const char* expected;
    } const cases[] = {
        {{1, 1},
         "XX",
         "aXX\xE4\xB8\xAD"
         "b"},
        {{1, 10}, "Z", "aZ"},
        {{-1, 1},
         "Z",
         "Z\xC3\xA9\xE4\xB8\xAD"
         "b"},
        {{4, 1}, "Z", kMixed},
        {{1, 0}, "Z", kMixed},
        {{1, 1},
         nullptr,
         "a\xE4\xB8\xAD"
         "b"},
        {{1, 2}, "", "ab"},
    };
    for (const auto& c : cases) {
        QVString* original = S(kMixed);
        QVString* with = c.with ? S(c.with) : nullptr;
        // The copying form runs first, so that the next check can show the receiver untouched
        // before the in-place form changes it.
        QVString* copy = original->stringByReplacingCharactersInRange(c.range, with);
        EXPECT_EQ(text(copy), c.expected) << c.range.location << "," << c.range.length;
        EXPECT_EQ(text(original), kMixed);
        original->replacingCharactersInRange(c.range, with);
        EXPECT_EQ(text(original), c.expected);
    }
    QVString* self = S("abc");
    // The replacement is the receiver itself: "a" + "abc" + "c" gives "aabcc", so its text has to
    // be read as it was before the edit.
    self->replacingCharactersInRange({1, 1}, self);
    EXPECT_EQ(text(self), "aabcc");
}

TEST_F(QVStringEditingTest, ReplacingOccurrences)
{
    // Matches are taken from the left and do not overlap: in "aaa" the first two letters become
    // "b" and the last "a" stays, giving "ba". Replaced text is not searched again, otherwise "a"
    // for "a" would never end. A null replacement acts as an empty one, and an empty or null
    // target changes nothing.
    struct {
        const char* input;
        const char* target;
        const char* with;
        const char* expected;
    } const cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"x.y.z", ".", "::", "x::y::z"},
        {"abab", "ab", nullptr, ""},
        {"abab", "ab", "", ""},
        {"aaa", "a", "a", "aaa"},
        {"abc", "", "x", "abc"},
        {"abc", nullptr, "x", "abc"},
        {"abc", "z", "x", "abc"},
        {"\xE4\xB8\xAD\xE4\xB8\xAD", "\xE4\xB8\xAD", "-", "--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        QVString* chars = S(c.input);
        EXPECT_EQ(text(chars->stringByReplacingOccurrencesOfChars(c.target, c.with)), c.expected);
        EXPECT_EQ(text(chars), c.input);
        chars->replacingOccurrencesOfChars(c.target, c.with);
        EXPECT_EQ(text(chars), c.expected);

        // A fresh string is needed, because the in-place call above has already changed the first
        // one.
        QVString* strings = S(c.input);
        QVString* target = c.target ? S(c.target) : nullptr;
        QVString* with = c.with ? S(c.with) : nullptr;
        EXPECT_EQ(text(strings->stringByReplacingOccurrencesOfString(target, with)), c.expected);
        strings->replacingOccurrencesOfString(target, with);
        EXPECT_EQ(text(strings), c.expected);
    }
}

TEST_F(QVStringEditingTest, ReplaceWithACount)
{
    // A maxCount of -1 replaces every match and 2 replaces two, but 0 and -5 still replace one.
    // Removing "b-c" from "a-b-c-d" leaves "a-" and "-d", hence "a--d".
    struct {
        const char* target;
        const char* with;
        long maxCount;
        const char* expected;
    } const cases[] = {
        {"-", "+", -1, "a+b+c+d"}, {"-", "+", 0, "a+b-c-d"}, {"-", "+", 2, "a+b+c-d"},
        {"-", "+", -5, "a+b-c-d"}, {"", "+", -1, "a-b-c-d"}, {"-", nullptr, -1, "abcd"},
        {"x", "+", -1, "a-b-c-d"}, {"b-c", "", 1, "a--d"},
    };
    QVString* s = S("a-b-c-d");
    for (const auto& c : cases) {
        QVString* r =
            s->replace(c.target ? S(c.target) : nullptr, c.with ? S(c.with) : nullptr, c.maxCount);
        // The message leaves out the replacement, which is null in one row; streaming a null char
        // pointer is undefined.
        EXPECT_EQ(text(r), c.expected) << c.target << " " << c.maxCount;
        // Even when nothing matches, the answer is another object. All rows rely on this, since
        // they share the receiver.
        EXPECT_NE(r, s);
    }
    EXPECT_EQ(text(s), "a-b-c-d");
    EXPECT_EQ(text(s->replace("-", "+", 1)), "a+b+c+d"); // the count is not used here
    EXPECT_EQ(text(s->replace(static_cast<const char*>(nullptr), "+", 1)), "a-b-c-d");
}

// ---------------------------------------------------------------------------------------------
// Splitting

TEST_F(QVStringEditingTest, ComponentsSeparatedByAString)
{
    using V = std::vector<std::string>;
    // Empty pieces are kept, both between neighbouring separators and after a trailing one, so
    // three commas give four pieces.
    EXPECT_EQ(pieces(S("a,,b,")->componentsSeparatedByString(S(","))), (V{"a", "", "b", ""}));
    EXPECT_EQ(pieces(S(",a")->componentsSeparatedByChars(",")), (V{"", "a"}));
    EXPECT_EQ(pieces(S("abc")->componentsSeparatedByString(S(","))), (V{"abc"}));
    // The separator is matched as a whole, so the single colon stays inside "b:c".
    EXPECT_EQ(pieces(S("a::b:c")->componentsSeparatedByChars("::")), (V{"a", "b:c"}));
    // An empty text still gives one empty piece, whereas splitting by a character set gives none.
    EXPECT_EQ(pieces(S("")->componentsSeparatedByChars(",")), (V{""}));
    EXPECT_EQ(
        pieces(
            S("\xE7\x94\xB2\xE3\x80\x81\xE4\xB9\x99")->componentsSeparatedByChars("\xE3\x80\x81")),
        (V{"\xE7\x94\xB2", "\xE4\xB9\x99"}));

    QVString* self = S("a,b");
    // Only the difference matters, so the count is read before the arrays take their references.
    const int32_t before = self->retainCount();
    // Without a usable separator the array holds the receiver itself and not a copy, so a later
    // in-place edit would show through the array.
    QVArray* one = self->componentsSeparatedByString(S(""));
    ASSERT_EQ(one->count(), 1);
    EXPECT_EQ(one->objectAtIndex(0), self);
    EXPECT_EQ(self->retainCount(), before + 1); // the array holds the receiver
    QVArray* none = self->componentsSeparatedByChars(nullptr);
    EXPECT_EQ(none->objectAtIndex(0), self);
    // The arrays are autoreleased like every other result: the pool of this test ends them.
}

TEST_F(QVStringEditingTest, ComponentsSeparatedByCharactersInSet)
{
    using V = std::vector<std::string>;
    // Unlike splitting by a string, runs of set members and those at either end leave no empty
    // pieces: " a, b " gives just "a" and "b".
    EXPECT_EQ(pieces(S(" a, b ")->componentsSeparatedByCharactersInSet(
                  QVCharacterSet::characterSetWithChars(" ,"))),
              (V{"a", "b"}));
    // The set member takes three bytes and is matched whole; splitting on single bytes could cut
    // other characters that share them.
    EXPECT_EQ(pieces(S("x\xE3\x80\x81\xE3\x80\x81y")
                         ->componentsSeparatedByCharactersInSet(
                             QVCharacterSet::characterSetWithChars("\xE3\x80\x81"))),
              (V{"x", "y"}));
    // A null set yields no pieces at all, not the whole text as one piece.
    EXPECT_EQ(pieces(S("abc")->componentsSeparatedByCharactersInSet(nullptr)), V{});
    EXPECT_EQ(pieces(S("")->componentsSeparatedByCharactersInSet(
                  QVCharacterSet::characterSetWithChars(","))),
              V{});
    EXPECT_EQ(pieces(S(",,,")->componentsSeparatedByCharactersInSet(
                  QVCharacterSet::characterSetWithChars(","))),
              V{});
    // The inverted flag is not applied by splitting.
    EXPECT_EQ(pieces(S("a b")->componentsSeparatedByCharactersInSet(
                  QVCharacterSet::characterSetWithChars(" ")->invertedSet())),
              (V{"a", "b"}));
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST_F(QVStringEditingTest, PathOperations)
{
    // These are created before the table because the lambdas capture the pointers by value. They
    // stay alive in the pool until the test ends.
    QVString* zip = _QVStringFromChar("zip");
    QVString* b = _QVStringFromChar("b");
    // Both slash and backslash separate components, and results that delete or append a part come
    // back with forward slashes: "a\b\c" becomes "a/b". A trailing separator means an empty last
    // component, so deleting it from "a/b/" only drops the slash. pathExtension takes everything
    // after the last dot, even across a separator, and keeps a backslash found there. Appending
    // "zip" to "file." adds no second dot, and to "" no dot at all.
    checkCases({
        {"dir\\sub\\file.txt", [](QVString* s) { return s->lastPathComponent(); }, "file.txt"},
        {"dir/", [](QVString* s) { return s->lastPathComponent(); }, ""},
        {"file", [](QVString* s) { return s->lastPathComponent(); }, "file"},
        {"", [](QVString* s) { return s->lastPathComponent(); }, ""},
        {"file", [](QVString* s) { return s->stringByDeletingLastPathComponent(); }, "file"},
        {"/file", [](QVString* s) { return s->stringByDeletingLastPathComponent(); }, ""},
        {"a\\b\\c", [](QVString* s) { return s->stringByDeletingLastPathComponent(); }, "a/b"},
        {"a/b/", [](QVString* s) { return s->stringByDeletingLastPathComponent(); }, "a/b"},
        {"a", [b](QVString* s) { return s->stringByAppendingPathComponent(b); }, "a/b"},
        {"a/", [b](QVString* s) { return s->stringByAppendingPathComponent(b); }, "a/b"},
        {"a\\", [b](QVString* s) { return s->stringByAppendingPathComponent(b); }, "a/b"},
        {"", [b](QVString* s) { return s->stringByAppendingPathComponent(b); }, "b"},
        {"a", [](QVString* s) { return s->stringByAppendingPathComponent(nullptr); }, "a/"},
        {"name", [](QVString* s) { return s->pathExtension(); }, ""},
        {"a.b/c", [](QVString* s) { return s->pathExtension(); }, "b/c"},
        {"a.b\\c", [](QVString* s) { return s->pathExtension(); }, "b\\c"},
        {"x.tar.gz", [](QVString* s) { return s->pathExtension(); }, "gz"},
        {"x.tar.gz", [](QVString* s) { return s->stringByDeletingPathExtension(); }, "x.tar"},
        {"name", [](QVString* s) { return s->stringByDeletingPathExtension(); }, "name"},
        {"d\\f.txt", [](QVString* s) { return s->stringByDeletingPathExtension(); }, "d/f"},
        {"file.txt", [zip](QVString* s) { return s->stringByAppendingPathExtension(zip); },
         "file.txt.zip"},
        {"file.", [zip](QVString* s) { return s->stringByAppendingPathExtension(zip); },
         "file.zip"},
        {"", [zip](QVString* s) { return s->stringByAppendingPathExtension(zip); }, "zip"},
        {"file", [](QVString* s) { return s->stringByAppendingPathExtension(nullptr); }, "file"},
    });
    QVString* empty = new QVString();
    // text() would print "<null>" for a null result, so this requires a real, empty string.
    EXPECT_EQ(text(empty->pathExtension()), "");
    EXPECT_EQ(text(empty->lastPathComponent()), "");
    empty->release();
}

// ---------------------------------------------------------------------------------------------
// Trimming

TEST_F(QVStringEditingTest, TrimmingInPlace)
{
    // Trim removes spaces, carriage returns and line feeds but no tabs, vertical tabs or form
    // feeds; trimWhitespace takes those as well. In "\v\f x\f" the outer characters therefore stop
    // Trim at both ends, and even the inner space stays.
    checkCases({
        {"\tx\t", [](QVString* s) { return s->Trim(); }, "\tx\t"},
        {"\tx\t", [](QVString* s) { return s->trimWhitespace(); }, "x"},
        {" \r\nx \n", [](QVString* s) { return s->Trim(); }, "x"},
        {" x ", [](QVString* s) { return s->lTrim(); }, "x "},
        {" x ", [](QVString* s) { return s->rTrim(); }, " x"},
        {"   ", [](QVString* s) { return s->Trim(); }, ""},
        {"\v\f x\f", [](QVString* s) { return s->trimWhitespace(); }, "x"},
        {"\v\f x\f", [](QVString* s) { return s->Trim(); }, "\v\f x\f"},
        {"", [](QVString* s) { return s->Trim(); }, ""},
    });
    QVString* s = new QVString(-1L, "  \xE4\xB8\xAD  ");
    // Two spaces, one character and two spaces: five characters in seven bytes. Asking before the
    // trim makes a stale count visible in the later check for 1.
    EXPECT_EQ(s->length(), 5);
    EXPECT_EQ(s->Trim(), s);
    EXPECT_EQ(s->byteLength(), 3);
    EXPECT_EQ(s->length(), 1);
    s->release();
}

TEST_F(QVStringEditingTest, TrimmingCharactersInASet)
{
    QVCharacterSet* white = QVCharacterSet::whitespaceCharacterSet(true, true);
    QVCharacterSet* han = QVCharacterSet::characterSetWithChars("\xE4\xB8\xAD");
    // The two flags choose the ends to trim. A text made only of set members becomes empty with
    // either flag alone, so a walk from one end must stop at the other end. With both flags false,
    // or with a null set, the text stays as it is.
    struct {
        const char* input;
        QVCharacterSet* set;
        bool leading;
        bool trailing;
        const char* expected;
    } const cases[] = {
        {"   ", white, false, true, ""},
        {"   ", white, true, false, ""},
        {"   ", white, true, true, ""},
        {"ab ", white, true, false, "ab "},
        {"  a b  ", white, true, true, "a b"},
        {"  a b  ", white, false, false, "  a b  "},
        {"  a b  ", nullptr, true, true, "  a b  "},
        {"\xE4\xB8\xAD"
         "a\xE4\xB8\xAD\xE4\xB8\xAD",
         han, true, true, "a"},
        {"\xE3\x80\x80x\xE3\x80\x80", white, true, true, "x"},
        {"", white, true, true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(S(c.input)->stringByTrimmingCharactersInSet(c.set, c.leading, c.trailing)),
                  c.expected)
            << "'" << c.input << "' " << c.leading << c.trailing;
    }
}

// ---------------------------------------------------------------------------------------------
// Case, percent encoding, padding

TEST_F(QVStringEditingTest, CaseChangesAsciiOnly)
{
    // Letters outside ASCII keep their bytes, so "ß" and "À" pass through unchanged. The input
    // that ends in the middle of a three-byte character must come back with its two bytes intact.
    // capitalizedString also lowers the rest of each word: "wORLD" becomes "World".
    checkCases({
        {"stra\xC3\x9F"
         "e",
         [](QVString* s) { return s->uppercaseString(); },
         "STRA\xC3\x9F"
         "E"},
        {"\xC3\x80"
         "BC",
         [](QVString* s) { return s->lowercaseString(); },
         "\xC3\x80"
         "bc"},
        {"a\xE4\xB8", [](QVString* s) { return s->uppercaseString(); }, "A\xE4\xB8"},
        {"", [](QVString* s) { return s->uppercaseString(); }, ""},
        {"hello wORLD", [](QVString* s) { return s->capitalizedString(); }, "Hello World"},
        {"a b%20", [](QVString* s) { return s->stringByRemovingPercentEncoding(); }, "a b%20"},
        {"a b",
         [](QVString* s) { return s->stringByAddingPercentEncodingWithAllowedCharacters(nullptr); },
         "a b"},
    });
    QVString* none = new QVString();
    // With no text at all the answer is null and not an empty string.
    EXPECT_EQ(none->capitalizedString(), nullptr);
    none->release();

    // An array rather than a pointer to a literal, because the functions change the characters in
    // place.
    char buffer[] = "ab\xC3\xA9z";
    QVStringChar2Upper(buffer);
    EXPECT_STREQ(buffer, "AB\xC3\xA9Z");
    QVStringChar2Lower(buffer);
    EXPECT_STREQ(buffer, "ab\xC3\xA9z");
    // A sequence cut by the NUL stops the walk there.
    char cut[] = {'a', '\xE4', '\0', 'q', 'r', '\0'};
    QVStringChar2Upper(cut);
    EXPECT_EQ(cut[0], 'A');
    // "q" lies behind the NUL, so it must keep its case.
    EXPECT_EQ(cut[3], 'q');
    // Null is accepted; returning from the call is the whole check.
    QVStringChar2Upper(nullptr);
    QVStringChar2Lower(nullptr);
}

TEST_F(QVStringEditingTest, PaddingToALength)
{
    // Filling starts at padIndex within the pad, wrapped around its length: "ab" to 5 with "xy"
    // from 1 adds y, x, y, and index 5 in "xyz" wraps to 2, giving "zxyz". A length shorter than
    // the text cuts it, so "abc" to 1 is "a". An empty pad leaves the text as it is, but a null
    // pad gives "", as does a length of 0 or below.
    struct {
        const char* input;
        int length;
        const char* pad;
        int padIndex;
        const char* expected;
    } const cases[] = {
        {"ab", 5, "xy", 1, "abyxy"}, {"abc", 1, "x", 0, "a"},     {"abc", 3, "x", 0, "abc"},
        {"abc", 6, "", 0, "abc"},    {"abc", -1, "x", 0, ""},     {"abc", 5, nullptr, 0, ""},
        {"", 4, "xyz", 5, "zxyz"},   {"ab", 4, "xy", -1, "abyx"}, {"abc", 0, "x", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(S(c.input)->stringByPaddingToLength(c.length, c.pad, c.padIndex)),
                  c.expected)
            << c.input << " " << c.length;
    }
}
