#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <memory>
#include <string>

#include "pdf/document/base/GString.h"

namespace {

std::string text(GString* s)
{
    std::string t(s->getCString(), static_cast<size_t>(s->getLength()));
    delete s;
    return t;
}

struct FormatCase {
    const char* name;
    GString* (*make)();
    std::string expected;
};

const FormatCase kFormatCases[] = {
    {"fixed of -0.001 keeps the sign", [] { return GString::format("{0:.2f}", -0.001); }, "-0.00"},
    {"zero fill after the sign", [] { return GString::format("{0:05d}", -42); }, "-0042"},
    {"zero-filled hex", [] { return GString::format("{0:02x}", 10); }, "0a"},
    {"reused index", [] { return GString::format("{0:d} and {0:d}", 7); }, "7 and 7"},
    {"index past the arguments", [] { return GString::format("{1:d}", 7); }, ""},
    {"unknown key ends the text", [] { return GString::format("a{0:q}b", 1); }, "a"},
    {"key followed by more text", [] { return GString::format("a{0:dd}b", 1); }, "a"},
    {"no colon after the index", [] { return GString::format("a{0d}b", 1); }, "a"},
    {"brace without digit", [] { return GString::format("x{y}z"); }, "x"},
    {"lone closing brace", [] { return GString::format("x}y"); }, "x}y"},
    {"doubled braces", [] { return GString::format("{{0}}"); }, "{0}"},
    {"numbers left with minus", [] { return GString::format("{0:-5d}|", 42); }, "42   |"},
    {"texts left by default", [] { return GString::format("{0:5s}|", "ab"); }, "ab   |"},
    {"texts right with minus", [] { return GString::format("{0:-5s}|", "ab"); }, "   ab|"},
    {"width argument", [] { return GString::format("[{0:w}]", 3); }, "[   ]"},
    {"halves round up", [] { return GString::format("{0:.1f}", 0.25); }, "0.3"},
    {"g drops zero fraction and point", [] { return GString::format("{0:.3g}", 2.0); }, "2"},
    {"g keeps needed digits", [] { return GString::format("{0:.3g}", 0.5); }, "0.5"},
    {"f without precision keeps the point", [] { return GString::format("{0:f}", 12.3); }, "12."},
    {"f with precision 0", [] { return GString::format("{0:.0f}", 12.3); }, "12."},
    {"f pads the fraction", [] { return GString::format("{0:.2f}", 12.3); }, "12.30"},
    {"g trims", [] { return GString::format("{0:.4g}", 12.3); }, "12.3"},
    {"g with width", [] { return GString::format("{0:2g}", 3.2); }, " 3"},
    {"most negative int", [] { return GString::format("{0:d}", INT_MIN); }, "-2147483648"},
    {"binary", [] { return GString::format("{0:b}", 5); }, "101"},
    {"octal of negative", [] { return GString::format("{0:o}", -8); }, "-10"},
    {"unsigned hex", [] { return GString::format("{0:ux}", 0xdeadbeefu); }, "deadbeef"},
    {"long long", [] { return GString::format("{0:lld}", -9000000000LL); }, "-9000000000"},
    {"unsigned long long binary of max", [] { return GString::format("{0:ullb}", ~0ULL); },
     std::string(64, '1')},
    {"unsigned long", [] { return GString::format("{0:uld}", 4000000000UL); }, "4000000000"},
    {"char", [] { return GString::format("<{0:c}>", 'q'); }, "<q>"},
    {"GString argument with NUL",
     [] {
         GString arg("a\0b", 3);
         return GString::format("{0:t}|", &arg);
     },
     std::string("a\0b|", 4)},
    {"two arguments in order", [] { return GString::format("{0:s}={1:d}", "n", 3); }, "n=3"},
    {"reuse under another key stops", [] { return GString::format("{0:d}{0:s}", 3); }, "3"},
    {"empty format", [] { return GString::format(""); }, ""},
    {"null format", [] { return GString::format(nullptr); }, ""},
    {"infinity prints as zero", [] { return GString::format("{0:.1f}", INFINITY); }, "0.0"},
    {"huge precision stays in the buffer", [] { return GString::format("{0:.200f}", 0.0); },
     std::string(64, '0')},
};

} // namespace

TEST(GStringFormat, PlaceholderTable)
{
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.make()), c.expected);
    }
}

TEST(GStringFormat, AppendfAddsToTheString)
{
    GString s("x=");
    s.appendf("{0:d}, y={1:.1f}", 4, 2.5);
    EXPECT_STREQ(s.getCString(), "x=4, y=2.5");
    s.appendf(nullptr);
    s.appendf("");
    EXPECT_STREQ(s.getCString(), "x=4, y=2.5");
}

TEST(GStringFormat, ManyArgumentsGrowTheArgumentList)
{
    std::string got =
        text(GString::format("{0:d}{1:d}{2:d}{3:d}{4:d}{5:d}{6:d}{7:d}{8:d}{9:d}{10:d}{11:d}", 0, 1,
                             2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
    EXPECT_EQ(got, "01234567891011");
}

TEST(GStringFormat, DecimalPointDoesNotFollowTheLocale)
{
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (!comma) {
        comma = newlocale(LC_NUMERIC_MASK, "fr_FR.UTF-8", static_cast<locale_t>(0));
    }
    ASSERT_TRUE(comma) << "no locale with a decimal comma; scripts/install-deps makes de_DE.UTF-8";
    locale_t old = uselocale(comma);
    std::string got = text(GString::format("{0:.2f}", 1.5));
    uselocale(old);
    freelocale(comma);
    EXPECT_EQ(got, "1.50");
}

TEST(GString, FromIntCoversTheRange)
{
    EXPECT_EQ(text(GString::fromInt(0)), "0");
    EXPECT_EQ(text(GString::fromInt(-17)), "-17");
    EXPECT_EQ(text(GString::fromInt(INT_MIN)), "-2147483648");
    EXPECT_EQ(text(GString::fromInt(INT_MAX)), "2147483647");
}

TEST(GString, BufferReallocatesExactlyWhenTheSizeClassChanges)
{
    // Size classes: lengths 0..7 in 8 bytes, 8..15 in 16, 16..31 in 32.
    GString s("abcdef"); // 6
    const char* p = s.getCString();
    s.append('g'); // 7: same class
    EXPECT_EQ(s.getCString(), p);
    s.append('h'); // 8: new class
    EXPECT_NE(s.getCString(), p);
    p = s.getCString();
    s.append("ijklmno"); // 15
    EXPECT_EQ(s.getCString(), p);
    s.append('p'); // 16
    EXPECT_NE(s.getCString(), p);
    EXPECT_STREQ(s.getCString(), "abcdefghijklmnop");
    p = s.getCString();
    s.clear();
    s.append("abc");
    EXPECT_EQ(s.getCString(), p); // clear never shrinks
    EXPECT_STREQ(s.getCString(), "abc");
}

TEST(GString, ConstructorsAndSubstrings)
{
    EXPECT_EQ(text(new GString(static_cast<const char*>(nullptr))), "");
    EXPECT_EQ(text(new GString("abc", 0)), "");
    EXPECT_EQ(text(new GString("a\0c", 3)), std::string("a\0c", 3));
    GString base("abcdef");
    EXPECT_EQ(text(new GString(&base, 2, 3)), "cde");
    EXPECT_EQ(text(new GString(&base, 4, 100)), "ef");
    EXPECT_EQ(text(new GString(&base, 6, 2)), "");
    EXPECT_EQ(text(new GString(&base, 7, 2)), "");
    EXPECT_EQ(text(new GString(&base, -1, 2)), "");
    EXPECT_EQ(text(new GString(&base, 1, 0)), "");
    EXPECT_EQ(text(new GString(static_cast<GString*>(nullptr), 0, 2)), "");
    GString tail("gh");
    EXPECT_EQ(text(new GString(&base, &tail)), "abcdefgh");
    EXPECT_EQ(text(new GString(nullptr, &tail)), "gh");
    EXPECT_EQ(text(base.copy()), "abcdef");
}

TEST(GString, EditingOperations)
{
    GString s("abcdef");
    s.del(2, 100);
    EXPECT_STREQ(s.getCString(), "ab");
    GString t("abc");
    t.del(10, 1);
    t.del(-1, 1);
    t.del(1, 0);
    EXPECT_STREQ(t.getCString(), "abc");
    t.insert(0, 'x');
    t.insert(4, "yz");
    t.insert(2, "--", 1);
    EXPECT_STREQ(t.getCString(), "xa-bcyz");
    GString big("0123456789");
    big.insert(5, &big); // a string inserted into itself
    EXPECT_STREQ(big.getCString(), "01234012345678956789");
    big.append(big.getCString(), 3); // appending from its own buffer while it grows
    EXPECT_STREQ(big.getCString(), "01234012345678956789012");
    GString c("aBc\xe9");
    c.upperCase();
    EXPECT_STREQ(c.getCString(), "ABC\xe9");
    c.lowerCase();
    EXPECT_STREQ(c.getCString(), "abc\xe9");
}

struct CmpCase {
    const char* str;
    const char* other;
    int n; // 0: cmp, else cmpN
    int expected;
};

TEST(GString, ComparisonTable)
{
    const CmpCase cases[] = {
        {"abc", "abcd", 0, -1}, {"abc", "ab", 0, 1},          {"abc", "abc", 0, 0},
        {"abc", "abd", 0, -1},  {"\x80", "a", 0, -128 - 'a'}, {"abcdef", "abc", 3, 0},
        {"ab", "abc", 3, -1},   {"abcdef", "abcx", 3, 1},     {"abz", "abc", 3, 'z' - 'c'},
        {"abc", "abc", -1, 0},
    };
    for (const CmpCase& c : cases) {
        SCOPED_TRACE(std::string(c.str) + " vs " + c.other);
        GString s(c.str);
        if (c.n == 0) {
            EXPECT_EQ(s.cmp(c.other), c.expected);
            GString o(c.other);
            EXPECT_EQ(s.cmp(&o), c.expected);
        } else {
            EXPECT_EQ(s.cmpN(c.other, c.n), c.expected);
        }
    }
    GString s("abc");
    EXPECT_EQ(s.cmp(static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(s.cmp(static_cast<GString*>(nullptr)), 0);
    EXPECT_EQ(s.cmpN(static_cast<const char*>(nullptr), 3), 0);
}

TEST(GString, Strstr)
{
    GString s("hello world");
    EXPECT_EQ(s.strstr("world"), s.getCString() + 6);
    EXPECT_EQ(s.strstr("worlds"), nullptr);
    EXPECT_EQ(s.strstr(""), nullptr);
    EXPECT_EQ(s.strstr(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(s.strstr("hello world and more"), nullptr);
    GString needle("o w");
    EXPECT_EQ(s.strstr(&needle), s.getCString() + 4);
}
