/*
 * Tests the table of shared strings, from collecting items to the finished xl/sharedStrings.xml
 * and its deflated stream. Collecting gives a batch the index of its first entry and leaves the
 * entries pending; a merge writes the pending ones in order of collection, and the end writes the
 * rest and closes the part. The part has to be begun before a merge or the end can succeed,
 * whereas collecting works at any time. Collecting and merging may come from several threads at
 * once, and the position of an entry in the file must still be the index that was handed out for
 * it. Tests write into temporary folders and compare the part byte for byte or search it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/zip/QVZip.h"
#include "tests/tools/ToolRun.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

using xlsxtest::newRun;
using xlsxtest::optionValues;
using xlsxtest::readFile;
using xlsxtest::TempFolder;

// Stops short of the end of the start tag, after the UTF-8 byte order mark and the declaration. A
// test adds ">" with entries and a closing tag, or "/>" for a table without entries.
const std::string kHead =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
// What a run from newRun writes for its properties under style 0. It has to change together with
// the defaults of newRun.
const std::string kRPr =
    "<rPr><sz val=\"12\"/><color rgb=\"FF000000\"/><rFont val=\"Calibri\"/></rPr>";

// The text goes in as it is, so a caller with special characters must pass them already escaped.
std::string entry(const std::string& text)
{
    return "<si><r>" + kRPr + "<t xml:space=\"preserve\">" + text + "</t></r></si>";
}

// A new list (owned by the caller) of new one-run items with the texts.
QVArray* newItems(const std::vector<std::string>& texts)
{
    auto* items = new QVArray();
    for (const std::string& text : texts) {
        auto* item = new QVExcelStringItem();
        QVExcelRunText* run = newRun(text.c_str());
        item->addRunText(run);
        // The item keeps the run and the list keeps the item, so the local references can go at
        // once. Releasing the list is all that is left to the caller.
        run->release();
        items->addObject(item);
        item->release();
    }
    return items;
}

// Returns the index of the first text; the others follow it without a gap. The list is released
// before anything is written, so the table must hold on to the items by itself until they are
// merged.
int collect(QVExcelSharedStrings* strings, const std::vector<std::string>& texts)
{
    QVArray* items = newItems(texts);
    const int index = strings->collectStringItemsFromArray(items);
    items->release();
    return index;
}

// The caller owns the table. The path string is released as soon as the table is made, so the
// table cannot count on the caller to keep it alive. Style 0 is the default because entry()
// expects the font and size of the run itself.
QVExcelSharedStrings* newTable(const std::string& folder, int formatStyle = 0)
{
    QVAutoReleasePoolScope pool;
    auto* path = new QVString(-1, folder.c_str());
    auto* strings = new QVExcelSharedStrings(path, optionValues(formatStyle));
    path->release();
    return strings;
}

TEST(ExcelSharedStrings, IndexIsTheCountBeforeTheAppend)
{
    TempFolder folder;
    QVExcelSharedStrings* strings = newTable(folder.path());
    EXPECT_EQ(collect(strings, {"a", "b", "c"}), 0);
    EXPECT_EQ(collect(strings, {"d", "e", "f"}), 3);
    // A null list and an empty one both give -1 and take no number, so the count below stays at 6
    // after two batches of three.
    EXPECT_EQ(strings->collectStringItemsFromArray(nullptr), -1);
    auto* empty = new QVArray();
    EXPECT_EQ(strings->collectStringItemsFromArray(empty), -1);
    empty->release();
    EXPECT_EQ(strings->getStringItemCount(), 6);
    strings->release();
}

TEST(ExcelSharedStrings, StreamsEntriesInCollectionOrder)
{
    TempFolder folder;
    QVExcelSharedStrings* strings = newTable(folder.path());
    EXPECT_FALSE(strings->writeInOrderIfReady()); // no part yet
    ASSERT_TRUE(strings->writeStringItemsBegin());
    EXPECT_FALSE(strings->writeInOrderIfReady()); // nothing pending
    collect(strings, {"Total", "Sales"});
    // Writes both pending entries in one go. The second call finds nothing pending and says so
    // with false, which is no error, as the check of hasError below confirms.
    EXPECT_TRUE(strings->writeInOrderIfReady());
    EXPECT_FALSE(strings->writeInOrderIfReady());
    // Collected after the last merge: written by the end, never lost.
    collect(strings, {"Q1"});
    EXPECT_TRUE(strings->writeStringItemsEnd());
    EXPECT_FALSE(strings->hasError());
    EXPECT_EQ(readFile(folder.path() + "/xl/sharedStrings.xml"),
              kHead + ">" + entry("Total") + entry("Sales") + entry("Q1") + "</sst>");
    strings->release();
}

TEST(ExcelSharedStrings, DroppedEntriesKeepTheirNumbersTaken)
{
    TempFolder folder;
    QVExcelSharedStrings* strings = newTable(folder.path());
    // The entries a and b take the numbers 0 and 1 and are then dropped. The next entry still gets
    // 2, because a number once handed out may already stand in a cell and must not come to mean
    // another text.
    EXPECT_EQ(collect(strings, {"a", "b"}), 0);
    strings->dropPending();
    EXPECT_EQ(collect(strings, {"c"}), 2);
    strings->dropPending();
    ASSERT_TRUE(strings->writeStringItemsBegin());
    EXPECT_FALSE(strings->writeInOrderIfReady()); // nothing is left to write
    // Counts the numbers handed out, 3 here, not the entries still waiting, of which there are
    // none.
    EXPECT_EQ(strings->getStringItemCount(), 3);
    strings->release();
}

TEST(ExcelSharedStrings, EmptyTableIsAnEmptySst)
{
    TempFolder folder;
    QVExcelSharedStrings* strings = newTable(folder.path());
    ASSERT_TRUE(strings->writeStringItemsBegin());
    EXPECT_TRUE(strings->writeStringItemsEnd());
    // Without entries the start tag closes itself; there is no separate closing tag.
    EXPECT_EQ(readFile(folder.path() + "/xl/sharedStrings.xml"), kHead + "/>");
    strings->release();
}

TEST(ExcelSharedStrings, PartThatCannotBeOpenedIsReported)
{
    TempFolder folder;
    // A regular file where the work folder should be: "xl" cannot be made below it.
    const std::string blocker = folder.path() + "/file";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // table tries to use its path as a folder.
    std::ofstream(blocker) << "x";
    QVExcelSharedStrings* strings = newTable(blocker);
    EXPECT_FALSE(strings->writeStringItemsBegin());
    EXPECT_TRUE(strings->hasError());
    // Cells still get consistent indices; the flag tells the caller that the part is missing.
    EXPECT_EQ(collect(strings, {"a", "b"}), 0);
    EXPECT_EQ(collect(strings, {"c"}), 2);
    EXPECT_FALSE(strings->writeInOrderIfReady());
    // The end fails as well, since there is no part to finish, and the error flag stays set.
    EXPECT_FALSE(strings->writeStringItemsEnd());
    EXPECT_TRUE(strings->hasError());
    strings->release();
}

TEST(ExcelSharedStrings, FailedWriteIsReportedAtTheEnd)
{
    // Not every platform has this device. Without it the writes could not be made to fail, so the
    // test is skipped, not failed.
    if (!std::filesystem::is_character_file("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to make writes fail";
    }
    TempFolder folder;
    // The part opens, but every byte written to it fails for lack of space.
    std::filesystem::create_directory(folder.path() + "/xl");
    // The link bears the name of the part, so the table opens the device through its usual path
    // and needs no special case for the test.
    std::filesystem::create_symlink("/dev/full", folder.path() + "/xl/sharedStrings.xml");
    QVExcelSharedStrings* strings = newTable(folder.path());
    ASSERT_TRUE(strings->writeStringItemsBegin());
    collect(strings, {std::string(70000, 'x')});
    // The result is left unchecked: the failure may show here or only when buffered bytes are
    // flushed. What counts is that the end reports it.
    strings->writeInOrderIfReady();
    EXPECT_FALSE(strings->writeStringItemsEnd());
    EXPECT_TRUE(strings->hasError());
    // Nothing half made is offered to the zip step.
    ZipReadyFiles ready;
    // A refused request must also leave the list untouched, or packaging would pick up a broken
    // entry.
    EXPECT_FALSE(strings->takeDeflatedPart(&ready));
    EXPECT_TRUE(ready.empty());
    strings->release();
}

// Two tables of one process, made with different options, each write their entries their way.
TEST(ExcelSharedStrings, EntriesFollowTheTableOptions)
{
    TempFolder kept;
    TempFolder plain;
    QVExcelSharedStrings* keptLook = newTable(kept.path(), 0);
    QVExcelSharedStrings* plainLook = newTable(plain.path(), 2);
    for (QVExcelSharedStrings* strings : {keptLook, plainLook}) {
        ASSERT_TRUE(strings->writeStringItemsBegin());
        collect(strings, {"Total"});
        ASSERT_TRUE(strings->writeStringItemsEnd());
        strings->release();
    }
    EXPECT_EQ(readFile(kept.path() + "/xl/sharedStrings.xml"),
              kHead + ">" + entry("Total") + "</sst>");
    // Style 2 writes size 10 and Arial where style 0 keeps the run's 12 and Calibri. The colour is
    // black in both, so it does not tell the two tables apart.
    EXPECT_EQ(readFile(plain.path() + "/xl/sharedStrings.xml"),
              kHead + "><si><r><rPr><sz val=\"10\"/><color rgb=\"FF000000\"/><rFont val=\"Arial\"/>"
                      "</rPr><t xml:space=\"preserve\">Total</t></r></si></sst>");
}

TEST(ExcelSharedStrings, EndingAPartNeverBegunFails)
{
    TempFolder folder;
    QVExcelSharedStrings* strings = newTable(folder.path());
    collect(strings, {"a"});
    // With no part open, the collected entry has nowhere to go. The end must fail instead of
    // reporting success with the entry lost.
    EXPECT_FALSE(strings->writeStringItemsEnd());
    EXPECT_TRUE(strings->hasError());
    strings->release();
}

TEST(ExcelSharedStrings, InvalidTextStillGivesAWellFormedPart)
{
    TempFolder folder;
    QVExcelSharedStrings* strings = newTable(folder.path());
    ASSERT_TRUE(strings->writeStringItemsBegin());
    // In turn: an encoded surrogate, two bytes that cannot start a character, the first two bytes
    // of a three-byte sequence, two control characters that XML 1.0 does not allow, and a valid
    // character that must come through unchanged.
    collect(strings, {"lone \xED\xB0\x80 surrogate", "stray \x80\xFF bytes", "cut \xE2\x82",
                      std::string("ctl \x01\x1B", 6), "fine \xC3\xA9"});
    ASSERT_TRUE(strings->writeStringItemsEnd());
    const std::string path = folder.path() + "/xl/sharedStrings.xml";
    // xmllint exits with 0 only for a well-formed file, and --noout keeps it from printing the
    // document. It judges the whole part, which a search for single texts cannot do.
    const RunResult lint = run({"/usr/bin/xmllint", "--noout", path});
    EXPECT_EQ(lint.status, 0) << lint.err;
    const std::string part = readFile(path);
    EXPECT_NE(part.find(">lone \xEF\xBF\xBD surrogate<"), std::string::npos);
    EXPECT_NE(part.find(">fine \xC3\xA9<"), std::string::npos);
    strings->release();
}

// The texts of the `t` elements of each `si`, in file order.
std::vector<std::string> entryTexts(const std::string& part)
{
    std::vector<std::string> texts;
    size_t at = 0;
    while ((at = part.find("<si>", at)) != std::string::npos) {
        const size_t end = part.find("</si>", at);
        const size_t open = part.find("preserve\">", at);
        // An entry without a text, or one that is cut off, ends the scan. The list then comes out
        // short, and the caller notices by comparing sizes.
        if (end == std::string::npos || open == std::string::npos || open > end) {
            break;
        }
        // 10 is the length of the search text preserve"> itself, so this points at the first
        // character after the tag.
        const size_t textStart = open + 10;
        // Takes the first text of an entry, which is enough here because newItems puts one run
        // into each item.
        texts.push_back(part.substr(textStart, part.find("</t>", textStart) - textStart));
        at = end;
    }
    return texts;
}

TEST(ExcelSharedStrings, ConcurrentCollectorsGetTheirOwnIndices)
{
    TempFolder folder;
    QVExcelSharedStrings* strings = newTable(folder.path());
    ASSERT_TRUE(strings->writeStringItemsBegin());
    constexpr int kThreads = 16;
    constexpr int kBatches = 20;
    std::mutex recordMutex;
    std::map<int, std::string> byIndex;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // run. The rest is shared by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            QVAutoReleasePoolScope pool;
            for (int b = 0; b < kBatches; ++b) {
                std::vector<std::string> texts;
                // Batches of 1, 2 and 3 texts in turn. Over 20 batches that makes 39 texts per
                // thread and 624 in all, with the thread, batch and position in each text so that
                // no two are alike.
                for (int k = 0; k <= b % 3; ++k) {
                    texts.push_back("t" + std::to_string(t) + "b" + std::to_string(b) + "k" +
                                    std::to_string(k));
                }
                // Called outside the lock on purpose: the threads have to race inside the table.
                // The mutex guards nothing but the map of this test.
                const int first = collect(strings, texts);
                {
                    std::lock_guard<std::mutex> lock(recordMutex);
                    for (size_t k = 0; k < texts.size(); ++k) {
                        // emplace leaves an existing key alone, so an index handed out twice would
                        // make the map smaller than the count and fail the size check below.
                        byIndex.emplace(first + static_cast<int>(k), texts[k]);
                    }
                }
                // Every fifth batch also merges, so that writing overlaps with collecting in other
                // threads. A false result is fine, as another thread may already have written
                // everything.
                if (b % 5 == 0) {
                    strings->writeInOrderIfReady();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Writes whatever the last merges left pending; after this the file must hold every entry.
    ASSERT_TRUE(strings->writeStringItemsEnd());
    const std::vector<std::string> texts =
        entryTexts(readFile(folder.path() + "/xl/sharedStrings.xml"));
    const int total = strings->getStringItemCount();
    ASSERT_EQ(static_cast<int>(byIndex.size()), total); // every index handed out once
    ASSERT_EQ(static_cast<int>(texts.size()), total);
    for (const auto& [index, text] : byIndex) {
        // Cells refer to an entry by its position in the file, so the text at each position must
        // be the one whose collector was given that index.
        ASSERT_EQ(texts[static_cast<size_t>(index)], text) << "index " << index;
    }
    strings->release();
}

// The part is deflated while workers merge, and the stream handed to packaging is the one the
// zip step would make from the finished file.
TEST(ExcelSharedStrings, PartDeflatedWhileWrittenIsTheZipStepsStream)
{
    TempFolder folder;
    QVExcelSharedStrings* strings = newTable(folder.path());
    ASSERT_TRUE(strings->writeStringItemsBegin());
    // Enough text for several read-backs while merging (about 0.9 MB), from four workers.
    constexpr int kThreads = 4;
    constexpr int kBatches = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            QVAutoReleasePoolScope pool;
            for (int b = 0; b < kBatches; ++b) {
                std::vector<std::string> texts;
                // Four workers with 40 batches of 40 texts make 6400 entries. The number jumps
                // about (0, then 7919 % 1009 = 856) and 0 to 16 letters follow it, so neighbouring
                // entries differ in content and length.
                for (int k = 0; k < 40; ++k) {
                    texts.push_back("worker " + std::to_string(t) + " batch " + std::to_string(b) +
                                    " text " + std::to_string(k * 7919 % 1009) + " " +
                                    std::string(static_cast<size_t>(k % 17), 'q'));
                }
                collect(strings, texts);
                strings->writeInOrderIfReady();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Collected after the last merge, so these bytes can reach the file and the stream only
    // through the end.
    collect(strings, {"written at the end"});
    ASSERT_TRUE(strings->writeStringItemsEnd());

    ZipReadyFiles ready;
    ASSERT_TRUE(strings->takeDeflatedPart(&ready));
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].entryName, "xl/sharedStrings.xml");
    const std::string path = folder.path() + "/xl/sharedStrings.xml";
    ZipDeflatedFile whole;
    // The finished file, deflated in one go, is the reference. The stream built up piece by piece
    // must equal it in size, checksum and every byte, not merely unpack to the same content.
    ASSERT_TRUE(ZipDeflateFile(path.c_str(), 64u << 20, &whole));
    // Guards the test itself: with a much smaller part, little or nothing would be read back while
    // the workers are still merging.
    EXPECT_GT(whole.size, 800000u);
    EXPECT_TRUE(ready[0].file.ok);
    EXPECT_EQ(ready[0].file.size, whole.size);
    EXPECT_EQ(ready[0].file.crc, whole.crc);
    EXPECT_TRUE(ready[0].file.data == whole.data);
    EXPECT_TRUE(ZipReadyFileMatches(&ready[0], path.c_str()));
    // Handed over once.
    EXPECT_FALSE(strings->takeDeflatedPart(&ready));
    // The refused second request adds nothing, so the list still holds the one entry.
    EXPECT_EQ(ready.size(), 1u);
    strings->release();
}

} // namespace
