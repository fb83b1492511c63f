/*
 * Checks the item that stands for one source file on its way to conversion: its page list, output
 * path, options, and the texts shown for it. Tests that touch settings or the download folder run
 * in a fixture with its own home, because items read the settings store when they are made and a
 * chosen format is written back for the next item. The free-standing tests cover range parsing and
 * size texts, which depend on their arguments alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/items/QVSourceFileItem.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/settings/QVSettingsStore.h"
#include "tests/app/ScopedConfigHome.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnvironment;
using testsupport::TempFolder;

std::string fixture(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/items/" + name;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool existsAt(const std::string& path)
{
    struct stat st;
    // True for folders as well as files; the download folder is checked with it.
    return stat(path.c_str(), &st) == 0;
}

// A fresh home: settings, user-dirs.dirs and the download folder all inside one test folder.
class ItemTest : public ::testing::Test {
protected:
    ItemTest()
        : folder_("items-item"), home_("HOME", folder_.path()), config_(folder_.path() + "/config")
    { }
    // Comes first because the other two members take their paths from it. They are destroyed
    // before it, so the environment is put back before the folder goes.
    TempFolder folder_;
    ScopedEnvironment home_;
    apptest::ScopedConfigHome config_;
};

// Both ends are included and the direction follows from them: seq(8, 1) counts down from 8 to 1,
// and equal ends give a single value.
std::vector<int64_t> seq(int64_t from, int64_t to)
{
    std::vector<int64_t> out;
    for (int64_t v = from; from <= to ? v <= to : v >= to; v += from <= to ? 1 : -1) {
        out.push_back(v);
    }
    return out;
}

// Ends of a range are pulled into 1 to 10, but a single page outside is dropped: "2000000000-9"
// gives 10, 9, while "12" gives nothing. A missing end acts like 0 and becomes 1, so "8-" counts
// down to 1. Order and duplicates are kept, since "1-3,2" yields page 2 twice. Numbers too long
// for 64 bits must behave like other large ones.
TEST(QVSourceFileItemRangeTest, CustomRangesOfTenPages)
{
    const struct {
        const char* text;
        std::vector<int64_t> pages;
    } cases[] = {
        {"3-1", {3, 2, 1}},
        {"2-2", {2}},
        {"0-3", {1, 2, 3}},
        {"8-", seq(8, 1)},
        {"-3", {1, 2, 3}},
        {"1,1", {1, 1}},
        {"1-3,2", {1, 2, 3, 2}},
        {"12", {}},
        {"1-2-3", {}},
        {"abc", {}},
        {" 4", {4}},
        {"2x,5", {2, 5}},
        {"1-2000000000", seq(1, 10)},
        {"2000000000-9", {10, 9}},
        {"999999999999999999999999999999", {}},
        {"999999999999999999999999999999-8", seq(10, 8)},
        {"3-999999999999999999999999999999", seq(3, 10)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVSourceFileItem::PageIndexesForRange(c.text, 10), c.pages) << c.text;
    }
    EXPECT_TRUE(QVSourceFileItem::PageIndexesForRange("1-5", 0).empty());
}

TEST_F(ItemTest, PageListByRangeType)
{
    auto item = QVSourceFileItem::initWithPath(fixture("ten-pages.pdf"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->sourcePages(), 10);
    EXPECT_EQ(item->outputPDFPageIndexs(), seq(1, 10));
    // Type 0 ignores the text and takes all pages, type 1 reads it, and the unknown type 2 gives
    // none. With type 1 an empty text means page 1.
    const struct {
        int64_t type;
        const char* text;
        std::vector<int64_t> pages;
    } cases[] = {
        {1, "", {1}}, {1, "All Pages", seq(1, 10)}, {1, "4-2", {4, 3, 2}},
        {2, "1", {}}, {0, "3", seq(1, 10)},
    };
    for (const auto& c : cases) {
        item->setSettings_pageRangeType(c.type);
        item->setSettings_customPageRange(c.text);
        EXPECT_EQ(item->outputPDFPageIndexs(), c.pages) << c.type << " " << c.text;
    }
    // A file that does not open has no pages, whatever the range.
    auto broken = QVSourceFileItem::initWithPath(fixture("text-named.pdf"));
    // An item is made although the file is no readable PDF; only the page count shows it.
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->sourcePages(), 0);
    broken->setSettings_pageRangeType(1);
    broken->setSettings_customPageRange("");
    EXPECT_TRUE(broken->outputPDFPageIndexs().empty());
}

TEST_F(ItemTest, ProtectedFileCountsPagesWithItsPassword)
{
    auto item = QVSourceFileItem::initWithPath(fixture("user-password.pdf"));
    ASSERT_NE(item, nullptr);
    // A locked file still gives an item, with 0 pages until the password is set; setting it brings
    // the count up to date.
    EXPECT_EQ(item->sourcePages(), 0);
    EXPECT_EQ(item->sourceFileIcon(), "icon_pdf_pw");
    item->setSourcePassword(std::string("user"));
    EXPECT_EQ(item->sourcePages(), 1);
    auto plain = QVSourceFileItem::initWithPath(fixture("plain.pdf"));
    EXPECT_EQ(plain->sourceFileIcon(), "icon_pdf");
}

TEST_F(ItemTest, OutputNamesAreUnique)
{
    const std::string downloads = folder_.path() + "/Fetched";
    // The scoped config home only names this folder, so the test makes it before putting
    // user-dirs.dirs there.
    ASSERT_EQ(mkdir((folder_.path() + "/config").c_str(), 0700), 0);
    writeFile(folder_.path() + "/config/user-dirs.dirs",
              "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    const std::string src = folder_.path() + "/src";
    ASSERT_EQ(mkdir(src.c_str(), 0700), 0);
    // One byte is enough: the output name is built from the path, not from the content.
    writeFile(src + "/report.pdf", "x");
    writeFile(src + "/a.b.pdf", "x");

    auto report = QVSourceFileItem::initWithPath(src + "/report.pdf");
    report->setSettings_outputFormat("Comma-Separated Values(.csv)");
    ASSERT_EQ(report->outputFileFormat(), "csv");
    // A csv conversion gets a folder, named after the file and the format, where xlsx gets a file
    // with an extension.
    EXPECT_EQ(report->newOutputPath(), downloads + "/report_csv");
    EXPECT_TRUE(existsAt(downloads)); // made when missing
    ASSERT_EQ(mkdir((downloads + "/report_csv").c_str(), 0700), 0);
    // The name is taken now, so a number follows. There is no dot in it, and the number goes to
    // the end.
    EXPECT_EQ(report->newOutputPath(), downloads + "/report_csv 2");
    // The item remembers the path it last handed out.
    EXPECT_EQ(*report->outputPath(), downloads + "/report_csv 2");

    auto ab = QVSourceFileItem::initWithPath(src + "/a.b.pdf");
    ab->setSettings_outputFormat("Microsoft Excel(.xlsx)");
    EXPECT_EQ(ab->newOutputPath(), downloads + "/a.b.xlsx");
    ab->setSettings_outputFormat("Web Source File(.html)");
    ASSERT_EQ(ab->outputFileFormat(), "html");
    EXPECT_EQ(ab->newOutputPath(), downloads + "/a.b_html");
    ASSERT_EQ(mkdir((downloads + "/a.b_html").c_str(), 0700), 0);
    // The number goes in front of the last dot, even in a folder name: "a.b_html" is split into
    // "a" and ".b_html".
    EXPECT_EQ(ab->newOutputPath(), downloads + "/a 2.b_html");
}

TEST_F(ItemTest, DownloadsWithoutUserDirsIsInHome)
{
    // No user-dirs.dirs exists in this home, so the fallback is used, and the call also makes the
    // folder.
    EXPECT_EQ(QVSourceFileItem::DownloadsFolder(), folder_.path() + "/Downloads");
    EXPECT_TRUE(existsAt(folder_.path() + "/Downloads"));
}

TEST_F(ItemTest, ChosenFormatBecomesTheNextItemsFormat)
{
    auto first = QVSourceFileItem::initWithPath(fixture("plain.pdf"));
    EXPECT_EQ(first->settings_outputFormat(), "Microsoft Excel(.xlsx)");
    EXPECT_EQ(first->outputFileFormat(), "xlsx");
    // Setting the format also stores it, which is how the second item, made afterwards, comes to
    // start with Word.
    first->setSettings_outputFormat("Microsoft Word(.docx)");
    auto second = QVSourceFileItem::initWithPath(fixture("plain.pdf"));
    EXPECT_EQ(second->settings_outputFormat(), "Microsoft Word(.docx)");
    // A title the table does not know converts to xlsx.
    second->setSettings_outputFormat("Nonsense");
    EXPECT_EQ(second->outputFileFormat(), "xlsx");
}

// Each key set off its default before the item is made reaches its options field.
TEST_F(ItemTest, EverySettingReachesItsOptionsField)
{
    QVSettingsStore& store = QVSettingsStore::standard();
    // Each field is read as a double so that one table can hold switches, numbers and fractions.
    // The quality is expected as double(0.3f) because the float 0.3 widened to double is not equal
    // to 0.3. Note that kQVKeyExcelIsEachPageSheet set to true turns allInOneSheet on.
    const struct {
        const char* key;
        QVSettingsValue value;
        std::function<double(const QVPDFOptions&)> field;
        double expected;
    } rows[] = {
        {kQVKeyWordMergeParagraphs, false, [](auto& o) { return o.wordOptions->isMergeParagraphs; },
         0},
        {kQVKeyWordTrimBlankSpace, false,
         [](auto& o) { return o.wordOptions->isTrimmingBlankSpaceCharacters; }, 0},
        {kQVKeyWordShapeToImage, true, [](auto& o) { return o.wordOptions->enableShapeToImage; },
         1},
        {kQVKeyWordMergeIntersectImages, false,
         [](auto& o) { return o.wordOptions->enableMergeIntersectImages; }, 0},
        {kQVKeyExcelFormatStyle, int32_t(2), [](auto& o) { return o.excelOptions->formatStyle; },
         2},
        {kQVKeyExcelThousandSeparator, int32_t(3),
         [](auto& o) { return o.excelOptions->thousandSeparator; }, 3},
        {kQVKeyExcelOverlapText, int32_t(1), [](auto& o) { return o.excelOptions->overlapText; },
         1},
        {kQVKeyExcelIsEachPageSheet, true, [](auto& o) { return o.excelOptions->allInOneSheet; },
         1},
        {kQVKeyExcelAllInOneSheetAddToRow, false,
         [](auto& o) { return o.excelOptions->allInOneSheetAddToRow; }, 0},
        {kQVKeyImageFormat, int32_t(4), [](auto& o) { return o.imageOptions->formatIndex; }, 4},
        {kQVKeyImageDPI, int32_t(600), [](auto& o) { return o.imageOptions->dpi; }, 600},
        {kQVKeyImageQuality, 0.3f, [](auto& o) { return o.imageOptions->quality; }, double(0.3f)},
        {kQVKeyHTMLLayoutMode, int32_t(1), [](auto& o) { return o.wordOptions->htmlLayoutMode; },
         1},
        {kQVKeyHTMLNavigationBar, int32_t(0),
         [](auto& o) { return o.wordOptions->htmlNavigationBar; }, 0},
        {kQVKeyHTMLMergeResource, int32_t(3),
         [](auto& o) { return o.wordOptions->htmlMergeResource; }, 3},
        {kQVKeyHTMLTextflowParagraph, int32_t(1),
         [](auto& o) { return o.wordOptions->htmlTextFlowParagraph; }, 1},
        {kQVKeyOCREnabled, true, [](auto& o) { return o.ocrEnabled; }, 1},
        {kQVKeyOCRImageDPI, int32_t(96), [](auto& o) { return o.ocrOptions->dpi; }, 96},
        {kQVKeyOCRPreprocessing, false, [](auto& o) { return o.ocrOptions->preprocessing; }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        auto before = QVSourceFileItem::initWithPath(fixture("plain.pdf"));
        // Guards the table: were the default equal to the expected value, the row would pass even
        // with its key never read. Values stay stored from row to row, so no two rows may feed the
        // same field.
        EXPECT_NE(row.field(*before->convertOpts()), row.expected) << "default equals the row";
        store.setValue(row.key, row.value);
        // A new item is needed, as the one made before keeps the options it started with.
        auto after = QVSourceFileItem::initWithPath(fixture("plain.pdf"));
        EXPECT_EQ(row.field(*after->convertOpts()), row.expected);
        // No key in the table sets this one; it must stay 10 whichever row is applied.
        EXPECT_FLOAT_EQ(after->convertOpts()->ocrOptions->minConfidence, 10.0f);
    }
}

TEST_F(ItemTest, LanguagesAreCutAt127Bytes)
{
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kQVKeyOCRLanguagePrimary, std::string("deu"));
    store.setValue(kQVKeyOCRLanguageSecondary, std::string(200, 'x'));
    auto item = QVSourceFileItem::initWithPath(fixture("plain.pdf"));
    const std::string languages = item->convertOpts()->ocrOptions->language;
    EXPECT_EQ(languages.size(), 127u);
    // The two languages are joined by a plus sign before the cut: "deu+" takes 4 bytes, which
    // leaves 123 of the 200 for the second.
    EXPECT_EQ(languages, "deu+" + std::string(123, 'x'));
    // The password never reaches the settings.
    item->setSourcePassword(std::string("s3cret-pass"));
    // Writes pending settings out first; without it the search would read a file that may lack the
    // latest values.
    store.synchronize();
    EXPECT_EQ(testsupport::readFile(store.filePath()).find("s3cret-pass"), std::string::npos);
}

TEST(QVSourceFileItemSizeTest, SizeTexts)
{
    // KB are cut to whole numbers and MB are not: 1500 / 1024 = 1.46 shows as 1.0, but 1572864 /
    // 1048576 as 1.5. One byte below a GB is 1023.999 MB, which rounds to 1024.0. The unit changes
    // exactly at 1048576 and 1073741824.
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 KB"},          {1500, "1.0 KB"},          {1048575, "1023.0 KB"},
        {1048576, "1.0 MB"},    {1572864, "1.5 MB"},       {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"}, {3221225472ull, "3.0 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVSourceFileItem::SizeString(c.bytes), c.text) << c.bytes;
    }
    EXPECT_EQ(QVSourceFileItem::FileSizeAtPath("/nonexistent/x.pdf"), "");
}

TEST_F(ItemTest, InfoAndStatusTexts)
{
    // Twelve pages padded to 1.5 MB: padding before a repeated cross-reference tail keeps the
    // file readable.
    std::string bytes = testsupport::readFile(fixture("twelve-pages.pdf"));
    // The last startxref is the one a reader starts from. The offset after it stays right in the
    // copy, because the padding is added behind the old content and moves nothing.
    const size_t tail = bytes.rfind("startxref");
    ASSERT_NE(tail, std::string::npos);
    const std::string trailer = bytes.substr(tail);
    // The percent sign makes the padding a PDF comment. The 3 stands for the bytes around it, a
    // newline and the percent sign before and a newline after, so that the total comes to 1572864.
    bytes += "\n%" + std::string(1572864 - bytes.size() - trailer.size() - 3, 'p') + "\n";
    bytes += trailer;
    ASSERT_EQ(bytes.size(), 1572864u);
    const std::string path = folder_.path() + "/big.pdf";
    writeFile(path, bytes);
    auto item = QVSourceFileItem::initWithPath(path);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->fileSize(), 1572864u);
    EXPECT_EQ(item->sourceInfo(), "12 Pages, 1.5 MB");

    EXPECT_EQ(item->conversionOptions(), "All Pages, XLSX, Ready!");
    EXPECT_FALSE(item->outputFileIconEnable());
    const std::string out = folder_.path() + "/big.xlsx";
    // The status is worked out on each call from the output path, the file on disk and the stored
    // error. A path without a file reads as failed, and once the file exists it reads as success.
    item->setOutputPath(out);
    EXPECT_EQ(item->conversionOptions(), "All Pages, XLSX, Failed!");
    writeFile(out, "done");
    EXPECT_EQ(item->conversionOptions(), "All Pages, XLSX, Success!");
    EXPECT_TRUE(item->outputFileIconEnable());
    // A stored error is a failure even when an older output is there.
    item->setConversionError(std::string("The PDF document cannot be opened."));
    EXPECT_EQ(item->conversionOptions(), "All Pages, XLSX, Failed!");
    item->setSettings_pageRangeType(1);
    item->setSettings_customPageRange("1-3");
    // With the error cleared, the file on disk decides again, and the custom range now replaces
    // "All Pages".
    item->setConversionError(std::nullopt);
    EXPECT_EQ(item->conversionOptions(), "1-3, XLSX, Success!");
}

TEST_F(ItemTest, FolderGivesOneItemPerFile)
{
    const std::string dir = folder_.path() + "/batch";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    // Written in reverse order, so the sorted result below cannot come from the order of creation.
    writeFile(dir + "/b.pdf", testsupport::readFile(fixture("plain.pdf")));
    writeFile(dir + "/a.pdf", testsupport::readFile(fixture("plain.pdf")));
    writeFile(dir + "/sub/c.pdf", "x");
    auto items = QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(dir);
    // The folder sub is neither an item itself nor searched, which leaves out c.pdf.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->sourcePath(), dir + "/a.pdf");
    EXPECT_EQ(items[1]->sourcePath(), dir + "/b.pdf");
    // A path to a single file gives a list of one; a missing path gives an empty list here and
    // null from initWithPath.
    EXPECT_EQ(QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(dir + "/a.pdf").size(),
              1u);
    EXPECT_TRUE(QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(dir + "/none").empty());
    EXPECT_EQ(QVSourceFileItem::initWithPath(dir + "/none"), nullptr);
}

} // namespace
