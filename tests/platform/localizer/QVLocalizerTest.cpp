#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/localizer/QVLocalizer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

using testsupport::ScopedEnvironment;

TEST(QVLocalizerTest, LanguageOfALocaleValue)
{
    const std::pair<const char*, const char*> cases[] = {
        {"fr_CA.UTF-8", "fr-CA"},
        {"de_DE@euro", "de-DE"},
        {"en", "en"},
        {"pt_BR", "pt-BR"},
        {"zh_CN", "zh-Hans"},
        {"zh_CN.GB2312", "zh-Hans"},
        {"zh_SG", "zh-Hans"},
        {"zh_TW", "zh-Hant"},
        {"zh_HK.UTF-8", "zh-Hant"},
        {"zh_MO", "zh-Hant"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
    };
    for (const auto& [value, language] : cases) {
        EXPECT_EQ(qv_language_from_locale(value), language) << value;
    }
}

TEST(QVLocalizerTest, PreferredLanguagesFollowTheLocaleVariablesInOrder)
{
    using Env = std::optional<std::string>;
    const struct {
        Env language, lcAll, lcMessages, lang;
        std::vector<std::string> expected;
    } cases[] = {
        {"fr_CA:de", "it_IT", Env(), "en_US", {"fr-CA", "de"}},
        {Env(), "zh_TW.UTF-8", "ja_JP", "de_DE", {"zh-Hant"}},
        {"", "", "pt_BR.UTF-8", "en_US", {"pt-BR"}},
        {Env(), Env(), Env(), "fr_CA.UTF-8", {"fr-CA"}},
        {Env(), Env(), Env(), "C", {"en"}},
        // The first variable set decides even when it names no language.
        {Env(), "C", Env(), "de_DE", {"en"}},
        {Env(), Env(), Env(), Env(), {"en"}},
    };
    for (const auto& c : cases) {
        ScopedEnvironment language("LANGUAGE", c.language);
        ScopedEnvironment lcAll("LC_ALL", c.lcAll);
        ScopedEnvironment lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnvironment lang("LANG", c.lang);
        EXPECT_EQ(qv_preferred_languages(), c.expected) << c.lang.value_or("(unset)");
    }
}

TEST(QVLocalizerTest, LookupFallsBackToTheBaseLanguageAndThenToTheKey)
{
    TempFolder folder("localizer");
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(mkdir((folder / "fr").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "de").c_str(), 0700), 0);
    ASSERT_TRUE(testsupport::writeFile(folder / "fr/QVLocalizable.strings",
                                       "Convert\tConvertir\n"
                                       "a line without a tab\n"
                                       "Bad\\q\tskipped\n"
                                       "Two\\tparts\tDeux\\nlignes\r\n"));
    ASSERT_TRUE(testsupport::writeFile(folder / "de/QVLocalizable.strings", "Open\tÖffnen\n"));
    const struct {
        std::vector<std::string> languages;
        std::string table, key, expected;
    } cases[] = {
        {{"fr-CA"}, "QVLocalizable", "Convert", "Convertir"},
        {{"fr"}, "QVLocalizable", "Two\tparts", "Deux\nlignes"},
        {{"fr"}, "QVLocalizable", "Bad\\q", "Bad\\q"},
        {{"fr"}, "QVLocalizable", "Open", "Open"},
        {{"fr", "de"}, "QVLocalizable", "Open", "Öffnen"},
        {{"en"}, "QVLocalizable", "Convert", "Convert"},
        {{"fr"}, "Other", "Convert", "Convert"},
        {{"fr"}, "../fr/QVLocalizable", "Convert", "Convert"},
        {{".."}, "QVLocalizable", "Convert", "Convert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " in " + c.table);
        EXPECT_EQ(qv_localized_string_in(folder.path(), c.languages, c.table, c.key), c.expected);
    }
}

TEST(QVLocalizerTest, ProgramWithoutTablesAnswersTheKey)
{
    EXPECT_EQ(qv_localized_string("Convert"), "Convert");
    EXPECT_EQ(qv_localized_string("Open the output folder", "Other"), "Open the output folder");
}

} // namespace
