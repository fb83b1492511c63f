/*
 * Checks text validation, address completion, text lookup and version parsing, each through a
 * table of inputs with expected answers. The functions are called directly, with no files or
 * shared setup, so a new case is just a new row. The machine model is the exception: it depends on
 * the host, so it is only required to be non-empty.
 */
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "app/utilities/QVStringValidation.h"
#include "app/utilities/QVSystemDetails.h"

#include <gtest/gtest.h>

namespace {

TEST(StringValidation, EmailAndDigits)
{
    // One row serves both checks, so each text also shows that the other check refuses it.
    struct Case {
        const char* text;
        bool email;
        bool digits;
    };
    const Case cases[] = {
        {"john.doe+tag@example.com", true, false},
        {"JOHN@EXAMPLE.ORG", true, false},
        {"a_b%c-d@mail.sub-domain.museum", true, false}, // six-letter top level
        {"a@b.c", false, false},                         // top level of one letter
        {"a@b.abcdefg", false, false},                   // seven letters
        {"john doe@example.com", false, false},          // blank inside
        {"john@example.com\n", false, false},            // no line may follow
        {"@example.com", false, false},
        {"john@", false, false},
        {"", false, false},
        {"0123456789", false, true},
        {"7", false, true},
        {"12a", false, false},
        {"-12", false, false},
        {" 12", false, false},
        {"1 2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QVStringValidation::isEmail(c.text), c.email);
        EXPECT_EQ(QVStringValidation::isDigits(c.text), c.digits);
    }
}

TEST(StringValidation, TrimAndEmptiness)
{
    // Blanks go from both ends only; the one between a and b stays.
    EXPECT_EQ(QVStringValidation::trim(" \t\r\n\v\fa b\t \n"), "a b");
    EXPECT_EQ(QVStringValidation::trim(" \t\n"), "");
    EXPECT_TRUE(QVStringValidation::isEmpty(""));
    // A blank counts as content: emptiness is judged without trimming first.
    EXPECT_FALSE(QVStringValidation::isEmpty(" "));
    EXPECT_TRUE(QVStringValidation::isNotEmpty(" "));
}

TEST(StringValidation, SmartURLForString)
{
    struct Case {
        const char* text;
        const char* url; // null: nothing
    };
    const Case cases[] = {
        {"example.com", "http://example.com"},
        {"  example.com/path?q=1 \n", "http://example.com/path?q=1"},
        {"https://example.com", "https://example.com"},
        {"HTTP://Example.com", "HTTP://Example.com"},
        {"HtTpS://x.org/a://b", "HtTpS://x.org/a://b"}, // only the first "://" names the scheme
        {"ftp://example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript://alert(1)", nullptr},
        {"   ", nullptr},
        {"", nullptr},
        {"exa mple.com", nullptr}, // no address can be made with a blank inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::string> url = QVCUtilities::smartURLForString(c.text);
        if (c.url) {
            // ASSERT leaves the test here when there is no value, so the next line never reads an
            // empty optional.
            ASSERT_TRUE(url.has_value());
            EXPECT_EQ(*url, c.url);
        } else {
            // The streamed part is evaluated only on failure, and then url holds a value, so
            // reading it is valid.
            EXPECT_FALSE(url.has_value()) << *url;
        }
    }
}

TEST(Localized, MissingTextIsItsKey)
{
    // The program ships no translation, so every lookup answers the English text unchanged.
    for (const char* key :
         {"An error has occurred. Please copy the log and send it to us for debugging", "OK",
          "%d files", ""}) {
        EXPECT_EQ(qv_sharedLocalized(key), key);
        EXPECT_EQ(qv_localized(key), key);
        EXPECT_EQ(qv_localized(key, "Other"), key);
    }
}

TEST(SystemDetails, VersionHasThreeNumbers)
{
    struct Case {
        const char* version;
        const char* text;
    };
    const Case cases[] = {
        {"12", "12.0.0"}, {"22.04", "22.4.0"},  {"3.19.1", "3.19.1"}, {"1.2.3.4", "1.2.3"},
        {"", "0.0.0"},    {"rolling", "0.0.0"}, {"11.x", "11.0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVSystemVersionStringFromText(c.version), c.text) << c.version;
    }
    EXPECT_FALSE(QVMachineModelString().empty());
}

} // namespace
