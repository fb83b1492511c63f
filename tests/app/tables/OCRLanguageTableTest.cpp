/*
 * Checks how the text recognition languages are chosen and joined into one string such as
 * "fra+eng". The primary language comes from a saved code if the table knows it, otherwise from
 * the interface language, and finally falls back to English. Since the interface language is read
 * from the process environment, a scoped helper replaces the locale variables and puts them back.
 * It must be alive before the saved language is read. The last test ties rows, codes and data file
 * names to each other.
 */
#include "app/tables/QVOCRTesseractSettings.h"

#include "platform/localizer/QVLocalizer.h"
#include "platform/settings/QVSettingsStore.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Sets the locale variables for the length of a test, restoring them after.
class LocaleEnvironment {
public:
    // Each variable is copied before it is removed, since a later change to the environment may
    // invalidate the pointer from getenv. All four are cleared because LANGUAGE, LC_ALL and
    // LC_MESSAGES take precedence over LANG and would hide the value under test.
    explicit LocaleEnvironment(const char* lang)
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        // Comes after the loop, which has just removed LANG along with the others.
        setenv("LANG", lang, 1);
    }
    ~LocaleEnvironment()
    {
        // Entry i of the saved values belongs to name i, so both must keep the same order and
        // length. A variable that was unset is removed again rather than set to an empty text.
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Holds nullopt for a variable that did not exist, which differs from one that was set but
    // empty.
    std::vector<std::optional<std::string>> saved_;
};

TEST(OCRLanguageTable, InitialPrimaryLanguageFollowsTheInterfaceLanguage)
{
    struct Case {
        const char* lang;
        const char* saved; // null: nothing saved
        const char* expected;
    };
    const Case cases[] = {
        {"fr_CA.UTF-8", nullptr, "fra"},     {"pt_BR.UTF-8", nullptr, "por"},
        {"zh_TW.UTF-8", nullptr, "chi_tra"}, {"zh_CN.UTF-8", nullptr, "chi_sim"},
        {"en_GB.UTF-8", nullptr, "eng"},     {"el_GR.UTF-8", nullptr, "eng"}, // no pair for Greek
        {"uk_UA.UTF-8", nullptr, "ukr"},     {"C", nullptr, "eng"},
        {"fr_FR.UTF-8", "xyz", "fra"}, // a saved code not in the table is ignored
        {"fr_FR.UTF-8", "", "fra"},          {"fr_FR.UTF-8", "jpn", "jpn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + (c.saved ? c.saved : "-"));
        // Built anew for each case and destroyed at the end of the pass, so no case sees the
        // locale of the one before.
        LocaleEnvironment environment(c.lang);
        QVSettingsStore store("");
        if (c.saved) {
            store.setValue(QVOCRTesseractSettings::kPrimaryKey, std::string(c.saved));
        }
        EXPECT_EQ(QVOCRTesseractSettings::ReadSavedLanguage(store), c.expected);
        // Reading stores nothing.
        EXPECT_EQ(store.keys().size(), c.saved ? 1u : 0u);
    }
    // Prefixes are whole language subtags: Mapudungun ("arn") is not Arabic.
    EXPECT_EQ(QVOCRTesseractSettings::GetInitialPrimaryLanguage(std::nullopt, "arn-CL"), "eng");
    // The region does not matter here, but for Chinese the bare language is not enough:
    // "zh-Hans-CN" gives chi_sim, while "zh" alone matches nothing and ends at English.
    EXPECT_EQ(QVOCRTesseractSettings::GetInitialPrimaryLanguage(std::nullopt, "ar-EG"), "ara");
    EXPECT_EQ(QVOCRTesseractSettings::GetInitialPrimaryLanguage(std::nullopt, "zh-Hans-CN"),
              "chi_sim");
    EXPECT_EQ(QVOCRTesseractSettings::GetInitialPrimaryLanguage(std::nullopt, "zh"), "eng");
    EXPECT_EQ(QVOCRTesseractSettings::GetInitialPrimaryLanguage(std::nullopt, std::nullopt), "eng");
}

TEST(OCRLanguageTable, LanguageText)
{
    using Code = std::optional<std::string>;
    struct Case {
        Code primary, second, third;
        const char* text;
    };
    // Missing codes are skipped and repeats are dropped, keeping the first place of each: jpn,
    // kor, jpn becomes "jpn+kor". With nothing left the result is "eng", so the text is never
    // empty in these cases.
    const Case cases[] = {
        {"fra", "eng", std::nullopt, "fra+eng"},
        {"eng", "eng", std::nullopt, "eng"},
        {"jpn", "jpn", "kor", "jpn+kor"},
        {"jpn", "kor", "jpn", "jpn+kor"},
        {std::nullopt, std::nullopt, std::nullopt, "eng"},
        {"", "", "", "eng"},
        {"", "deu", "fra", "deu+fra"},
        {"chi_sim", "chi_tra", "eng", "chi_sim+chi_tra+eng"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVOCRTesseractSettings::LanguageText(c.primary, c.second, c.third), c.text);
    }

    // The saved second and third codes are used as stored.
    LocaleEnvironment environment("fr_CA.UTF-8");
    QVSettingsStore store("");
    store.setValue(QVOCRTesseractSettings::kSecondaryKey, std::string("eng"));
    store.setValue(QVOCRTesseractSettings::kThirdKey, std::string("fra"));
    // No primary is saved, so fra comes from the locale. The third code, also fra, is then a
    // repeat and is dropped; changing it to kor makes three.
    EXPECT_EQ(QVOCRTesseractSettings::ReadSavedLanguage(store), "fra+eng");
    store.setValue(QVOCRTesseractSettings::kThirdKey, std::string("kor"));
    EXPECT_EQ(QVOCRTesseractSettings::ReadSavedLanguage(store), "fra+eng+kor");
    // A value of another type is not a code.
    store.setValue(QVOCRTesseractSettings::kSecondaryKey, int32_t(3));
    // The integer only drops the second place; the third code still follows the primary.
    EXPECT_EQ(QVOCRTesseractSettings::ReadSavedLanguage(store), "fra+kor");
}

TEST(OCRLanguageTable, RowsAndCodes)
{
    ASSERT_EQ(QVOCRTesseractSettings::LanguageTable().size(), 22u);
    struct Case {
        int row;
        const char* code; // null: none
    };
    // The 22 rows run from 0 to 21, so the cases probe both ends and the first row outside each.
    const Case cases[] = {{-1, nullptr}, {0, "eng"},    {10, "chi_sim"},
                          {21, "ces"},   {22, nullptr}, {1000, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::optional<std::string> code = QVOCRTesseractSettings::LanguageCodeForRow(c.row);
        if (c.code) {
            ASSERT_TRUE(code.has_value());
            EXPECT_EQ(*code, c.code);
            // The way back must give the same row, which also requires that no earlier row uses
            // the same code.
            EXPECT_EQ(QVOCRTesseractSettings::RowForLanguageCode(*code), c.row);
        } else {
            EXPECT_FALSE(code.has_value());
        }
    }
    EXPECT_FALSE(QVOCRTesseractSettings::RowForLanguageCode(std::nullopt).has_value());
    EXPECT_FALSE(QVOCRTesseractSettings::RowForLanguageCode("").has_value());
    // Codes are matched with their case, unlike file extensions.
    EXPECT_FALSE(QVOCRTesseractSettings::RowForLanguageCode("ENG").has_value());
    // Every row's data file is its code's trained data.
    for (const QVOCRLanguage& language : QVOCRTesseractSettings::LanguageTable()) {
        EXPECT_EQ(std::string(language.dataFile), std::string(language.code) + ".traineddata");
    }
}

} // namespace
