/*
 * Checks typed reading of settings and the choice of free output paths. The settings tests put a
 * value in a store, read it through a typed reader, then look at what the store or its file holds,
 * because reading an absent key also writes its default. Some use a store on an explicit path,
 * others the shared one found through the config folder. The path tests replace the disk with a
 * predicate, except the last, which uses real files and folders.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/utilities/QVCUtilities.h"
#include "tests/app/ScopedConfigHome.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

using apptest::ScopedConfigHome;

// Names the typed reader a table row calls, so that one loop can drive functions with different
// signatures.
enum class Reader { Bool, Int, Integer, Float, String };

// One read: what is stored before it (nothing for an absent key), the reader and its default,
// what it answers, and what the file holds for the key afterwards (nothing: still absent).
struct ReadCase {
    const char* name;
    std::optional<QVSettingsValue> stored;
    Reader reader;
    // May be empty only for the String reader; read() takes the value out unchecked for the
    // others, and its type must be the reader's own.
    std::optional<QVSettingsValue> defaultValue;
    std::optional<QVSettingsValue> answer;
    std::optional<QVSettingsValue> storedAfter;
};

// Calls the reader chosen by the row and wraps its answer in one common type, so the caller can
// compare type and value together.
std::optional<QVSettingsValue> read(QVSettingsStore& store, const ReadCase& c)
{
    const std::string key = "key";
    switch (c.reader) {
    case Reader::Bool:
        // The alternative must match exactly: std::get throws if a row gives, say, an int32_t
        // default to the Bool reader.
        return QVCUtilities::boolValueForKey(store, key, std::get<bool>(*c.defaultValue));
    case Reader::Int:
        return QVCUtilities::intValueForKey(store, key, std::get<int32_t>(*c.defaultValue));
    case Reader::Integer:
        return QVCUtilities::integerValueForKey(store, key, std::get<int64_t>(*c.defaultValue));
    case Reader::Float:
        return QVCUtilities::floatValueForKey(store, key, std::get<float>(*c.defaultValue));
    case Reader::String: {
        std::optional<std::string> defaultText;
        // An absent default is passed on as absent, since "no default" and an empty text are
        // different requests.
        if (c.defaultValue) {
            defaultText = std::get<std::string>(*c.defaultValue);
        }
        std::optional<std::string> text = QVCUtilities::stringValueForKey(store, key, defaultText);
        // The reader has no text to give, which happens without a default or when the stored value
        // is not text.
        if (!text) {
            return std::nullopt;
        }
        return QVSettingsValue(*text);
    }
    }
    // Reached only for a value outside the enumerators; each case above returns.
    return std::nullopt;
}

// Strict equality for expected and actual values: same presence, same type, and for floats the
// same bits.
bool sameValue(const std::optional<QVSettingsValue>& a, const std::optional<QVSettingsValue>& b)
{
    // With at least one side absent, the two are the same only if both are.
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    // A stored bool true and an int 1 count as different, so a reader that changed the type in the
    // store is caught.
    if (a->index() != b->index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&*a)) {
        const float fb = std::get<float>(*b);
        // Bits are compared because NaN is never equal to itself under ==, and the range test
        // below stores one and expects it back.
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return *a == *b;
}

TEST(QVCUtilitiesTest, TypedReadersAnswerAndStoreDefaults)
{
    using V = QVSettingsValue;
    const std::optional<V> none;
    // An absent key takes the default and stores it; a present one is converted for the answer
    // only and keeps its stored type. Reading 2.9 as int gives 2, 1e20 stops at the int32_t
    // maximum, and " 72 dpi" gives its leading number 72. A number read as a string answers
    // nothing, even though the row has a default "x".
    const ReadCase cases[] = {
        {"absent bool, default YES", none, Reader::Bool, V(true), V(true), V(true)},
        {"stored YES, default NO", V(true), Reader::Bool, V(false), V(true), V(true)},
        {"absent int", none, Reader::Int, V(int32_t{144}), V(int32_t{144}), V(int32_t{144})},
        {"absent integer", none, Reader::Integer, V(int64_t{1} << 40), V(int64_t{1} << 40),
         V(int64_t{1} << 40)},
        {"absent float", none, Reader::Float, V(0.92f), V(0.92f), V(0.92f)},
        {"absent string with default", none, Reader::String,
         V(std::string("Microsoft Excel(.xlsx)")), V(std::string("Microsoft Excel(.xlsx)")),
         V(std::string("Microsoft Excel(.xlsx)"))},
        {"absent string without default", none, Reader::String, none, none, none},
        {"stored number read as string", V(int32_t{3}), Reader::String, V(std::string("x")), none,
         V(int32_t{3})},
        {"stored string read as string", V(std::string("eng")), Reader::String, none,
         V(std::string("eng")), V(std::string("eng"))},
        {"stored float read as int", V(2.9f), Reader::Int, V(int32_t{0}), V(int32_t{2}), V(2.9f)},
        {"huge float read as int", V(1e20f), Reader::Int, V(int32_t{0}),
         V(std::numeric_limits<int32_t>::max()), V(1e20f)},
        {"stored text read as int", V(std::string(" 72 dpi")), Reader::Int, V(int32_t{0}),
         V(int32_t{72}), V(std::string(" 72 dpi"))},
        {"stored bool read as integer", V(true), Reader::Integer, V(int64_t{5}), V(int64_t{1}),
         V(true)},
        {"stored int read as float", V(int32_t{300}), Reader::Float, V(0.0f), V(300.0f),
         V(int32_t{300})},
        {"stored zero read as bool", V(int32_t{0}), Reader::Bool, V(true), V(false), V(int32_t{0})},
        {"stored text YES read as bool", V(std::string("YES")), Reader::Bool, V(false), V(true),
         V(std::string("YES"))},
        {"stored text no read as bool", V(std::string("no")), Reader::Bool, V(true), V(false),
         V(std::string("no"))},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so a default stored by one can't be found by the next.
        TempFolder folder("defaults");
        ASSERT_TRUE(folder.ok());
        // The gridmason folder does not exist yet, so the first write has to create it.
        const std::string path = folder / "gridmason/settings";
        {
            // The inner block ends this store before a second one opens the same file.
            QVSettingsStore store(path);
            if (c.stored) {
                store.setValue("key", *c.stored);
                // Puts the value on disk before the read; if that fails, the row proves nothing,
                // so the test stops.
                ASSERT_TRUE(store.synchronize());
            }
            EXPECT_TRUE(sameValue(read(store, c), c.answer));
        }
        // What the reader left is in the file, not only in memory.
        QVSettingsStore restarted(path);
        // For a row without a stored value or default, this also proves that the key was not
        // created.
        EXPECT_TRUE(sameValue(restarted.valueForKey("key"), c.storedAfter));
    }
}

// A hand-edited number outside its setting's range is clamped into it when read, whatever its
// type in the file; the file keeps what it holds, and a key without a range is not touched.
TEST(QVCUtilitiesTest, NumbersAreKeptWithinTheirRangesWhenRead)
{
    using V = QVSettingsValue;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Conversion comes first, then the clamp: "-5 dpi" becomes -5 and is raised to 36. Each key
    // has its own limits, so -300 gives 36 for the image DPI but 48 for the OCR one. NaN, which
    // compares with nothing, ends at the lower limit 0.1. The layout mode has no range, so
    // 1000000000 passes unchanged.
    const struct {
        const char* key;
        QVSettingsValue stored;
        Reader reader;
        QVSettingsValue answer;
    } cases[] = {
        {kQVKeyImageDPI, V(int32_t{-300}), Reader::Int, V(int32_t{36})},
        {kQVKeyImageDPI, V(int32_t{1000000000}), Reader::Int, V(int32_t{1200})},
        {kQVKeyImageDPI, V(int64_t{-1} << 40), Reader::Int, V(int32_t{36})},
        {kQVKeyImageDPI, V(std::string("-5 dpi")), Reader::Int, V(int32_t{36})},
        {kQVKeyImageDPI, V(int32_t{216}), Reader::Int, V(int32_t{216})},
        {kQVKeyOCRImageDPI, V(int32_t{-300}), Reader::Int, V(int32_t{48})},
        {kQVKeyOCRImageDPI, V(1e9f), Reader::Int, V(int32_t{600})},
        {kQVKeyConversionImageDPI, V(int64_t{1000000000}), Reader::Integer, V(int64_t{1200})},
        {kQVKeyConversionImageDPI, V(int32_t{0}), Reader::Integer, V(int64_t{36})},
        {kQVKeyImageQuality, V(5.0f), Reader::Float, V(1.0f)},
        {kQVKeyImageQuality, V(-1.0f), Reader::Float, V(0.1f)},
        {kQVKeyImageQuality, V(nan), Reader::Float, V(0.1f)},
        {kQVKeyImageQuality, V(0.6f), Reader::Float, V(0.6f)},
        {kQVKeyHTMLLayoutMode, V(int32_t{1000000000}), Reader::Int, V(int32_t{1000000000})},
    };
    for (const auto& c : cases) {
        // The brackets make the right side a std::string first; without them this would add two
        // char pointers, which does not compile.
        SCOPED_TRACE(c.key + (" " + QVSettingsStore::serialize({{"v", c.stored}})));
        TempFolder folder("defaults");
        ASSERT_TRUE(folder.ok());
        QVSettingsStore store(folder / "settings");
        store.setValue(c.key, c.stored);
        std::optional<QVSettingsValue> answer;
        switch (c.reader) {
        case Reader::Int:
            // The key is always present here, so the default passed must not show up in an answer.
            answer = QVCUtilities::intValueForKey(store, c.key, 144);
            break;
        case Reader::Integer:
            answer = QVCUtilities::integerValueForKey(store, c.key, 144);
            break;
        // Stands for Float; the table has no Bool or String rows, and one added would be read as a
        // float.
        default:
            answer = QVCUtilities::floatValueForKey(store, c.key, 0.92f);
        }
        EXPECT_TRUE(sameValue(answer, c.answer));
        // The clamp applies to the answer only, so the out-of-range value must still be there,
        // with its original type.
        EXPECT_TRUE(sameValue(store.valueForKey(c.key), c.stored));
    }
}

TEST(QVCUtilitiesTest, DefaultsSurviveARestartThroughTheConfigFolder)
{
    TempFolder folder("defaults");
    ASSERT_TRUE(folder.ok());
    // Leads the shared store to this test's folder, so the user's own settings are neither read
    // nor written.
    ScopedConfigHome config(folder.path());
    // These first reads find no keys, so each answers its default and stores it for the second
    // half of the test.
    EXPECT_TRUE(
        QVCUtilities::boolValueForKey(kQVKeyWordMergeParagraphs, kQVDefaultWordMergeParagraphs));
    EXPECT_EQ(QVCUtilities::intValueForKey(kQVKeyImageDPI, kQVDefaultImageDPI), 144);
    EXPECT_EQ(QVCUtilities::floatValueForKey(kQVKeyImageQuality, 0.92f), 0.92f);
    EXPECT_EQ(
        QVCUtilities::stringValueForKey(kQVKeyOutputFormat, std::string("Microsoft Excel(.xlsx)")),
        "Microsoft Excel(.xlsx)");
    // Without a default there is nothing to store, so this key must stay absent, which is checked
    // after the restart.
    EXPECT_EQ(QVCUtilities::stringValueForKey(kQVKeyOCRLanguagePrimary, std::nullopt),
              std::nullopt);

    // Drops the shared store, so the reads below have to load the file again.
    QVSettingsStore::resetStandard(); // a restart
    EXPECT_TRUE(QVCUtilities::boolValueForKey(kQVKeyWordMergeParagraphs, false));
    // The defaults now differ from the first round: an answer of 144 and not 72 can only come from
    // the file.
    EXPECT_EQ(QVCUtilities::intValueForKey(kQVKeyImageDPI, 72), 144);
    EXPECT_EQ(QVCUtilities::floatValueForKey(kQVKeyImageQuality, 0.3f), 0.92f);
    EXPECT_EQ(QVCUtilities::stringValueForKey(kQVKeyOutputFormat, std::string("x")),
              "Microsoft Excel(.xlsx)");
    EXPECT_FALSE(QVSettingsStore::standard().hasKey(kQVKeyOCRLanguagePrimary));
    // Each line holds a type letter, the key and the value, split by tabs. Lines are in key order,
    // not write order: the Word setting was stored first but comes last.
    EXPECT_EQ(testsupport::readFile(folder / "gridmason/settings"),
              "gridmason-settings 1\n"
              "i\tSetting_Key_Halvern_Image_ImageDPI\t144\n"
              "f\tSetting_Key_Halvern_Image_ImageQuality\t0.92\n"
              "s\tSetting_Key_Halvern_OutputFormat\tMicrosoft Excel(.xlsx)\n"
              "b\tSetting_Key_Halvern_Word_isMergeParagraphs\t1\n");
}

TEST(QVCUtilitiesTest, DamagedSettingsGiveTheDefaults)
{
    TempFolder folder("defaults");
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(mkdir((folder / "gridmason").c_str(), 0700), 0);
    // "7x" is not a whole number, though it begins like one. The file reader is stricter than the
    // conversion of stored text, where " 72 dpi" is read as 72.
    ASSERT_TRUE(testsupport::writeFile(
        folder / "gridmason/settings",
        "gridmason-settings 1\ni\tSetting_Key_Halvern_Image_ImageDPI\t7x\n"));
    // Set only after the damaged file is in place, so the store meets it on its first load.
    ScopedConfigHome config(folder.path());
    EXPECT_EQ(QVCUtilities::intValueForKey("Setting_Key_Halvern_Image_ImageDPI", 144), 144);
    // The unreadable content is kept, byte for byte, under another name, so a user can still
    // recover it.
    EXPECT_EQ(testsupport::readFile(folder / "gridmason/settings.damaged"),
              "gridmason-settings 1\ni\tSetting_Key_Halvern_Image_ImageDPI\t7x\n");
}

TEST(QVCUtilitiesTest, NewPathIsTheFirstFreeNumberedName)
{
    // A free path is answered as it is, even if its number 2 is taken. Only the last dot of the
    // last component splits off an extension: archive.tar.gz becomes "archive.tar 2.gz". A dot in
    // a folder name, at the start of a name or at its end does not count, so the number goes last
    // there. A closing slash is dropped.
    const struct {
        std::string path;
        std::set<std::string> taken;
        std::string expected;
    } cases[] = {
        {"/out/report.xlsx", {"/out/report.xlsx", "/out/report 2.xlsx"}, "/out/report 3.xlsx"},
        {"/out/report.xlsx", {"/out/report 2.xlsx"}, "/out/report.xlsx"},
        {"/out/report_csv", {"/out/report_csv"}, "/out/report_csv 2"},
        {"/out/Images/", {"/out/Images", "/out/Images 2"}, "/out/Images 3"},
        {"/out/archive.tar.gz", {"/out/archive.tar.gz"}, "/out/archive.tar 2.gz"},
        {"/out.d/report", {"/out.d/report"}, "/out.d/report 2"},
        {"/out/.hidden", {"/out/.hidden"}, "/out/.hidden 2"},
        {"/out/report.", {"/out/report."}, "/out/report. 2"},
        {"report.pdf", {"report.pdf"}, "report 2.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The predicate stands in for the disk, so a row can claim any path as taken without
        // creating it.
        EXPECT_EQ(QVCUtilities::getNewPathby(
                      c.path, [&](const std::string& p) { return c.taken.count(p) > 0; }),
                  c.expected);
    }
}

TEST(QVCUtilitiesTest, NewPathSearchStopsAtTheLastNumberEvenWhenTaken)
{
    // Records each path asked about, in order, to show where the search stops.
    std::vector<std::string> asked;
    const std::string answer = QVCUtilities::getNewPathby(
        "/out/r.pdf",
        [&](const std::string& p) {
            asked.push_back(p);
            return true;
        },
        5);
    // With the limit 5, the plain path and numbers 2 to 4 are asked and found taken; 5 is then
    // answered although it would be taken too. So a caller can't assume that the answer is free.
    EXPECT_EQ(answer, "/out/r 5.pdf");
    // The last candidate is answered without asking.
    EXPECT_EQ(asked, (std::vector<std::string>{"/out/r.pdf", "/out/r 2.pdf", "/out/r 3.pdf",
                                               "/out/r 4.pdf"}));

    // A walk to the real limit takes too long for the test run: the limit is checked as a
    // value, and the same stop holds at the lowest limits (the last candidate, or the path
    // itself when there is none).
    EXPECT_EQ(QVCUtilities::kLastNewPathNumber, 99999999);
    // With the limit 2, number 2 is both the first and the last candidate.
    EXPECT_EQ(QVCUtilities::getNewPathby(
                  "/out/r", [](const std::string&) { return true; }, 2),
              "/out/r 2");
    // Numbering starts at 2, so the limit 1 leaves no candidate and the taken path itself comes
    // back.
    EXPECT_EQ(QVCUtilities::getNewPathby(
                  "/out/r", [](const std::string&) { return true; }, 1),
              "/out/r");
}

TEST(QVCUtilitiesTest, NewPathSkipsFilesAndFoldersOnDisk)
{
    TempFolder folder("defaults");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(testsupport::writeFile(folder / "report.xlsx", "1"));
    ASSERT_TRUE(testsupport::writeFile(folder / "report 2.xlsx", "2"));
    // A folder blocks a name just as a file does, so the search has to go on to 4.
    ASSERT_EQ(mkdir((folder / "report 3.xlsx").c_str(), 0700), 0);
    // Without a predicate, the names are checked against the real disk.
    EXPECT_EQ(QVCUtilities::getNewPathby(folder / "report.xlsx"), folder / "report 4.xlsx");
    EXPECT_EQ(QVCUtilities::getNewPathby(folder / "other.xlsx"), folder / "other.xlsx");
}

} // namespace
