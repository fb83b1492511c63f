#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::LogCapture;

std::string hex(const void* data, size_t size)
{
    std::string out;
    char part[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(part, sizeof part, "%02X ", static_cast<const unsigned char*>(data)[i]);
        out += part;
    }
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

TEST(QVCharString, LastFilename)
{
    struct Case {
        const char* path;
        unsigned long outSize;
        const char* expected;
    } cases[] = {
        {"C:\\dir\\a b?.png", 64, "a_b_.png"},
        {"dir/", 64, "invalid_name"},
        {"??", 64, "invalid_name"},
        {"__", 64, "invalid_name"},
        {"dir/\xE5\x9B\xBE.png", 64, "\xE5\x9B\xBE.png"},
        {"abcdef", 4, "abc"},
        {"x/\xE5\x9B\xBE", 3, "in"}, // nothing fits: the fallback name, cut
        {"dir/", 5, "inva"},
        {"a:b*c|d<e>f\"g", 64, "a_b_c_d_e_f_g"},
        {"keep-this_name.v2", 64, "keep-this_name.v2"},
        {"cut\xE5\x9B", 64, "cut__"}, // a broken character is no letter
        {"dir/..", 64, "invalid_name"},
        {"dir/\xE2\x86\x92x", 64, "___x"},
    };
    for (const Case& c : cases) {
        char out[64];
        std::memset(out, 'Z', sizeof out);
        qv_utf8_last_filename(c.path, out, c.outSize);
        EXPECT_STREQ(out, c.expected) << c.path;
    }
    char out[4] = "xx";
    EXPECT_EQ(qv_utf8_last_filename(nullptr, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
}

TEST(QVCharString, Utf8CopyNeverEndsInPartOfACharacter)
{
    // "é" is C3 A9, "宋" E5 AE 8B, "😀" F0 9F 98 80. The buffer is prefilled with 'Z' so that a
    // write past the copy's NUL shows.
    struct Case {
        const char* name;
        const char* text; // null: no text
        size_t textSize;  // bytes of text read at most
        size_t outSize;
        const char* expected; // null: nothing written at all
        bool fitted;
    } cases[] = {
        {"ASCII fits", "Arial", SIZE_MAX, 8, "Arial", true},
        {"exact fit", "Arial", SIZE_MAX, 6, "Arial", true},
        {"one byte short", "Arial", SIZE_MAX, 5, "Aria", false},
        {"two-byte character fits exactly", "a\xC3\xA9", SIZE_MAX, 4, "a\xC3\xA9", true},
        {"cut before a two-byte character", "a\xC3\xA9", SIZE_MAX, 3, "a", false},
        {"cut before a three-byte character", "a\xE5\xAE\x8B", SIZE_MAX, 4, "a", false},
        {"cut after its lead byte", "a\xE5\xAE\x8B", SIZE_MAX, 3, "a", false},
        {"cut before a four-byte character", "a\xF0\x9F\x98\x80", SIZE_MAX, 5, "a", false},
        {"cut after one byte of four", "a\xF0\x9F\x98\x80", SIZE_MAX, 3, "a", false},
        {"cut between two characters", "\xC3\xA9\xC3\xA9", SIZE_MAX, 4, "\xC3\xA9", false},
        {"stray continuation bytes are cut anywhere", "ab\x80\x80\x80\x80", SIZE_MAX, 5,
         "ab\x80\x80", false},
        {"size 1 holds only the NUL", "abc", SIZE_MAX, 1, "", false},
        {"size 1 and the empty text", "", SIZE_MAX, 1, "", true},
        {"size 0 writes nothing", "abc", SIZE_MAX, 0, nullptr, false},
        {"null text copies the empty text", nullptr, SIZE_MAX, 8, "", true},
        {"a field without its NUL is read to its end", "abcdefgh", 4, 8, "abcd", true},
        {"a NUL ends the field's text", "ab\0cd", 5, 8, "ab", true},
        {"a field cut like a text", "a\xC3\xA9xyz", 3, 3, "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[16];
        std::memset(out, 'Z', sizeof out);
        const bool fitted = c.textSize == SIZE_MAX
                                ? qv_utf8_copy(out, c.outSize, c.text)
                                : qv_utf8_copy_n(out, c.outSize, c.text, c.textSize);
        EXPECT_EQ(fitted, c.fitted);
        if (c.expected == nullptr) {
            EXPECT_EQ(hex(out, sizeof out), hex(std::string(sizeof out, 'Z').data(), sizeof out));
            continue;
        }
        const size_t length = std::strlen(c.expected);
        EXPECT_EQ(hex(out, length + 1), hex(c.expected, length + 1));
        EXPECT_EQ(out[length + 1], 'Z');
    }
}

TEST(QVCharString, OneCodePoint)
{
    struct Case {
        unsigned long cp;
        const char* expectedHex;
    } cases[] = {{0x41, "41"},
                 {0xE9, "C3 A9"},
                 {0xFFFF, "EF BF BF"},
                 {0x10FFFF, "F4 8F BF BF"},
                 {0x200000, "F8 88 80 80 80"},
                 {0x7FFFFFFF, "FD BF BF BF BF BF"},
                 {0x80000000, ""}};
    for (const Case& c : cases) {
        unsigned char out[6];
        const int n = qv_enc_unicode_to_utf8_one(c.cp, out, sizeof out);
        EXPECT_EQ(hex(out, static_cast<size_t>(n)), c.expectedHex);
        if (n > 0) {
            unsigned long back = 99;
            EXPECT_EQ(qv_enc_utf8_to_unicode_one(out, &back), n);
            EXPECT_EQ(back, c.cp);
        }
    }
    unsigned char small[4];
    EXPECT_EQ(qv_enc_unicode_to_utf8_one(0x41, small, sizeof small), 0);

    unsigned long cp = 99;
    const unsigned char e9[] = {0xC3, 0xA9, 0};
    EXPECT_EQ(qv_enc_utf8_to_unicode_one(e9, &cp), 2);
    EXPECT_EQ(cp, 0xE9u);
    const unsigned char continuation[] = {0x80, 0};
    EXPECT_EQ(qv_enc_utf8_to_unicode_one(continuation, &cp), 0);
    EXPECT_EQ(cp, 0u);
    const unsigned char cut[] = {0xE4, 0xB8, 0};
    EXPECT_EQ(qv_enc_utf8_to_unicode_one(cut, &cp), 0);

    struct SizeCase {
        unsigned char lead;
        int size;
    } sizes[] = {{0x41, 0}, {0x80, -1}, {0xBF, -1}, {0xC0, 2}, {0xE0, 3},
                 {0xF0, 4}, {0xF8, 5},  {0xFC, 6},  {0xFF, 6}};
    for (const SizeCase& c : sizes) {
        EXPECT_EQ(qv_enc_get_utf8_size(c.lead), c.size) << int(c.lead);
    }
}

TEST(QVCharString, IsUtf8Chars)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"", true},
                 {"plain", true},
                 {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
                 {"\xE4\xB8", false},
                 {"\xFE\x80\x80\x80\x80", true},
                 {"\xFC\x80\x80\x80\x80\x80", true},
                 {"\xFC\x80\x80\x80\x80", false},
                 {"\x80", false},
                 {"\xC3"
                  "A",
                  false}};
    for (const Case& c : cases) {
        EXPECT_EQ(QVStringIsUTF8Chars(c.text), c.valid) << hex(c.text, std::strlen(c.text));
    }
    EXPECT_FALSE(QVStringIsUTF8Chars(nullptr));
}

TEST(QVCharString, WideFromUtf8AndBack)
{
    const char* utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    wchar_t* wide = qv_wchar_from_utf8_ICONV(utf8);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), std::wstring(L"a\u00E9\u20AC\U0001F600"));
    char* back = qv_utf8_from_wchar_ICONV(wide, std::wcslen(wide));
    EXPECT_STREQ(back, utf8);
    std::free(back);
    char* local = qv_utf8_from_wchar(wide, std::wcslen(wide));
    EXPECT_STREQ(local, utf8);
    std::free(local);
    std::free(wide);

    wchar_t* empty = qv_wchar_from_utf8_ICONV("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    std::free(empty);
    EXPECT_EQ(qv_wchar_from_utf8_ICONV(nullptr), nullptr);
    EXPECT_EQ(qv_wchar_from_utf8_ICONV("bad\xFF"), nullptr);
    EXPECT_EQ(qv_utf8_from_wchar_ICONV(L"x", 0), nullptr);
    const wchar_t surrogate[] = {0xD800, 0};
    EXPECT_EQ(qv_utf8_from_wchar_ICONV(surrogate, 1), nullptr);
    EXPECT_EQ(qv_utf8_from_wchar(surrogate, 1), nullptr);
}

TEST(QVCharString, IconvFailuresReachTheLogNotStandardError)
{
    LogCapture capture;
    const wchar_t surrogate[] = {0xD800, 0};
    EXPECT_EQ(qv_utf8_from_wchar_ICONV(surrogate, 1), nullptr);
    // The other direction answers null without a message.
    EXPECT_EQ(qv_wchar_from_utf8_ICONV("bad\xFF"), nullptr);
    EXPECT_EQ(capture.finish(),
              "iconv 转换失败: Invalid or incomplete multibyte or wide character\n");
}

TEST(QVCharString, Utf8FromWcharEx)
{
    struct Case {
        std::wstring text;
        unsigned long outSize;
        int result;
        unsigned long written;
        const char* expectedHex;
    } cases[] = {
        {L"abc", 8, 0, 3, "61 62 63 00"},
        {L"abc", 2, -2, 2, "61 62"},
        {L"a\u00E9", 2, -2, 1, "61"},
        {L"\u20AC", 3, 0, 3, "E2 82 AC"},
        {std::wstring(1, static_cast<wchar_t>(0xD800)), 8, -1, 0, ""},
        {std::wstring(L"a") + static_cast<wchar_t>(0x110000), 8, -1, 1, "61"},
    };
    for (const Case& c : cases) {
        char out[8];
        unsigned long written = 99;
        EXPECT_EQ(qv_utf8_from_wchar_ex(c.text.data(), c.text.size(), out, c.outSize, 0, &written),
                  c.result);
        EXPECT_EQ(written, c.written);
        const size_t shown = c.result == 0 && written < c.outSize ? written + 1 : written;
        EXPECT_EQ(hex(out, shown), c.expectedHex);
    }
    unsigned long written = 99;
    EXPECT_EQ(qv_utf8_from_wchar_ex(nullptr, 3, nullptr, 0, 0, &written), -1);
    EXPECT_EQ(written, 0u);
    // Without an output it only measures.
    EXPECT_EQ(qv_utf8_from_wchar_ex(L"\u00E9\u00E9", 2, nullptr, 0, 0, &written), 0);
    EXPECT_EQ(written, 4u);
}

TEST(QVCharString, WcharFromUtf8Plain)
{
    wchar_t* wide = qv_wchar_from_utf8("A\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], L'A');
    EXPECT_EQ(wide[1], 0xE9);
    EXPECT_EQ(wide[2], 0xD83D); // surrogate pair, as this older form gives
    EXPECT_EQ(wide[3], 0xDE00);
    EXPECT_EQ(wide[4], 0);
    std::free(wide);
    EXPECT_EQ(qv_wchar_from_utf8("\x80"), nullptr);
    EXPECT_EQ(qv_wchar_from_utf8("\xF8\x80\x80\x80\x80"), nullptr);
    EXPECT_EQ(qv_wchar_from_utf8("ok\xE4\xB8"), nullptr); // cut by the NUL: never read past it
    wchar_t* empty = qv_wchar_from_utf8("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    std::free(empty);
}

TEST(QVCharString, PosixNamedConversionsAreLocaleFree)
{
    char* utf8 = qv_utf8_from_wchar_POSIX(L"\u00E9t\u00E9", 100);
    EXPECT_STREQ(utf8, "\xC3\xA9t\xC3\xA9");
    std::free(utf8);
    char* cut = qv_utf8_from_wchar_POSIX(L"\u00E9t\u00E9", 4);
    EXPECT_STREQ(cut, "\xC3\xA9t");
    std::free(cut);
    wchar_t* wide = qv_wchar_from_utf8_POSIX("\xE2\x82\xAC\xEF\xBF\xBD");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), std::wstring(L"\u20AC\uFFFD"));
    std::free(wide);
    EXPECT_EQ(qv_wchar_from_utf8_POSIX("bad\xC3"), nullptr);
    EXPECT_EQ(qv_utf8_from_wchar_Windows(L"x", 1), nullptr);
    EXPECT_EQ(qv_wchar_from_utf8_Windows("x"), nullptr);
}

// Every wide-character function leaves the process locale exactly as the host program set it.
TEST(QVCharString, WideFunctionsLeaveProcessLocaleAlone)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_NE(set, nullptr) << "the de_DE.UTF-8 locale must be installed";
    const std::string german = set;
    QVAutoReleasePoolScope pool;
    const wchar_t* wide = L"\u00E9\u20AC";
    const char* utf8 = "\xC3\xA9\xE2\x82\xAC";
    struct Step {
        const char* name;
        void (*run)(const wchar_t*, const char*);
    } steps[] = {
        {"qv_utf8_from_wchar_ICONV",
         [](const wchar_t* w, const char*) { std::free(qv_utf8_from_wchar_ICONV(w, 2)); }},
        {"qv_wchar_from_utf8_ICONV",
         [](const wchar_t*, const char* u) { std::free(qv_wchar_from_utf8_ICONV(u)); }},
        {"qv_utf8_from_wchar",
         [](const wchar_t* w, const char*) { std::free(qv_utf8_from_wchar(w, 2)); }},
        {"qv_wchar_from_utf8",
         [](const wchar_t*, const char* u) { std::free(qv_wchar_from_utf8(u)); }},
        {"qv_utf8_from_wchar_POSIX",
         [](const wchar_t* w, const char*) { std::free(qv_utf8_from_wchar_POSIX(w, 16)); }},
        {"qv_wchar_from_utf8_POSIX",
         [](const wchar_t*, const char* u) { std::free(qv_wchar_from_utf8_POSIX(u)); }},
        {"qv_utf8_from_wchar_ex",
         [](const wchar_t* w, const char*) {
             char out[16];
             qv_utf8_from_wchar_ex(w, 2, out, sizeof out, 0, nullptr);
         }},
        {"_QVStringFromWChar", [](const wchar_t* w, const char*) { _QVStringFromWChar(w); }},
        {"_QVString(wide format)",
         [](const wchar_t* w, const char*) { _QVString(L"%ls %.1f", w, 0.5); }},
        {"QVString(wide format)", [](const wchar_t* w, const char*) { QVString s(L"%ls", w); }},
        {"QVString(n, wide)", [](const wchar_t* w, const char*) { QVString s(1L, w); }},
        {"QVString::wideString",
         [](const wchar_t*, const char* u) {
             QVString s(-1L, u);
             std::free(s.wideString());
         }},
    };
    for (const Step& step : steps) {
        step.run(wide, utf8);
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), german) << step.name;
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST(QVCharString, TrimFunctions)
{
    struct Case {
        char* (*function)(char*);
        const char* input;
        const char* expected;
    } cases[] = {
        {qv_trim_all, " a b ", "ab"},
        {qv_trim_all, "   ", ""},
        {qv_trim_all, "\ta\r\nb\v\f", "ab"},
        {qv_trim, "  x y \n", "x y"},
        {qv_trim_left, " \tx ", "x "},
        {qv_trim_right, " x \t", " x"},
        {qv_trim, "", ""},
        {qv_trim, "\xC2\xA0x", "\xC2\xA0x"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.input);
        EXPECT_EQ(c.function(buffer), buffer);
        EXPECT_STREQ(buffer, c.expected) << '"' << c.input << '"';
    }
    EXPECT_EQ(qv_trim(nullptr), nullptr);
}

TEST(QVCharString, ReplaceAndRemoveSubstrings)
{
    struct Case {
        const char* input;
        const char* pattern;
        const char* with; // null: qv_remove_substring
        bool ignoreCase;
        const char* expected;
        bool changed;
    } cases[] = {
        {"aXbx", "x", "yy", true, "ayybyy", true},
        {"aXbx", "x", "yy", false, "aXbyy", true},
        {"abab", "ab", "", false, "", true},
        {"abab", "ab", nullptr, false, "ab", true},
        {"aabb", "ab", "", false, "ab", true},
        {"ababx", "ab", "", false, "x", true},
        {"aabb", "ab", nullptr, false, "ab", true},
        {"Bold Italic", "BOLD", nullptr, true, " Italic", true},
        {"none", "x", "y", false, "none", false},
        {"xx", "x", "xx", false, "xxxx", true},
        {"", "x", "y", false, "", false},
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.input);
        const bool changed = c.with ? qv_replace_substring(buffer, c.pattern, c.with, c.ignoreCase)
                                    : qv_remove_substring(buffer, c.pattern, c.ignoreCase);
        EXPECT_STREQ(buffer, c.expected) << c.input << " / " << c.pattern;
        EXPECT_EQ(changed, c.changed) << c.input << " / " << c.pattern;
    }
    char buffer[32] = "Arial-BoldItalicMT";
    const char* parts[] = {"MT", "", "bold", "Italic"};
    EXPECT_TRUE(qv_remove_substrings(buffer, parts, 4, true));
    EXPECT_STREQ(buffer, "Arial-");
    EXPECT_FALSE(qv_remove_substrings(buffer, parts, 0, true));
    EXPECT_FALSE(qv_replace_substring(buffer, "", "x", false));
}

TEST(QVCharString, CaseInsensitiveSearchAndLowering)
{
    const char* hay = "Hello World";
    EXPECT_EQ(qv_strcasestr(hay, "WORLD"), hay + 6);
    EXPECT_EQ(qv_strcasestr(hay, ""), hay);
    EXPECT_EQ(qv_strcasestr(hay, "worlds"), nullptr);

    struct Case {
        const char* input;
        unsigned long outSize;
        const char* expected;
    } cases
        [] =
            {
                {"ABC\xC3\x89z", 16, "abc\xC3\x89z"},
                {"AB\xE2\x82\xAC", 5, "ab"}, // the euro sign would leave no room for the NUL
                {"AB\xE2\x82\xAC", 6, "ab\xE2\x82\xAC"},
                {"X\xE4\xB8", 16, "x\xE4\xB8"},
                {"Q", 1, ""},
            };
    for (const Case& c : cases) {
        char out[16];
        const unsigned long n = qv_utf8_strtolower(c.input, out, c.outSize);
        EXPECT_STREQ(out, c.expected) << c.input;
        EXPECT_EQ(n, std::strlen(c.expected));
    }
    char s[] = "A\\B\\C";
    qv_chars_replace_backslashes_with_slashes(s);
    qv_chars_to_lower(s);
    EXPECT_STREQ(s, "a/b/c");
}

TEST(QVCharString, RandomStrings)
{
    const std::string alphabet62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::string alphabet36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char out[16];
    std::memset(out, 'Z', sizeof out);
    qv_get_rand_str(out, 8);
    EXPECT_EQ(out[8], '\0');
    EXPECT_EQ(std::string(out).find_first_not_of(alphabet62), std::string::npos);
    EXPECT_EQ(std::strlen(out), 8u);

    std::set<char> seen;
    for (int i = 0; i < 50; ++i) {
        qv_path_get_rand_str(out, 12);
        EXPECT_EQ(std::strlen(out), 12u);
        EXPECT_EQ(std::string(out).find_first_not_of(alphabet36), std::string::npos) << out;
        seen.insert(out, out + 12);
    }
    EXPECT_GT(seen.size(), 30u); // drawn from the whole alphabet

    char a[17], b[17];
    std::thread first([&] { qv_get_rand_str(a, 16); });
    std::thread second([&] { qv_get_rand_str(b, 16); });
    first.join();
    second.join();
    EXPECT_STRNE(a, b);

    out[0] = 'Q';
    qv_generate_random_string(out, 0, "ab");
    EXPECT_EQ(out[0], 'Q');
    qv_generate_random_string(out, 4, "");
    EXPECT_STREQ(out, "");

    qv_genRandomString(out, 6);
    EXPECT_EQ(std::strlen(out), 5u);
    EXPECT_EQ(std::string(out).find_first_not_of(alphabet62), std::string::npos);
}

TEST(QVCharString, FileCallsByUtf8Path)
{
    char name[32];
    qv_path_get_rand_str(name, 10);
    testsupport::TempFolder temp;
    ASSERT_TRUE(temp.ok());
    const std::string base = temp.path() + "/\xE6\x96\x87" + name;
    const std::string renamed = base + "-2";
    FILE* f = qv_fopen_utf8(base.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    std::fclose(f);
    EXPECT_EQ(qv_access_utf8(base.c_str(), 0), 0);
    struct stat info;
    ASSERT_EQ(qv_stat_utf8(base.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 4);
    EXPECT_EQ(qv_rename_utf8(base.c_str(), renamed.c_str()), 0);
    EXPECT_NE(qv_access_utf8(base.c_str(), 0), 0);
    EXPECT_EQ(qv_unlink_utf8(renamed.c_str()), 0);
    EXPECT_NE(qv_delete_utf8(renamed.c_str()), 0);
}

} // namespace
