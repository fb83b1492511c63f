#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "foundation/text/QVString.h"
#include "xlsx/options/QVExcelManager.h"
#include "xlsx/options/QVExcelOptionValues.h"

namespace {

// The holder given a record of the test's own for one scope, destroyed afterwards.
class HolderScope {
public:
    explicit HolderScope(int formatStyle = 0)
    {
        options.formatStyle = formatStyle;
        QVExcelManager::DestoryInstance();
        QVExcelManager::SharedInstance()->setOptions(&options);
    }
    ~HolderScope() { QVExcelManager::DestoryInstance(); }
    HolderScope(const HolderScope&) = delete;
    HolderScope& operator=(const HolderScope&) = delete;

    QVPDF2ExcelOptions options;
};

struct SeparatorCase {
    int setting;
    const char* expected;
};

void PrintTo(const SeparatorCase& c, std::ostream* os)
{
    *os << "thousandSeparator " << c.setting;
}

class ExcelManagerSeparator : public ::testing::TestWithParam<SeparatorCase> { };

TEST_P(ExcelManagerSeparator, SettingGivesSeparatorText)
{
    HolderScope scope;
    scope.options.thousandSeparator = GetParam().setting;
    QVExcelManager* manager = QVExcelManager::SharedInstance();
    manager->setOptions(&scope.options);
    ASSERT_NE(manager->thousandSeparatorText, nullptr);
    // An empty text may have no buffer at all.
    const char* separator = static_cast<const char*>(*manager->thousandSeparatorText);
    EXPECT_EQ(std::string(separator ? separator : ""), GetParam().expected);
    EXPECT_EQ(manager->thousandSeparatorText->byteLength(),
              static_cast<int64_t>(std::string(GetParam().expected).size()));
    // The values handed down the pipeline carry the same text, and so do values made straight
    // from the record.
    EXPECT_EQ(manager->values().thousandSeparator, GetParam().expected);
    EXPECT_EQ(QVExcelOptionValues(scope.options).thousandSeparator, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, ExcelManagerSeparator,
                         ::testing::Values(SeparatorCase{0, ""}, SeparatorCase{1, ","},
                                           SeparatorCase{2, "."}, SeparatorCase{3, " "},
                                           SeparatorCase{4, "'"}, SeparatorCase{5, ","},
                                           SeparatorCase{-1, ","}),
                         [](const ::testing::TestParamInfo<SeparatorCase>& info) {
                             const int v = info.param.setting;
                             return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v);
                         });

TEST(ExcelManager, NewHolderUsesCommaUntilOptionsArrive)
{
    QVExcelManager::DestoryInstance();
    QVExcelManager* manager = QVExcelManager::SharedInstance();
    EXPECT_STREQ(static_cast<const char*>(*manager->thousandSeparatorText), ",");
    EXPECT_EQ(manager->excelOptions, nullptr);
    // Asked before it has options, the holder answers as for a default record.
    EXPECT_TRUE(manager->isNeedWrapText());
    EXPECT_TRUE(manager->isNeedValidNumbers());
    EXPECT_FALSE(manager->isNeedDefaultFontSize());
    EXPECT_TRUE(manager->isAllInOneSheetAddToRow());
    // Its values answer the same, with the separator it holds.
    EXPECT_EQ(manager->values().thousandSeparator, ",");
    EXPECT_TRUE(manager->values().needWrapText);
    QVExcelManager::DestoryInstance();
    QVExcelManager::DestoryInstance(); // a second destroy finds nothing and does nothing
}

struct StyleCase {
    int formatStyle;
    bool validNumbers, fontName, fontSize, columnWidth, rowHeight, wrapText, special;
};

void PrintTo(const StyleCase& c, std::ostream* os)
{
    *os << "formatStyle " << c.formatStyle;
}

class ExcelManagerFormatStyle : public ::testing::TestWithParam<StyleCase> { };

TEST_P(ExcelManagerFormatStyle, PredicatesFollowFormatStyle)
{
    const StyleCase& c = GetParam();
    HolderScope scope(c.formatStyle);
    scope.options.validNumbers = true;
    const QVExcelManager* m = QVExcelManager::SharedInstance();
    EXPECT_EQ(m->isNeedValidNumbers(), c.validNumbers);
    EXPECT_EQ(m->isNeedDefaultFontName(), c.fontName);
    EXPECT_EQ(m->isNeedDefaultFontSize(), c.fontSize);
    EXPECT_EQ(m->isNeedDefaultColumnWidth(), c.columnWidth);
    EXPECT_EQ(m->isNeedDefaultRowHeight(), c.rowHeight);
    EXPECT_EQ(m->isNeedWrapText(), c.wrapText);
    EXPECT_EQ(m->isSpecialVersion(), c.special);
    EXPECT_TRUE(m->isNeedMergeCells());
    // The values made from the same record answer what the predicates answer.
    const QVExcelOptionValues v(scope.options);
    EXPECT_EQ(v.needValidNumbers, c.validNumbers);
    EXPECT_EQ(v.needDefaultFontName, c.fontName);
    EXPECT_EQ(v.needDefaultFontSize, c.fontSize);
    EXPECT_EQ(v.needDefaultColumnWidth, c.columnWidth);
    EXPECT_EQ(v.needDefaultRowHeight, c.rowHeight);
    EXPECT_EQ(v.needWrapText, c.wrapText);
    EXPECT_EQ(v.specialVersion, c.special);
    EXPECT_TRUE(v.needMergeCells);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ExcelManagerFormatStyle,
    ::testing::Values(StyleCase{0, true, false, false, false, false, true, false},
                      StyleCase{1, true, false, true, true, true, false, false},
                      StyleCase{2, false, true, true, true, true, false, true}),
    [](const ::testing::TestParamInfo<StyleCase>& info) {
        return "formatStyle" + std::to_string(info.param.formatStyle);
    });

TEST(ExcelManager, ValidNumbersOffIsHonouredOutsideStyleTwo)
{
    HolderScope scope(1);
    scope.options.validNumbers = false;
    EXPECT_FALSE(QVExcelManager::SharedInstance()->isNeedValidNumbers());
    EXPECT_FALSE(QVExcelManager::SharedInstance()->values().needValidNumbers);
}

TEST(ExcelManager, FillsAreCollectedOnlyWithPaths)
{
    HolderScope scope;
    const QVExcelManager* m = QVExcelManager::SharedInstance();
    scope.options.collectFills = true;
    scope.options.collectCGPaths = false;
    EXPECT_FALSE(m->isNeedCollectFills());
    EXPECT_FALSE(m->values().needCollectFills);
    scope.options.collectCGPaths = true;
    EXPECT_TRUE(m->isNeedCollectFills());
    EXPECT_TRUE(m->values().needCollectFills);
    scope.options.collectFills = false;
    EXPECT_FALSE(m->isNeedCollectFills());
    EXPECT_FALSE(m->values().needCollectFills);
}

TEST(ExcelManager, SheetAndOverlapSettingsPassThrough)
{
    HolderScope scope;
    const QVExcelManager* m = QVExcelManager::SharedInstance();
    scope.options.allInOneSheet = true;
    scope.options.allInOneSheetAddToRow = false;
    scope.options.overlapText = 2;
    scope.options.zipCSV = 1;
    EXPECT_TRUE(m->isAllInOneSheetEnabled());
    EXPECT_FALSE(m->isAllInOneSheetAddToRow());
    EXPECT_EQ(m->overlapTextOption(), 2);
    const QVExcelOptionValues v = m->values();
    EXPECT_TRUE(v.allInOneSheet);
    EXPECT_FALSE(v.allInOneSheetAddToRow);
    EXPECT_EQ(v.overlapText, 2);
    EXPECT_TRUE(v.zipCSV);
}

// A value is a copy: changing the record or the holder afterwards leaves it as it was made.
TEST(ExcelManager, ValuesAreASnapshotOfTheRecord)
{
    HolderScope scope(0);
    scope.options.thousandSeparator = 2;
    QVExcelManager::SharedInstance()->setOptions(&scope.options);
    const QVExcelOptionValues before = QVExcelManager::SharedInstance()->values();
    scope.options.formatStyle = 2;
    scope.options.thousandSeparator = 4;
    QVExcelManager::SharedInstance()->setOptions(&scope.options);
    EXPECT_TRUE(before.needWrapText);
    EXPECT_FALSE(before.specialVersion);
    EXPECT_EQ(before.thousandSeparator, ".");
    EXPECT_FALSE(QVExcelManager::SharedInstance()->values().needWrapText);
    EXPECT_EQ(QVExcelManager::SharedInstance()->values().thousandSeparator, "'");
}

// Without a record the values are those of a default record: the separators are detected.
TEST(ExcelOptionValues, DefaultsAreThoseOfADefaultRecord)
{
    const QVExcelOptionValues v;
    EXPECT_EQ(v.thousandSeparator, "");
    EXPECT_EQ(v.overlapText, 0);
    EXPECT_TRUE(v.needWrapText);
    EXPECT_TRUE(v.needValidNumbers);
    EXPECT_FALSE(v.needDefaultRowHeight);
    EXPECT_FALSE(v.allInOneSheet);
    EXPECT_TRUE(v.allInOneSheetAddToRow);
    EXPECT_FALSE(v.zipCSV);
    EXPECT_FALSE(v.needCollectFills);
}

} // namespace
