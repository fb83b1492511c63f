#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <langinfo.h>
#include <string>
#include <thread>

#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVCLocale.h"

namespace {

std::string formatted(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A thread-local de_DE locale (decimal comma) for the length of a test.
class GermanThreadLocale : public testing::Test {
protected:
    void SetUp() override
    {
        german_ = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
        ASSERT_NE(german_, nullptr) << "the de_DE.UTF-8 locale must be installed";
        previous_ = uselocale(german_);
        ASSERT_EQ(formatted(1.5), "1,50");
    }
    void TearDown() override
    {
        if (german_) {
            uselocale(previous_);
            freelocale(german_);
        }
    }

    locale_t german_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
};

TEST_F(GermanThreadLocale, ScopeFormatsInCAndRestoresTheThreadLocale)
{
    {
        QVCLocaleScope c;
        EXPECT_EQ(formatted(1.5), "1.50");
        EXPECT_EQ(std::strtod("2.75", nullptr), 2.75);
        {
            QVCLocaleScope nested;
            EXPECT_EQ(formatted(0.25), "0.25");
        }
        EXPECT_EQ(formatted(0.25), "0.25") << "an inner scope gives back the outer one";
    }
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), german_);
    EXPECT_EQ(formatted(1.5), "1,50");
}

TEST_F(GermanThreadLocale, OneLocaleForTheWholeProcess)
{
    const locale_t first = qv_c_locale();
    ASSERT_NE(first, nullptr);
    locale_t fromThread = static_cast<locale_t>(0);
    std::thread([&] { fromThread = qv_c_locale(); }).join();
    EXPECT_EQ(fromThread, first);
    EXPECT_EQ(qv_c_locale(), first);
    // Usable with the *_l functions while the thread's own locale has a decimal comma.
    EXPECT_EQ(strtod_l("3.5", nullptr, qv_c_locale()), 3.5);
    EXPECT_EQ(std::strtod("3.5", nullptr), 3.0);
}

// Characters are UTF-8 (wide formatting keeps non-ASCII text); numbers and dates are "C"'s.
TEST_F(GermanThreadLocale, ScopeReadsUtf8CharactersAndWritesCNumbersAndDates)
{
    const locale_t c = qv_c_locale();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(nl_langinfo_l(CODESET, c), "UTF-8");
    EXPECT_STREQ(nl_langinfo_l(RADIXCHAR, c), ".");
    EXPECT_STREQ(nl_langinfo_l(THOUSEP, c), "");
    EXPECT_STREQ(nl_langinfo_l(D_T_FMT, c), "%a %b %e %H:%M:%S %Y");
    EXPECT_STREQ(nl_langinfo_l(MON_1, c), "January");
    QVCLocaleScope scope;
    wchar_t wide[8] = {};
    ASSERT_EQ(std::swprintf(wide, 8, L"%s", "\xC3\xA9t\xC3\xA9"), 3);
    EXPECT_EQ(std::wstring(wide), L"\u00E9t\u00E9");
    EXPECT_EQ(formatted(1.5), "1.50");
}

TEST_F(GermanThreadLocale, FoundationNumbersIgnoreTheCallersLocale)
{
    QVNumber* n = new QVNumber(1.5);
    EXPECT_STREQ(n->cString(), "1.500000");
    n->release();
    EXPECT_EQ(formatted(1.5), "1,50");
}

// The global locale (set by a host program, never by the engine) is restored as it was, and
// other threads never see the scope.
TEST(QVCLocale, ScopeLeavesTheGlobalLocaleAndOtherThreadsAlone)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_NE(german, nullptr) << "the de_DE.UTF-8 locale must be installed";
    const std::string germanName = german;
    {
        QVCLocaleScope c;
        EXPECT_EQ(formatted(1.5), "1.50");
        std::string elsewhere;
        std::thread([&] { elsewhere = formatted(1.5); }).join();
        EXPECT_EQ(elsewhere, "1,50");
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), germanName);
    }
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), LC_GLOBAL_LOCALE);
    EXPECT_EQ(formatted(1.5), "1,50");
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace
