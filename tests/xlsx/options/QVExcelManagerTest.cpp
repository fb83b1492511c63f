#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "foundation/text/QVString.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/options/QVExcelManager.h"

namespace {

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
    xlsxtest::ExcelOptionsScope scope;
    scope.options.thousandSeparator = GetParam().setting;
    QVExcelManager* manager = QVExcelManager::SharedInstance();
    manager->setOptions(&scope.options);
    ASSERT_NE(manager->thousandSeparatorText, nullptr);
    // An empty text may have no buffer at all.
    const char* separator = static_cast<const char*>(*manager->thousandSeparatorText);
    EXPECT_EQ(std::string(separator ? separator : ""), GetParam().expected);
    EXPECT_EQ(manager->thousandSeparatorText->byteLength(),
              static_cast<int64_t>(std::string(GetParam().expected).size()));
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
    xlsxtest::ExcelOptionsScope scope(c.formatStyle);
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
    xlsxtest::ExcelOptionsScope scope(1);
    scope.options.validNumbers = false;
    EXPECT_FALSE(QVExcelManager::SharedInstance()->isNeedValidNumbers());
}

TEST(ExcelManager, FillsAreCollectedOnlyWithPaths)
{
    xlsxtest::ExcelOptionsScope scope;
    const QVExcelManager* m = QVExcelManager::SharedInstance();
    scope.options.collectFills = true;
    scope.options.collectCGPaths = false;
    EXPECT_FALSE(m->isNeedCollectFills());
    scope.options.collectCGPaths = true;
    EXPECT_TRUE(m->isNeedCollectFills());
    scope.options.collectFills = false;
    EXPECT_FALSE(m->isNeedCollectFills());
}

TEST(ExcelManager, SheetAndOverlapSettingsPassThrough)
{
    xlsxtest::ExcelOptionsScope scope;
    const QVExcelManager* m = QVExcelManager::SharedInstance();
    scope.options.allInOneSheet = true;
    scope.options.allInOneSheetAddToRow = false;
    scope.options.overlapText = 2;
    EXPECT_TRUE(m->isAllInOneSheetEnabled());
    EXPECT_FALSE(m->isAllInOneSheetAddToRow());
    EXPECT_EQ(m->overlapTextOption(), 2);
}

} // namespace
