// The styles part: exact elements, collecting without duplicates (also from many threads at
// once), the whole part of an empty workbook, and a part that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/styles/QVExcelStyle.h"
#include "xlsx/styles/QVExcelStyleCellStyle.h"
#include "xlsx/styles/QVExcelStyleFont.h"
#include "xlsx/styles/QVExcelStyleNumFmt.h"
#include "xlsx/styles/QVExcelStyleXf.h"

namespace {

QVString* newString(const std::string& s)
{
    return new QVString(static_cast<long>(s.size()), s.c_str());
}

int collectCode(QVExcelStyle* style, const char* code)
{
    QVString* text = newString(code);
    const int id = style->collectNumberFormat(text);
    text->release();
    return id;
}

int collectFont(QVExcelStyle* style, double size, const char* name, int grey, bool bold)
{
    auto* color = new QVColor(grey, grey, grey, 255);
    auto* font =
        new QVExcelStyleFont(QVExcelUtilities::makeExcelFont(size, name, bold, false), color);
    const int id = style->collectStyleFonts(font);
    font->release();
    color->release();
    return id;
}

std::string writeStyles(QVExcelStyle* style, const std::string& folder)
{
    QVString* path = newString(folder);
    EXPECT_TRUE(style->writeAllStylesToFolder(path));
    path->release();
    return xlsxtest::readFile(folder + "/xl/styles.xml");
}

} // namespace

TEST(ExcelStyleElements, NumberFormatEscapesCurrencyQuotes)
{
    QVString* code = newString("\"$\"* #,##0.0_);(\"$\"* #,##0.0)");
    auto* format = new QVExcelStyleNumFmt(176, code);
    code->release();
    EXPECT_EQ(xlsxtest::captureXml([&](QVXMLFileWriter* w) { format->writeWithXMLWriter(w); }),
              "<numFmt numFmtId=\"176\" formatCode=\"&quot;$&quot;* #,##0.0_);(&quot;$&quot;* "
              "#,##0.0)\"/>");
    format->release();
}

TEST(ExcelStyleElements, FontWritesEveryChildInOrder)
{
    auto* color = new QVColor(0.5f, 0.0f, 1.0f, 1.0f);
    auto* font =
        new QVExcelStyleFont(QVExcelUtilities::makeExcelFont(11.6, "Times", true, false), color);
    color->release();
    EXPECT_EQ(xlsxtest::captureXml([&](QVXMLFileWriter* w) { font->writeWithXMLWriter(w); }),
              "<font><sz val=\"12\"/><color rgb=\"FF7F00FF\"/><name val=\"Times\"/>"
              "<b val=\"1\"/><i val=\"0\"/></font>");
    font->release();
}

TEST(ExcelStyleElements, FontWithoutNameOrColourWritesArialInBlack)
{
    QVExcel_Font record = QVExcelUtilities::makeExcelFont(9, "", false, true);
    auto* font = new QVExcelStyleFont(record, nullptr);
    EXPECT_EQ(xlsxtest::captureXml([&](QVXMLFileWriter* w) { font->writeWithXMLWriter(w); }),
              "<font><sz val=\"9\"/><color rgb=\"FF000000\"/><name val=\"Arial\"/>"
              "<b val=\"0\"/><i val=\"1\"/></font>");
    font->release();
}

TEST(ExcelStyleElements, FontColourOutsideItsRangeStaysTwoDigitsAChannel)
{
    auto* color = new QVColor(2.0f, -0.5f, 0.25f, 1.0f);
    auto* font = new QVExcelStyleFont(QVExcelUtilities::defaultExcelFont(), color);
    color->release();
    const std::string xml =
        xlsxtest::captureXml([&](QVXMLFileWriter* w) { font->writeWithXMLWriter(w); });
    EXPECT_NE(xml.find("<color rgb=\"FFFF003F\"/>"), std::string::npos) << xml;
    font->release();
}

TEST(ExcelStyleElements, FontNameWithBrokenUtf8IsMended)
{
    // A name cut inside a two-byte sequence, as a byte-bounded copy may leave it.
    auto* font =
        new QVExcelStyleFont(QVExcelUtilities::makeExcelFont(10, "Caf\xC3", false, false), nullptr);
    const std::string xml =
        xlsxtest::captureXml([&](QVXMLFileWriter* w) { font->writeWithXMLWriter(w); });
    EXPECT_NE(xml.find("<name val=\"Caf\xEF\xBF\xBD\"/>"), std::string::npos) << xml;
    font->release();
}

TEST(ExcelStyleElements, TheTwoXfSectionsOrderTheirAttributesDifferently)
{
    auto* xf = QVExcelStyleXf::defaultXf();
    xf->numFmtId = 176;
    xf->fontId = 2;
    xf->applyAlignment = 1;
    xf->alignment = QVExcel_CreateExcelXFAlignment("right", "center", false);
    EXPECT_EQ(
        xlsxtest::captureXml([&](QVXMLFileWriter* w) { xf->writeCellStyleXfWithXMLWriter(w); }),
        "<xf numFmtId=\"176\" fontId=\"2\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\">"
        "<alignment vertical=\"center\" horizontal=\"right\"/></xf>");
    // The cell formats add xfId, put horizontal first and wrap by the workbook's setting,
    // whatever the format's own flag says.
    EXPECT_EQ(
        xlsxtest::captureXml([&](QVXMLFileWriter* w) { xf->writeCellXfWithXMLWriter(w, true); }),
        "<xf numFmtId=\"176\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyAlignment=\"1\"><alignment horizontal=\"right\" vertical=\"center\" "
        "wrapText=\"1\"/></xf>");
    xf->alignment = QVExcel_CreateExcelXFAlignment("", "center", true);
    EXPECT_EQ(
        xlsxtest::captureXml([&](QVXMLFileWriter* w) { xf->writeCellXfWithXMLWriter(w, false); }),
        "<xf numFmtId=\"176\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyAlignment=\"1\"><alignment vertical=\"center\"/></xf>");
    xf->release();
}

TEST(ExcelStyleElements, CellStyleWritesItsBuiltinNumberOnlyWhenItHasOne)
{
    auto* normal = QVExcelStyleCellStyle::normalStyle();
    EXPECT_EQ(xlsxtest::captureXml([&](QVXMLFileWriter* w) { normal->writeWithXMLWriter(w); }),
              "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>");
    normal->release();
    auto* own = new QVExcelStyleCellStyle("Heads & Tails", 2, -1);
    EXPECT_EQ(xlsxtest::captureXml([&](QVXMLFileWriter* w) { own->writeWithXMLWriter(w); }),
              "<cellStyle name=\"Heads &amp; Tails\" xfId=\"2\"/>");
    own->release();
}

TEST(ExcelStyle, NumberFormatIdsStartAt176AndAreReused)
{
    auto* style = new QVExcelStyle();
    EXPECT_EQ(collectCode(style, "0.00_ "), 176);
    EXPECT_EQ(collectCode(style, "#,##0_ "), 177);
    EXPECT_EQ(collectCode(style, "0.00_ "), 176);
    EXPECT_EQ(style->numberFormatCount(), 2);
    EXPECT_EQ(style->collectNumberFormat(nullptr), -1);
    style->release();
}

namespace {

struct FontCase {
    const char* name;
    double size1, size2;
    int grey1, grey2;
    bool bold1, bold2;
    bool same;
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

const FontCase kFontCases[] = {
    {"SizeWithinATenth", 11.95, 12.0, 0, 0, false, false, true},
    {"SizeTwoTenthsApart", 11.8, 12.0, 0, 0, false, false, false},
    {"ColourWithinTolerance", 12.0, 12.0, 100, 101, false, false, true},
    {"ColourApart", 12.0, 12.0, 100, 110, false, false, false},
    {"BoldDiffers", 12.0, 12.0, 0, 0, true, false, false},
};

class ExcelStyleFonts : public ::testing::TestWithParam<FontCase> { };

} // namespace

TEST_P(ExcelStyleFonts, EqualFontsShareOneId)
{
    const FontCase& c = GetParam();
    auto* style = new QVExcelStyle();
    const int first = collectFont(style, c.size1, "Helvetica", c.grey1, c.bold1);
    const int second = collectFont(style, c.size2, "Helvetica", c.grey2, c.bold2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, c.same ? 1 : 2);
    EXPECT_EQ(style->fontCount(), c.same ? 2 : 3);
    style->release();
}

INSTANTIATE_TEST_SUITE_P(Pairs, ExcelStyleFonts, ::testing::ValuesIn(kFontCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A worker remembers the fonts it offered for its sheet; what it remembers belongs to one
// workbook and one sheet, even when the next workbook is made where the last one was freed.
TEST(ExcelStyle, FontsRememberedForASheetStayWithTheirWorkbook)
{
    QVExcelStyle::SetCollectingSheet(1);
    auto* first = new QVExcelStyle();
    EXPECT_EQ(collectFont(first, 9.0, "Helvetica", 0, false), 1);
    EXPECT_EQ(collectFont(first, 10.0, "Helvetica", 0, false), 2);
    EXPECT_EQ(collectFont(first, 9.0, "Helvetica", 0, false), 1);
    first->release();

    for (int round = 0; round < 4; ++round) {
        auto* next = new QVExcelStyle();
        EXPECT_EQ(collectFont(next, 10.0, "Helvetica", 0, false), 1) << round;
        QVExcelStyle::SetCollectingSheet(2);
        EXPECT_EQ(collectFont(next, 10.0, "Helvetica", 0, false), 1) << round;
        EXPECT_EQ(collectFont(next, 9.0, "Helvetica", 0, false), 2) << round;
        EXPECT_EQ(next->fontCount(), 3) << round;
        QVExcelStyle::SetCollectingSheet(1);
        next->release();
    }
    QVExcelStyle::SetCollectingSheet(0);
}

// A worker remembers the formats it found; an id put in place of a missing number format is
// not remembered, and what it remembers belongs to one workbook.
TEST(ExcelStyle, RememberedFormatsAnswerWhatTheListsHold)
{
    const QVExcel_Xf_Alignment right = QVExcel_CreateExcelXFAlignment("right", "center", false);
    for (int round = 0; round < 3; ++round) {
        auto* style = new QVExcelStyle();
        // 176 does not exist yet: the format stands on number format 0.
        const int before = style->collectCellXfs(176, 0, 0, right);
        EXPECT_EQ(before, 1) << round;
        EXPECT_EQ(style->collectCellXfs(176, 0, 0, right), 1) << round;
        EXPECT_EQ(collectCode(style, "0.000"), 176) << round;
        EXPECT_EQ(collectCode(style, "0.000"), 176) << round;
        // Now that 176 exists the same question gets a format of its own.
        EXPECT_EQ(style->collectCellXfs(176, 0, 0, right), 2) << round;
        EXPECT_EQ(style->collectCellXfs(176, 0, 0, right), 2) << round;
        EXPECT_EQ(style->cellXfCount(), 3) << round;
        EXPECT_EQ(style->numberFormatCount(), 1) << round;
        style->release();
    }
}

TEST(ExcelStyle, CellFormatsAreFoundOrAppended)
{
    auto* style = new QVExcelStyle();
    const QVExcel_Xf_Alignment right = QVExcel_CreateExcelXFAlignment("right", "center", false);
    // The defaults (number format 0, font 0, left, centred, wrapped) already exist.
    EXPECT_EQ(
        style->collectCellXfs(0, 0, 0, QVExcel_CreateExcelXFAlignment("left", "center", true)), 0);
    EXPECT_EQ(style->collectCellXfs(0, 0, 0, right), 1);
    EXPECT_EQ(style->collectCellXfs(0, "right", "center"), 2);
    EXPECT_EQ(style->collectCellXfs(0, 0, 0, right), 1);
    EXPECT_EQ(style->collectCellXfs(49, 0, 0, right), 2);
    EXPECT_EQ(style->cellXfCount(), 3);
    style->release();
}

TEST(ExcelStyle, CellFormatNeverPointsAtAMissingEntry)
{
    auto* style = new QVExcelStyle();
    const QVExcel_Xf_Alignment right = QVExcel_CreateExcelXFAlignment("right", "center", false);
    // Font 7, fill 5 and the custom format 180 do not exist: the format falls back to 0.
    const int index = style->collectCellXfs(180, 7, 5, right);
    EXPECT_EQ(index, style->collectCellXfs(0, 0, 0, right));
    EXPECT_EQ(style->collectCellXfs(-1, -1, -1, right), index);
    style->release();
}

TEST(ExcelStyle, EmptyWorkbookMatchesGoldenPart)
{
    xlsxtest::TempFolder folder;
    auto* style = new QVExcelStyle(xlsxtest::optionValues(0));
    const std::string written = writeStyles(style, folder.path());
    style->release();
    EXPECT_EQ(written,
              xlsxtest::readFile(std::string(VC_FIXTURES_DIR) + "/xlsx/styles-empty-workbook.xml"));
}

TEST(ExcelStyle, PartListsCollectedEntriesInSectionOrder)
{
    // FormatStyle 1: no wrapped text.
    xlsxtest::TempFolder folder;
    auto* style = new QVExcelStyle(xlsxtest::optionValues(1));
    collectCode(style, "0.00_ ");
    collectCode(style, "0%");
    const int font = collectFont(style, 9, "Courier", 0, false);
    style->collectCellXfs(177, font, 0, QVExcel_CreateExcelXFAlignment("center", "center", true));
    const std::string xml = writeStyles(style, folder.path());
    style->release();

    EXPECT_NE(xml.find("<numFmts count=\"2\"><numFmt numFmtId=\"176\" formatCode=\"0.00_ \"/>"
                       "<numFmt numFmtId=\"177\" formatCode=\"0%\"/></numFmts><fonts count=\"2\">"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                       "borderId=\"0\" xfId=\"0\" applyAlignment=\"1\"><alignment "
                       "horizontal=\"left\" vertical=\"center\"/></xf><xf numFmtId=\"177\" "
                       "fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
                       "<alignment horizontal=\"center\" vertical=\"center\"/></xf></cellXfs>"
                       "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
                       "builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/>"),
              std::string::npos)
        << xml;
}

TEST(ExcelStyle, PartThatCannotBeWrittenIsReported)
{
    xlsxtest::TempFolder folder;
    auto* style = new QVExcelStyle();
    // The part's place is taken by a folder.
    std::filesystem::create_directories(folder.path() + "/xl/styles.xml");
    QVString* path = newString(folder.path());
    EXPECT_FALSE(style->writeAllStylesToFolder(path));
    path->release();
    // The work folder is a regular file: nothing can be created below it.
    const std::string file = folder.path() + "/plain";
    {
        std::ofstream(file) << "x";
    }
    path = newString(file);
    EXPECT_FALSE(style->writeAllStylesToFolder(path));
    path->release();
    EXPECT_FALSE(style->writeAllStylesToFolder(nullptr));
    style->release();
}

TEST(ExcelStyle, SixteenThreadsCollectWithoutHandingAnIdOutTwice)
{
    constexpr int kThreads = 16;
    constexpr int kRounds = 300;
    constexpr int kFonts = 24;
    constexpr int kCodes = 12;
    auto* style = new QVExcelStyle();
    const char* const horizontals[3] = {"left", "center", "right"};

    struct Seen {
        std::map<int, int> font;       // font key -> id
        std::map<int, int> code;       // code key -> id
        std::map<std::string, int> xf; // (code id, font id, alignment) -> index
    };
    std::vector<Seen> seen(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            QVAutoReleasePoolScope pool;
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                // Each thread walks the keys in its own order.
                const int fontKey = (i * 7 + t) % kFonts;
                const int codeKey = (i * 5 + t * 3) % kCodes;
                const int fontId = collectFont(style, 6.0 + fontKey, "Helvetica", 0, false);
                const int codeId =
                    collectCode(style, ("0." + std::string(codeKey + 1, '0') + "_ ").c_str());
                const char* horizontal = horizontals[i % 3];
                const int xf = style->collectCellXfs(
                    codeId, fontId, 0, QVExcel_CreateExcelXFAlignment(horizontal, "center", true));
                seen[t].font[fontKey] = fontId;
                seen[t].code[codeKey] = codeId;
                seen[t]
                    .xf[std::to_string(codeId) + "/" + std::to_string(fontId) + "/" + horizontal] =
                    xf;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    // Every thread got the same id for the same entry, and different entries different ids.
    std::map<int, int> fonts, codes;
    std::map<std::string, int> xfs;
    for (const Seen& s : seen) {
        for (const auto& [key, id] : s.font) {
            EXPECT_EQ(fonts.emplace(key, id).first->second, id) << "font " << key;
        }
        for (const auto& [key, id] : s.code) {
            EXPECT_EQ(codes.emplace(key, id).first->second, id) << "code " << key;
        }
        for (const auto& [key, id] : s.xf) {
            EXPECT_EQ(xfs.emplace(key, id).first->second, id) << "format " << key;
        }
    }
    auto distinct = [](const auto& map) {
        std::set<int> ids;
        for (const auto& entry : map) {
            ids.insert(entry.second);
        }
        return ids.size();
    };
    EXPECT_EQ(distinct(fonts), fonts.size());
    EXPECT_EQ(distinct(codes), codes.size());
    EXPECT_EQ(distinct(xfs), xfs.size());
    EXPECT_EQ(style->fontCount(), static_cast<long>(fonts.size()) + 1);
    EXPECT_EQ(style->numberFormatCount(), static_cast<long>(codes.size()));
    EXPECT_EQ(style->cellXfCount(), static_cast<long>(xfs.size()) + 1);
    for (const auto& entry : codes) {
        EXPECT_GE(entry.second, 176);
        EXPECT_LT(entry.second, 176 + kCodes);
    }
    style->release();
}
