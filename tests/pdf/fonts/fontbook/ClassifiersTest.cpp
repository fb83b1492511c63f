// Font-name classifiers, style-word trimming and word splitting.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"

namespace {

enum Classifier {
    Symbol,
    Math,
    Narrow,
    Light,
    Bold,
    BoldExtra,
    Italic,
    SansSerif,
    Serif,
    AllCap,
    FixedWidth
};

const char* const kClassifierNames[] = {"Symbol", "Math",      "Narrow",    "Light",
                                        "Bold",   "BoldExtra", "Italic",    "SansSerif",
                                        "Serif",  "AllCap",    "FixedWidth"};

bool Classify(Classifier which, QVString* name)
{
    switch (which) {
    case Symbol:
        return QVPDFFontUtilities::isSymbolFontName(name);
    case Math:
        return QVPDFFontUtilities::isMathFontName(name);
    case Narrow:
        return QVPDFFontUtilities::isNarrowFontName(name);
    case Light:
        return QVPDFFontUtilities::isLightFontName(name);
    case Bold:
        return QVPDFFontUtilities::isBoldFontName(name);
    case BoldExtra:
        return QVPDFFontUtilities::isBoldExtraFontName(name);
    case Italic:
        return QVPDFFontUtilities::isItalicFontName(name);
    case SansSerif:
        return QVPDFFontUtilities::isSansSerifFontName(name);
    case Serif:
        return QVPDFFontUtilities::isSerifFontName(name);
    case AllCap:
        return QVPDFFontUtilities::isAllCapFontName(name);
    case FixedWidth:
        return QVPDFFontUtilities::isFixedWidthFontName(name);
    }
    return false;
}

struct ClassifierCase {
    Classifier which;
    const char* name;
    bool expected;
};

void PrintTo(const ClassifierCase& c, std::ostream* os)
{
    *os << kClassifierNames[c.which] << "(" << c.name << ")";
}

class FontNameClassifier : public ::testing::TestWithParam<ClassifierCase> { };

TEST_P(FontNameClassifier, AnswersByKeyword)
{
    QVAutoReleasePoolScope pool;
    const ClassifierCase& c = GetParam();
    EXPECT_EQ(Classify(c.which, _QVStringFromChar(c.name)), c.expected);
}

const ClassifierCase kClassifierCases[] = {
    {Bold, "Arial-BoldMT", true},
    {Bold, "CMBX12", true},
    {Bold, "Helvetica-Black", true},
    {Bold, "MyriadPro-Semibold", true},
    {Bold, "ArialMT", false},
    {Italic, "Times-Italic", true},
    {Italic, "Arial,Italic", true},
    {Italic, "Foo.I", true},
    {Italic, "Helvetica-Oblique", true},
    {Italic, "CMTI10", true},
    {Italic, "TGQCOY+CMBXTI10", true},
    {Italic, "CMBX10", false},
    {Italic, "ArialMT", false},
    {Serif, "SimSun", false},
    {Serif, "STSong", true},
    {Serif, "Times-Roman", true},
    {SansSerif, "SimHei", true},
    {SansSerif, "Verdana", true},
    // Both words: both classifiers say yes and the caller's order decides.
    {SansSerif, "NotoSansSerif", true},
    {Serif, "NotoSansSerif", true},
    {FixedWidth, "CourierNewPSMT", true},
    {FixedWidth, "SourceCodePro-Regular", true},
    {FixedWidth, "Arial", false},
    {Symbol, "Wingdings-Regular", true},
    {Symbol, "ZapfDingbatsITC", true},
    {Symbol, "Arial", false},
    {Math, "CambriaMath", false},
    {Math, "Cambria Math", true},
    {Math, "STIXGeneral-Regular", true},
    {Narrow, "ArialNarrow", true},
    {Narrow, "MyriadPro-Cond", true},
    {Narrow, "微软雅黑窄", true},
    {Light, "HelveticaNeue", true},
    {Light, "Arial", false},
    {BoldExtra, "Arial-ExtraBold", true},
    {BoldExtra, "PingFangSC-Regular", true},
    {BoldExtra, "Foo-Black", false},
    {BoldExtra, "黑体粗", true},
    {AllCap, "CMCSC10", true},
    {AllCap, "Capitals", true},
    {AllCap, "Arial", false},
};

INSTANTIATE_TEST_SUITE_P(Keywords, FontNameClassifier, ::testing::ValuesIn(kClassifierCases),
                         [](const ::testing::TestParamInfo<ClassifierCase>& info) {
                             std::string name =
                                 std::string(kClassifierNames[info.param.which]) + "_";
                             for (const char* p = info.param.name; *p; ++p) {
                                 const unsigned char c = static_cast<unsigned char>(*p);
                                 name += (std::isalnum(c) && c < 0x80) ? static_cast<char>(c) : '_';
                             }
                             return name + "_" + std::to_string(info.index);
                         });

TEST(FontNameClassifiers, NullAndEmptyNamesAnswerFalse)
{
    QVAutoReleasePoolScope pool;
    for (int which = Symbol; which <= FixedWidth; ++which) {
        EXPECT_FALSE(Classify(static_cast<Classifier>(which), nullptr)) << kClassifierNames[which];
        EXPECT_FALSE(Classify(static_cast<Classifier>(which), _QVStringFromChar("")))
            << kClassifierNames[which];
    }
}

TEST(FontNameClassifiers, NamesOfAnyBytesAnswerCleanly)
{
    QVAutoReleasePoolScope pool;
    std::string huge(10000, '\xFF');
    huge.replace(9000, 4, "bold");
    EXPECT_TRUE(QVPDFFontUtilities::isBoldFontName(_QVStringFromChar(huge.c_str())));
    EXPECT_FALSE(QVPDFFontUtilities::isItalicFontName(_QVStringFromChar("\xC3\x28\xE2\x82")));
}

struct TrimCase {
    const char* label;
    const char* name;
    const char* trimmed;
};

void PrintTo(const TrimCase& c, std::ostream* os)
{
    *os << c.label;
}

class TrimStyle : public ::testing::TestWithParam<TrimCase> { };

TEST_P(TrimStyle, RemovesStyleWordsInTableOrder)
{
    const TrimCase& c = GetParam();
    std::string buffer = c.name;
    TrimFontNameStyle(buffer.data());
    EXPECT_STREQ(buffer.c_str(), c.trimmed);
}

const TrimCase kTrimCases[] = {
    // " Bold" goes with its blank, after which "Italic" and "MT" follow no blank.
    {"ArialBoldItalicMT", "Arial-BoldItalicMT", "ArialItalicMT"},
    {"CourierNew", "Courier New", "Courier"},
    {"TimesNewRoman", "Times New Roman", "Times"},
    // " MS" goes before " Unicode" in the table.
    {"ArialUnicodeMS", "Arial Unicode MS", "Arial"},
    // CJK style words carry no blank, so the blank before them stays.
    {"SimSunBoldCjk", "SimSun 粗体", "SimSun "},
    {"CaseIgnored", "Foo BOLD", "Foo"},
    {"SeparatorsBecomeBlanks", "A_b,c+d@e", "A b c d e"},
    {"OnlyAStyleWord", "-Bold", ""},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Names, TrimStyle, ::testing::ValuesIn(kTrimCases),
                         [](const ::testing::TestParamInfo<TrimCase>& info) {
                             return std::string(info.param.label);
                         });

TEST(TrimStyleBuffer, NullDoesNothing)
{
    TrimFontNameStyle(nullptr);
}

TEST(ComponentsSeparatedByWords, SplitsAtBlanksOrTakesTheFirstCjkCharacter)
{
    QVAutoReleasePoolScope pool;
    QVArray* words =
        QVPDFFontUtilities::ComponentsSeparatedByWords(_QVStringFromChar("Times New Roman"));
    ASSERT_EQ(words->count(), 3);
    EXPECT_STREQ(QVString::CharsOf(static_cast<QVString*>(words->objectAtIndex(0))), "Times");
    EXPECT_STREQ(QVString::CharsOf(static_cast<QVString*>(words->objectAtIndex(2))), "Roman");
    words->release(true);

    words = QVPDFFontUtilities::ComponentsSeparatedByWords(_QVStringFromChar("宋体 Bold"));
    ASSERT_EQ(words->count(), 1);
    EXPECT_STREQ(QVString::CharsOf(static_cast<QVString*>(words->objectAtIndex(0))), "宋");
    words->release(true);

    // A lead byte cut short by the end of the name gives what is there.
    words = QVPDFFontUtilities::ComponentsSeparatedByWords(_QVStringFromChar("\xE5\xAE"));
    ASSERT_EQ(words->count(), 1);
    EXPECT_STREQ(QVString::CharsOf(static_cast<QVString*>(words->objectAtIndex(0))), "\xE5\xAE");
    words->release(true);

    words = QVPDFFontUtilities::ComponentsSeparatedByWords(nullptr);
    EXPECT_EQ(words->count(), 0);
    words->release(true);
}

} // namespace
