/*
 * Checks how QVString stores, builds, compares and converts text: block sizes, appending and
 * assigning, printf-style formatting from narrow and wide formats, comparisons, numeric values and
 * access to single characters. Methods that build a new string hand it out autoreleased, so both
 * fixtures keep a pool open, while copy() gives the caller a reference to release, and
 * charsAtIndex and wideString give memory to free. Several tests hand a string its own text, which
 * has to survive the change of the buffer it lies in. A string that never had content has no
 * buffer at all, and many checks depend on telling that from an empty one.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"

namespace {

// Gives "<null>" for a null pointer and for a string without a buffer, but an empty std::string
// for one whose buffer holds no text.
std::string text(QVString* s)
{
    const char* chars = QVString::CharsOf(s);
    return chars ? std::string(chars, static_cast<size_t>(s->byteLength())) : std::string("<null>");
}

class QVStringTest : public ::testing::Test {
protected:
    QVAutoReleasePoolScope pool;
};

TEST_F(QVStringTest, BlockSizeFollowsGrowthRule)
{
    // A block holds the text and its closing zero: 7 bytes fit in 8, but 8 need 16, and 1024 need
    // 2048. A length of 0 still gets 8 bytes, and a negative length gets none.
    struct Case {
        int64_t length;
        int64_t block;
    } cases[] = {{0, 8},
                 {2, 8},
                 {7, 8},
                 {8, 16},
                 {9, 16},
                 {100, 128},
                 {1023, 1024},
                 {1024, 2048},
                 {1048575, 1048576},
                 {1048576, 2097152},
                 {1048577, 2097152},
                 {3145728, 4194304},
                 {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(QVString::BlockSizeForLength(c.length), c.block) << c.length;
    }
}

TEST_F(QVStringTest, EmptyStringHasNoBufferUntilContent)
{
    QVString s;
    EXPECT_EQ(static_cast<const char*>(s), nullptr);
    // Three ways of appending nothing: empty text, null, and a count of 0. None of them may create
    // a buffer.
    s.appendChars("");
    s.appendChars(nullptr);
    s.appendChars("abc", 0);
    EXPECT_EQ(static_cast<const char*>(s), nullptr);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.UTF8String(), nullptr);
    // Clearing creates the buffer even when there was nothing to clear, so afterwards the
    // characters are an empty text and not null.
    s.clearString();
    ASSERT_NE(static_cast<const char*>(s), nullptr);
    EXPECT_EQ(s.byteLength(), 0);
    EXPECT_EQ(QVString::CharsOf(nullptr), nullptr);
}

TEST_F(QVStringTest, AppendCharsCountRule)
{
    // A negative count takes the whole text, a count past the end stops at the closing zero, and 0
    // takes nothing.
    struct Case {
        long n;
        const char* expected;
    } cases[] = {{2, "ab"}, {10, "abc"}, {0, ""}, {-1, "abc"}, {3, "abc"}};
    for (const Case& c : cases) {
        QVString s;
        s.appendChars("abc", c.n);
        EXPECT_EQ(s.byteLength(), static_cast<int64_t>(std::strlen(c.expected))) << c.n;
        // The row with count 0 leaves the string without a buffer, and EXPECT_STREQ does not take
        // null as equal to "".
        if (*c.expected) {
            EXPECT_STREQ(s, c.expected);
        }
    }
}

TEST_F(QVStringTest, CharacterAndByteCounts)
{
    // Bytes that form no full character still count: each stray continuation byte is one, and a
    // sequence cut off at the end is one, so "a" and two bytes of a cut sequence make 2. The
    // literal with "b" is split because "b" would otherwise be read as another hex digit.
    struct Case {
        std::string bytes;
        int64_t byteLength;
        int64_t characters;
    } cases[] = {
        {"\xC3\xA9", 2, 1},
        {"\x80\x80", 2, 2},
        {"a\xE4\xB8", 3, 2},
        {"a\xE2\x82\xAC"
         "b",
         5, 3},
        {"\xF0\x9F\x98\x80", 4, 1},
        {"plain", 5, 5},
    };
    for (const Case& c : cases) {
        QVString s(static_cast<long>(c.bytes.size()), c.bytes.c_str());
        EXPECT_EQ(s.byteLength(), c.byteLength);
        EXPECT_EQ(s.length(), c.characters);
    }
    // The cached count follows a change.
    QVString s(-1L, "\xC3\xA9");
    // This first call fills the cache; without it the check after the append could not notice a
    // stale count.
    EXPECT_EQ(s.length(), 1);
    s.appendChars("\xE2\x82\xAC");
    EXPECT_EQ(s.length(), 2);
}

TEST_F(QVStringTest, AppendingSelfAndOwnText)
{
    QVString a(-1L, "ab\xC3\xA9");
    // The source grows while it is read, so the append has to work with the length from before: 4
    // bytes become 8, and 3 characters become 6.
    a.appendString(&a);
    EXPECT_EQ(text(&a), "ab\xC3\xA9"
                        "ab\xC3\xA9");
    EXPECT_EQ(a.length(), 6);

    // Long enough that the text moves to a new block on the way.
    QVString b(-1L, "0123456789abcdef");
    // The pointer passed in leads into the block that the append gives up, so the text must be
    // taken over before that block goes away.
    b.appendChars(b);
    EXPECT_EQ(text(&b), "0123456789abcdef0123456789abcdef");
    // Starts inside the string's own text: 6 bytes from offset 10 are "abcdef".
    b.appendChars(static_cast<const char*>(b) + 10, 6);
    EXPECT_EQ(text(&b), "0123456789abcdef0123456789abcdefabcdef");

    QVString c(-1L, "xy");
    c += c;
    EXPECT_EQ(text(&c), "xyxy");
    // Both arguments point into the buffer that is being extended. The result must be formatted
    // from "xyxy" before the string changes, which gives "xyxy" followed by "xyxy|xyxy".
    c.appendFormat("%s|%s", static_cast<const char*>(c), static_cast<const char*>(c));
    EXPECT_EQ(text(&c), "xyxyxyxy|xyxy");
}

TEST_F(QVStringTest, AssigningSelfAndOwnText)
{
    QVString s(-1L, "hello world");
    s = s;
    EXPECT_EQ(text(&s), "hello world");
    // Source and destination overlap. Emptying the string first would destroy the "world" that is
    // to be kept.
    s = static_cast<const char*>(s) + 6;
    EXPECT_EQ(text(&s), "world");
    EXPECT_EQ(s.length(), 5);
    QVString* alias = &s;
    s = *alias;
    EXPECT_EQ(text(&s), "world");
}

TEST_F(QVStringTest, AssignmentReplacesOrAppends)
{
    QVString empty;
    empty = "abc";
    EXPECT_EQ(text(&empty), "abc");
    QVString full(-1L, "old text");
    full = "new";
    EXPECT_EQ(text(&full), "new");
    EXPECT_EQ(full.length(), 3);
    // Assigning empty text empties the string but leaves it a buffer, unlike appending empty text
    // to a new string.
    full = "";
    EXPECT_EQ(full.byteLength(), 0);
    ASSERT_NE(static_cast<const char*>(full), nullptr);
    // With a count of -1 the text ends at the first zero byte, so only "x" is stored.
    QVString other(-1L, "x\0y");
    full = other;
    EXPECT_EQ(text(&full), "x");
}

TEST_F(QVStringTest, ConstructorsCopyTheirSources)
{
    QVString source(-1L, "abcdef");
    QVString copy(&source);
    // Changes the source after the copy was made, to show that the two share no buffer.
    source.appendChar('g');
    EXPECT_EQ(text(&copy), "abcdef");
    // Start and count are in bytes of "abcdefg": 2 and 3 give "cde". In the next case 5 and 100
    // run past the end and are cut to "fg".
    QVString part(&source, 2, 3);
    EXPECT_EQ(text(&part), "cde");
    QVString clamped(&source, 5, 100);
    EXPECT_EQ(text(&clamped), "fg");
    QVString joined(&part, &copy);
    EXPECT_EQ(text(&joined), "cdeabcdef");
    // The cast picks the QVString constructor; a bare nullptr would fit the constructors for
    // narrow and wide text too.
    QVString fromNull(static_cast<QVString*>(nullptr));
    EXPECT_EQ(fromNull.byteLength(), 0);
    QVString sum = part + copy;
    EXPECT_EQ(text(&sum), "cdeabcdef");

    // The single reference belongs to the caller, which is why this test releases it below, unlike
    // the autoreleased results elsewhere.
    QVString* owned = source.copy();
    EXPECT_EQ(owned->retainCount(), 1);
    EXPECT_TRUE(owned->isEqualToString(&source));
    EXPECT_NE(static_cast<const char*>(*owned), static_cast<const char*>(source));
    owned->release();
}

// The name becomes the test's name and its printed form.
struct FormatCase {
    const char* name;
    // A plain function pointer, so the string is built inside the test body, when the fixture's
    // pool exists, and not while the table is being set up.
    std::string (*make)();
    std::string expected;
};

// googletest finds this overload by the argument's type; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVStringFormatting : public ::testing::TestWithParam<FormatCase> {
protected:
    QVAutoReleasePoolScope pool;
};

TEST_P(QVStringFormatting, Formats)
{
    EXPECT_EQ(GetParam().make(), GetParam().expected);
}

// Among these cases, text passed as an argument is not scanned for formats, so "100%d" stays as it
// is, and a format that yields nothing gives a string without a buffer. A wide result of 65000
// characters is kept whole, while one of 70000 gives an empty string and not a cut one.
INSTANTIATE_TEST_SUITE_P(
    Cases, QVStringFormatting,
    ::testing::Values(
        FormatCase{"Integers", [] { return text(_QVString("%d-%05d-%x", -12, 42, 255)); },
                   "-12-00042-ff"},
        FormatCase{"Fixed", [] { return text(_QVString("%0.2f", 1.5)); }, "1.50"},
        FormatCase{"IntFactory", [] { return text(_QVString(-7)); }, "-7"},
        FormatCase{"DoubleFactory", [] { return text(_QVString(2.25)); }, "2.250000"},
        FormatCase{"DocumentTextAsArgument", [] { return text(_QVString("%s", "100%d")); },
                   "100%d"},
        FormatCase{"InitWithFormat", [] { return text(QVString::InitWithFormat("<%s>", "x")); },
                   "<x>"},
        FormatCase{"ConstructorFormat",
                   [] {
                       QVString s("%s=%d", "n", 3);
                       return text(&s);
                   },
                   "n=3"},
        FormatCase{"AppendFormat",
                   [] {
                       // Format adds to the text just as appendFormat does: "a", then "bc", then
                       // "9".
                       QVString s(-1L, "a");
                       s.appendFormat("%c%c", 'b', 'c');
                       s.Format("%u", 9u);
                       return text(&s);
                   },
                   "abc9"},
        FormatCase{"EmptyResultHasNoBuffer", [] { return text(_QVString("%s", "")); }, "<null>"},
        FormatCase{"StringByAppendingFormat",
                   [] {
                       // The receiver must stay "w=". The value 0.25 lies exactly between 0.2 and
                       // 0.3 and is exact in binary, so it is rounded to the even digit, 0.2.
                       QVString s(-1L, "w=");
                       QVString* r = s.stringByAppendingFormat("%.1f", 0.25);
                       return text(&s) + "|" + text(r);
                   },
                   "w=|w=0.2"},
        FormatCase{"WideFormat",
                   [] {
                       // In a wide format %ls takes wide text and %s takes UTF-8; both end up as
                       // UTF-8 in the result.
                       return text(
                           _QVString(L"%ls %d %s %.1f", L"\u00E9t\u00E9", 5, "\xE2\x82\xAC", 2.5));
                   },
                   "\xC3\xA9t\xC3\xA9 5 \xE2\x82\xAC 2.5"},
        FormatCase{"WideConstructor",
                   [] {
                       QVString s(L"%d\U0001F600", 1);
                       return text(&s);
                   },
                   "1\xF0\x9F\x98\x80"},
        FormatCase{"WideTooLongGivesEmpty", [] { return text(_QVString(L"%70000d", 1)); },
                   "<null>"},
        FormatCase{"WideJustFits",
                   [] { return std::to_string(_QVString(L"%65000d", 1)->byteLength()); }, "65000"},
        FormatCase{"FromWChar", [] { return text(_QVStringFromWChar(L"\u4E2D\u6587")); },
                   "\xE4\xB8\xAD\xE6\x96\x87"},
        FormatCase{"FromWCharNull", [] { return text(_QVStringFromWChar(nullptr)); }, "<null>"},
        FormatCase{"CountedWide",
                   [] {
                       // The count is in wide characters and not in bytes: 2 of the 3 are taken,
                       // which makes 4 bytes of UTF-8.
                       QVString s(2L, L"\u00E9\u00E8\u00EA");
                       return text(&s);
                   },
                   "\xC3\xA9\xC3\xA8"},
        FormatCase{"FromChar", [] { return text(_QVStringFromChar("a%sb")); }, "a%sb"},
        FormatCase{"CountedFactory", [] { return text(_QVString(3L, "abcdef")); }, "abc"}),
    [](const auto& info) { return info.param.name; });

TEST_F(QVStringTest, LongFormatIsAppendedWhole)
{
    // Long enough to show a result cut to a fixed buffer: with the two brackets it must come to
    // 5002 bytes.
    const std::string big(5000, 'z');
    QVString s(-1L, "<");
    s.appendFormat("%s>", big.c_str());
    EXPECT_EQ(s.byteLength(), 5002);
    EXPECT_EQ(text(&s), "<" + big + ">");
}

TEST_F(QVStringTest, ResultsArriveAutoreleased)
{
    QVString* made;
    QVString base(-1L, "a");
    {
        QVAutoReleasePoolScope inner;
        // The new string goes to the innermost pool, and the count of 1 below is that pool's
        // reference.
        made = base.stringByAppendingChars("b");
        EXPECT_EQ(made->retainCount(), 1);
        // Raises the count to 2. Without it the end of the block would destroy the string, and the
        // checks after it would read freed memory.
        made->retain();
    }
    // The inner pool dropped its reference; ours keeps the string.
    EXPECT_EQ(made->retainCount(), 1);
    EXPECT_EQ(text(made), "ab");
    made->release();
}

TEST_F(QVStringTest, StringByAppendingLeavesReceiver)
{
    QVString s(-1L, "ab");
    // The receiver is its own argument; the result is built in a new string, so nothing is doubled
    // in place.
    EXPECT_EQ(text(s.stringByAppendingString(&s)), "abab");
    EXPECT_EQ(text(s.stringByAppendingChars("xyz", 2)), "abxy");
    // Null adds nothing, but the call still returns a string holding the receiver's text.
    EXPECT_EQ(text(s.stringByAppendingChars(nullptr)), "ab");
    EXPECT_EQ(text(s.stringByAppendingChar('!')), "ab!");
    EXPECT_EQ(text(&s), "ab");
}

// The engine never changes the process locale, and its formatting ignores the one the host
// program set.
TEST_F(QVStringTest, FormattingIgnoresProcessLocale)
{
    // A null locale only asks for the current one. The answer is copied because the next setlocale
    // call may overwrite the text it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // When the locale is not installed, setlocale has changed nothing, so leaving the test here
    // needs no restore.
    ASSERT_NE(german, nullptr) << "the de_DE.UTF-8 locale must be installed";
    char probe[16];
    // Formats through the C library first. If the locale had no effect there, the checks below
    // would pass without proving anything.
    std::snprintf(probe, sizeof probe, "%0.2f", 1.5);
    EXPECT_STREQ(probe, "1,50"); // the locale really uses a decimal comma

    EXPECT_EQ(text(_QVString("%0.2f", 1.5)), "1.50");
    EXPECT_EQ(text(_QVString(L"%0.2f", 1.5)), "1.50");
    QVString number(-1L, "2.75");
    // A conversion that followed the locale would stop at the dot, which is not its decimal sign,
    // and give 2.
    EXPECT_DOUBLE_EQ(number.doubleValue(), 2.75);
    EXPECT_FLOAT_EQ(number.floatValue(), 2.75f);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), german);

    // The locale belongs to the whole process, so tests that run later would inherit the German
    // one.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

TEST_F(QVStringTest, CompareChars)
{
    struct Case {
        const char* text;
        const char* other;
        int sign;
        int exact;
        // False where only the sign of the result is pinned and not its size.
        bool checkExact;
    } cases[] = {
        {"ab", "a", 1, 1, true},  {"a", "ab", -1, -1, true},       {"", "", 0, 0, true},
        {"ab", "ab", 0, 0, true}, {"", "x", -1, -1, true},         {"abc", "abd", -1, -1, true},
        {"b", "a", 1, 1, true},   {"\xC3\xA9", "e", -1, 0, false},
    };
    for (const Case& c : cases) {
        QVString s(-1L, c.text);
        const int result = s.compareChars(c.other);
        // Folds the result into -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.text << " vs " << c.other;
        if (c.checkExact) {
            EXPECT_EQ(result, c.exact) << c.text << " vs " << c.other;
        }
    }
    // A string without a buffer compares like an empty one: equal to "" and less than "a".
    QVString noBuffer;
    EXPECT_EQ(noBuffer.compareChars(""), 0);
    EXPECT_EQ(noBuffer.compareChars("a"), -1);
    QVString xlsx1(-1L, "xlsx1");
    EXPECT_FALSE(xlsx1.isEqualToChars("xlsx"));
    EXPECT_TRUE(xlsx1 == "xlsx1");
    // Four bytes are equal. The fifth sets '1' against the closing zero of "xlsx", so the first
    // text is the greater.
    EXPECT_EQ(xlsx1.compareCharsN("xlsx", 4), 0);
    EXPECT_GT(xlsx1.compareCharsN("xlsx", 5), 0);
}

TEST_F(QVStringTest, CompareStrings)
{
    // When one text begins with the other, the result is the difference of the full lengths: "ab"
    // against "abcd" is -2, even with a limit of 3. A limit of 2 hides the last letter of "abc"
    // and "abd" and gives 0.
    struct Case {
        const char* a;
        const char* b;
        long n; // -100: compareString
        int expected;
    } cases[] = {
        {"abc", "abd", -100, -1},  {"abc", "ab", -100, 1}, {"ab", "abcd", -100, -2},
        {"same", "same", -100, 0}, {"abc", "abd", 2, 0},   {"abc", "abd", 3, -1},
        {"ab", "abcd", 3, -2},     {"ab", "abcd", 0, 0},   {"ab", "abcd", -1, -2},
        {"b", "a", 1, 1},
    };
    for (const Case& c : cases) {
        QVString a(-1L, c.a);
        QVString b(-1L, c.b);
        // -100 only marks the rows for compareString. A limit of -1 does reach compareStringN and
        // means no limit.
        const int result = c.n == -100 ? a.compareString(&b) : a.compareStringN(&b, c.n);
        EXPECT_EQ(result, c.expected) << c.a << " vs " << c.b << " n " << c.n;
    }
    QVString x(-1L, "x");
    QVString x2(-1L, "x");
    EXPECT_TRUE(x.isEqualToString(&x2));
    EXPECT_TRUE(x == x2);
    EXPECT_FALSE(x.isEqualToString(static_cast<QVString*>(nullptr)));
    EXPECT_FALSE(x.isEqual(&x2)); // identity, not text
    // Signed bytes: a byte above 0x7F sorts below ASCII.
    QVString high(-1L, "\xC3");
    QVString low(-1L, "a");
    // As a signed byte 0xC3 is -61, while 'a' is 97.
    EXPECT_LT(high.compareString(&low), 0);
}

TEST_F(QVStringTest, NumericValues)
{
    // Only "false", "0" and empty text are false; the match is exact, so "FALSE" and "00" are
    // true. Leading white space and a plus sign are accepted by intValue and doubleValue but not
    // by longLongValue, so " 5" gives 5 and 0. Integers that do not fit stop at the limit of their
    // type.
    struct Case {
        const char* text;
        bool boolValue;
        int intValue;
        long long longLong;
        double doubleValue;
    } cases[] = {
        {"false", false, 0, 0, 0.0},
        {"0", false, 0, 0, 0.0},
        {"no", true, 0, 0, 0.0},
        {"FALSE", true, 0, 0, 0.0},
        {"00", true, 0, 0, 0.0},
        {"-12x", true, -12, -12, -12.0},
        {" 5", true, 5, 0, 5.0},
        {"+5", true, 5, 0, 5.0},
        {"3.5e2", true, 3, 3, 350.0},
        {"99999999999999999999", true, 2147483647, 9223372036854775807LL, 1e20},
        {"-99999999999999999999", true, -2147483647 - 1, -9223372036854775807LL - 1, -1e20},
    };
    for (const Case& c : cases) {
        QVString s(-1L, c.text);
        EXPECT_EQ(s.boolValue(), c.boolValue) << c.text;
        EXPECT_EQ(s.intValue(), c.intValue) << c.text;
        EXPECT_EQ(s.longLongValue(), c.longLong) << c.text;
        EXPECT_DOUBLE_EQ(s.doubleValue(), c.doubleValue) << c.text;
    }
    QVString empty;
    EXPECT_FALSE(empty.boolValue());
    EXPECT_EQ(empty.longValue(), 0);
    // A sign with no digit after it has the value 0, and so has null.
    EXPECT_EQ(QVString::atoll("-"), 0);
    EXPECT_EQ(QVString::atoll(nullptr), 0);
}

TEST_F(QVStringTest, CharsAtIndex)
{
    // The characters are "a", "é" and "€". After them comes 0xF8, a lead byte of the old five-byte
    // form, with only one byte behind it, and index 3 there gives null.
    QVString s(-1L, "a\xC3\xA9\xE2\x82\xAC\xF8\x88");
    struct Case {
        long index;
        const char* expected;
    } cases[] = {{0, "a"},     {1, "\xC3\xA9"}, {2, "\xE2\x82\xAC"},
                 {3, nullptr}, {4, nullptr},    {-1, nullptr}};
    for (const Case& c : cases) {
        char* chars = s.charsAtIndex(c.index);
        if (c.expected) {
            EXPECT_STREQ(chars, c.expected) << c.index;
        } else {
            EXPECT_EQ(chars, nullptr) << c.index;
        }
        // The caller owns the returned copy. Freeing null does nothing, so both branches can share
        // this line.
        std::free(chars);
    }
    // A three-byte sequence that ends after two bytes is handed out as it stands, not refused.
    QVString cut(-1L, "a\xE4\xB8");
    char* last = cut.charsAtIndex(1);
    EXPECT_STREQ(last, "\xE4\xB8");
    std::free(last);
}

TEST_F(QVStringTest, WideStringAndUtf8Access)
{
    QVString s(-1L, "\xC3\xA9\xF0\x9F\x98\x80");
    // The result is the caller's to free. The emoji must be one wide character, which holds where
    // wchar_t has 32 bits, as on Linux.
    wchar_t* wide = s.wideString();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), std::wstring(L"\u00E9\U0001F600"));
    std::free(wide);
    // Both calls return the string's own buffer and not a copy, so the result must not be freed.
    EXPECT_EQ(s.UTF8String(), static_cast<const char*>(s));
    EXPECT_EQ(s.gbk2utf8string(), static_cast<const char*>(s));
    QVString empty;
    EXPECT_EQ(empty.wideString(), nullptr);
}

TEST_F(QVStringTest, FormatInt)
{
    // The width includes the sign: -7 padded to 4 is "-007". The last row is the lowest long,
    // whose positive value does not fit in a long.
    struct Case {
        long value;
        bool zeroPad;
        int width;
        int base;
        const char* expected;
    } cases[] = {
        {0, false, 0, 10, "0"},
        {255, false, 0, 16, "ff"},
        {-42, false, 0, 10, "-42"},
        {7, true, 4, 10, "0007"},
        {-7, true, 4, 10, "-007"},
        {5, false, 0, 2, "101"},
        {-9223372036854775807L - 1, false, 0, 10, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        char* start = nullptr;
        long length = 0;
        QVString::_formatInt(c.value, buffer, sizeof buffer, c.zeroPad, c.width, c.base, &start,
                             &length);
        // Built from start and length, because the result is given as a range and not as text with
        // a closing zero.
        EXPECT_EQ(std::string(start, static_cast<size_t>(length)), c.expected) << c.value;
        // The digits are placed so that they end exactly at the end of the buffer, which is why
        // start is reported separately.
        EXPECT_EQ(start + length, buffer + sizeof buffer);
    }
    char tiny[2];
    char* start = nullptr;
    long length = 0;
    // Five digits do not fit in two bytes. The output must stop at the front of the buffer and not
    // run past it.
    QVString::_formatInt(12345, tiny, sizeof tiny, false, 0, 10, &start, &length);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(start, tiny);
}

TEST_F(QVStringTest, Utf8CharLengthTable)
{
    // Continuation bytes and 0xFE count as 1, so a scan over broken text still moves on. The old
    // five- and six-byte lead bytes keep their lengths.
    struct Case {
        unsigned char lead;
        int length;
    } cases[] = {{0x41, 1}, {0x80, 1}, {0xBF, 1}, {0xC3, 2}, {0xE2, 3},
                 {0xF0, 4}, {0xF8, 5}, {0xFC, 6}, {0xFE, 1}};
    for (const Case& c : cases) {
        // Only the lead byte is given, followed by a zero, so the length has to come from that
        // byte alone.
        const char s[2] = {static_cast<char>(c.lead), 0};
        EXPECT_EQ(QVStringUTF8Char1Length(s), c.length) << int(c.lead);
    }
}

} // namespace
