/*
 * Runs a table of byte strings through QVXMLSafeText and compares the mended text with the
 * expected one. Each row also checks isClean: it must answer true exactly when input and expected
 * text are equal, and then safeText must return the input pointer itself. The mended text may live
 * in the caller's storage string, so that string has to outlive the pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/writers/QVXMLSafeText.h"

namespace {

struct MendCase {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const MendCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kFFFD = "\xEF\xBF\xBD";

class XmlTextMending : public ::testing::TestWithParam<MendCase> { };

TEST_P(XmlTextMending, GivesValidUtf8OfXmlCharacters)
{
    const MendCase& c = GetParam();
    std::string storage;
    const char* safe = QVXMLSafeText::safeText(c.input.c_str(), c.input.size(), storage);
    EXPECT_EQ(std::string(safe), c.expected);
    const bool clean = c.input == c.expected;
    EXPECT_EQ(QVXMLSafeText::isClean(c.input.c_str(), c.input.size()), clean);
    // A clean text is written as it stands, without a copy.
    if (clean) {
        EXPECT_EQ(safe, c.input.c_str());
    }
}

// A broken sequence becomes one U+FFFD as a whole, not one per byte: the two bytes C0 AF give a
// single mark. Control characters and NUL vanish without a mark. A NUL that was kept would end the
// C string early and give "a" instead of "ab". The "b" after \x1F is appended separately because
// the hex escape would otherwise swallow it.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlTextMending,
    ::testing::Values(MendCase{"Ascii", "Total 12", "Total 12"},
                      MendCase{"TwoAndThreeBytes", "caf\xC3\xA9 \xE2\x82\xAC",
                               "caf\xC3\xA9 \xE2\x82\xAC"},
                      MendCase{"FourBytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                      MendCase{"TabAndLineEndsKept", "a\tb\nc\rd", "a\tb\nc\rd"},
                      MendCase{"LoneLowSurrogate", "a\xED\xB0\x80z", "a" + kFFFD + "z"},
                      MendCase{"LoneHighSurrogate", "\xED\xA0\x80", kFFFD},
                      MendCase{"StrayContinuation", "a\x80z", "a" + kFFFD + "z"},
                      MendCase{"CutAtEnd", "ab\xE2\x82", "ab" + kFFFD},
                      MendCase{"CutBeforeAscii", "\xE2\x82z", kFFFD + "z"},
                      MendCase{"Overlong", "\xC0\xAF", kFFFD},
                      MendCase{"BeyondUnicode", "\xF4\x90\x80\x80", kFFFD},
                      MendCase{"NeverALead", "x\xFFy", "x" + kFFFD + "y"},
                      MendCase{"NonCharacterFFFE", "\xEF\xBF\xBE", kFFFD},
                      MendCase{"ControlsDropped", std::string("a\x01\x1F", 3) + "b", "ab"},
                      MendCase{"EmbeddedNul", std::string("a\0b", 3), "ab"}),
    [](const ::testing::TestParamInfo<MendCase>& info) { return std::string(info.param.name); });

TEST(XmlText, NullIsEmpty)
{
    std::string storage;
    EXPECT_STREQ(QVXMLSafeText::safeText(nullptr, 0, storage), "");
    EXPECT_TRUE(QVXMLSafeText::isClean(nullptr, 0));
}

} // namespace
