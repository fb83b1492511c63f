#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings/QVSettingsStore.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::namesIn;
using testsupport::TempFolder;

using testsupport::ScopedEnvironment;

// Floats compare by their bits, so that -0.0 or a changed NaN would not pass for the original.
bool sameValue(const QVSettingsValue& a, const QVSettingsValue& b)
{
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

TEST(QVSettingsStoreTest, EveryTypeReadsBackExactlyAfterARestart)
{
    TempFolder folder("settings");
    ASSERT_TRUE(folder.ok());
    QVSettingsData allBytes;
    for (int i = 0; i < 256; ++i) {
        allBytes.push_back(static_cast<uint8_t>(i));
    }
    const std::vector<std::pair<std::string, QVSettingsValue>> cases = {
        {"bool yes", true},
        {"bool no", false},
        {"int32 min", std::numeric_limits<int32_t>::min()},
        {"int32 max", std::numeric_limits<int32_t>::max()},
        {"int64 min", std::numeric_limits<int64_t>::min()},
        {"int64 big", int64_t{9007199254740993}}, // not exact as a double
        {"float quality", 0.92f},
        {"float third", 1.0f / 3.0f},
        {"float tiny", std::numeric_limits<float>::denorm_min()},
        {"float negative zero", -0.0f},
        {"float max", std::numeric_limits<float>::max()},
        {"text plain", std::string("Microsoft Excel(.xlsx)")},
        {"text empty", std::string()},
        {"text hostile", std::string("tab\there\nline\\back\\t slash\r end\xC3\xA9")},
        {"key\twith\ntab and line", std::string("x")},
        {"data all bytes", allBytes},
        {"data empty", QVSettingsData()},
    };
    const std::string path = folder / "gridmason/settings";
    {
        QVSettingsStore store(path);
        for (const auto& [key, value] : cases) {
            store.setValue(key, value);
        }
        ASSERT_TRUE(store.synchronize());
    }
    QVSettingsStore reread(path);
    EXPECT_TRUE(reread.damagedFileMovedTo().empty());
    EXPECT_EQ(reread.keys().size(), cases.size());
    for (const auto& [key, value] : cases) {
        const std::optional<QVSettingsValue> read = reread.valueForKey(key);
        ASSERT_TRUE(read.has_value()) << key;
        EXPECT_TRUE(sameValue(*read, value)) << key;
    }
}

TEST(QVSettingsStoreTest, FileFormatIsExactAndLocaleFree)
{
    // The decimal comma of a German locale must not reach the file.
    const char* old = setlocale(LC_ALL, nullptr);
    const std::string previous = old ? old : "C";
    setlocale(LC_ALL, "de_DE.UTF-8");
    QVSettingsMap values;
    values["b"] = true;
    values["f"] = 0.92f;
    values["i"] = int32_t{-7};
    values["l"] = int64_t{1} << 40;
    values["s"] = std::string("a\tb\\");
    values["d"] = QVSettingsData{0x00, 0xAB, 0xff};
    const std::string text = QVSettingsStore::serialize(values);
    setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "gridmason-settings 1\n"
                    "b\tb\t1\n"
                    "d\td\t00abff\n"
                    "f\tf\t0.92\n"
                    "i\ti\t-7\n"
                    "l\tl\t1099511627776\n"
                    "s\ts\ta\\tb\\\\\n");
}

TEST(QVSettingsStoreTest, WriteIsAtomicAndPrivate)
{
    TempFolder folder("settings");
    ASSERT_TRUE(folder.ok());
    const std::string configFolder = folder / "deep/config/gridmason";
    const std::string path = configFolder + "/settings";
    QVSettingsStore store(path);
    store.setValue("k", int32_t{1});
    ASSERT_TRUE(store.synchronize());
    store.setValue("k", int32_t{2});
    ASSERT_TRUE(store.synchronize());
    // No temporary file is left beside the settings.
    EXPECT_EQ(namesIn(configFolder), std::vector<std::string>{"settings"});
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(configFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(testsupport::readFile(path), "gridmason-settings 1\ni\tk\t2\n");
}

TEST(QVSettingsStoreTest, BrokenFileGivesDefaultsAndIsMovedAsideNeverOverwritten)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not settings", "hello\n"},
        {"empty file", ""},
        {"unknown type", "gridmason-settings 1\nx\tk\t1\n"},
        {"cut-off last line", "gridmason-settings 1\ni\tk\t1\ns\tt\tabc"},
        {"missing value tab", "gridmason-settings 1\ns\tk\n"},
        {"bad key escape", "gridmason-settings 1\ns\tk\\q\tv\n"},
        {"key twice", "gridmason-settings 1\ni\tk\t1\ni\tk\t2\n"},
        {"key twice, once unreadable", "gridmason-settings 1\ni\tk\t1x\ni\tk\t2\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        TempFolder folder("settings");
        ASSERT_TRUE(folder.ok());
        const std::string path = folder / "settings";
        testsupport::writeFile(path, text);
        testsupport::writeFile(path + ".damaged", "an earlier damaged file");
        {
            QVSettingsStore store(path);
            EXPECT_TRUE(store.keys().empty());
            EXPECT_TRUE(store.unreadableKeys().empty());
            EXPECT_EQ(store.damagedFileMovedTo(), path + ".damaged-2");
            store.setValue("fresh", true);
            EXPECT_TRUE(store.synchronize());
        }
        EXPECT_EQ(testsupport::readFile(path + ".damaged-2"), text);
        EXPECT_EQ(testsupport::readFile(path + ".damaged"), "an earlier damaged file");
        QVSettingsStore reread(path);
        ASSERT_TRUE(reread.valueForKey("fresh").has_value());
        EXPECT_TRUE(std::get<bool>(*reread.valueForKey("fresh")));
        EXPECT_TRUE(reread.damagedFileMovedTo().empty());
    }
}

// A line that keeps its shape but holds no value of its type loses that value alone: the other
// settings stay, and the file is still kept aside before the next write replaces it.
TEST(QVSettingsStoreTest, UnreadableValueCostsOnlyItsKey)
{
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"bad number", "i\tk\t12a"},
        {"int32 too large", "i\tk\t3000000000"},
        {"int64 with a fraction", "l\tk\t1.5"},
        {"float with a comma", "f\tk\t0,92"},
        {"bool not 0 or 1", "b\tk\t2"},
        {"bad escape in a text", "s\tk\ta\\qb"},
        {"odd hex", "d\tk\tabc"},
        {"not hex", "d\tk\tzz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("settings");
        ASSERT_TRUE(folder.ok());
        const std::string path = folder / "settings";
        const std::string text = "gridmason-settings 1\ni\ta\t7\n" + c.line + "\ns\tz\tkept\n";
        testsupport::writeFile(path, text);
        QVSettingsStore store(path);
        EXPECT_EQ(store.keys(), (std::vector<std::string>{"a", "z"}));
        EXPECT_EQ(store.unreadableKeys(), std::vector<std::string>{"k"});
        EXPECT_EQ(std::get<int32_t>(store.valueForKey("a").value()), 7);
        EXPECT_EQ(std::get<std::string>(store.valueForKey("z").value()), "kept");
        EXPECT_EQ(store.damagedFileMovedTo(), path + ".damaged");
        EXPECT_EQ(testsupport::readFile(path + ".damaged"), text);
        EXPECT_TRUE(store.synchronize());
        EXPECT_EQ(testsupport::readFile(path), "gridmason-settings 1\ni\ta\t7\ns\tz\tkept\n");
    }
}

// The malformed number of a hand-edited file costs the resolution, not the window's frame.
TEST(QVSettingsStoreTest, MalformedNumberFileKeepsTheOtherSettings)
{
    TempFolder folder("settings");
    ASSERT_TRUE(folder.ok());
    const std::string original =
        testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/settings/bad-number.settings");
    const std::string path = folder / "settings";
    testsupport::writeFile(path, original);
    QVSettingsStore store(path);
    EXPECT_EQ(store.keys(), std::vector<std::string>{"window_frame"});
    EXPECT_EQ(std::get<std::string>(store.valueForKey("window_frame").value()), "0 0 764 600");
    EXPECT_EQ(store.unreadableKeys(),
              std::vector<std::string>{"Setting_Key_Halvern_Image_ImageDPI"});
    EXPECT_EQ(testsupport::readFile(path + ".damaged"), original);
}

TEST(QVSettingsStoreTest, SynchronizeAnswersNoWhenTheFileCannotBeWritten)
{
    TempFolder folder("settings");
    ASSERT_TRUE(folder.ok());
    // The folder cannot be made: a file stands where it should be.
    testsupport::writeFile(folder / "blocked", "a file, not a folder");
    QVSettingsStore noFolder(folder / "blocked/gridmason/settings");
    noFolder.setValue("k", true);
    EXPECT_FALSE(noFolder.synchronize());
    EXPECT_EQ(testsupport::readFile(folder / "blocked"), "a file, not a folder");

    // The rename fails: a non-empty folder holds the settings' name. Nothing is left behind.
    ASSERT_EQ(mkdir((folder / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "config/settings").c_str(), 0700), 0);
    testsupport::writeFile(folder / "config/settings/inside", "kept");
    QVSettingsStore renameFails(folder / "config/settings");
    renameFails.setValue("k", true);
    EXPECT_FALSE(renameFails.synchronize());
    EXPECT_EQ(namesIn(folder / "config"), std::vector<std::string>{"settings"});
    EXPECT_EQ(testsupport::readFile(folder / "config/settings/inside"), "kept");

    QVSettingsStore noPath("");
    EXPECT_FALSE(noPath.synchronize());
}

TEST(QVSettingsStoreTest, StandardStoreLivesUnderXdgConfigHomeAndRereadsAfterReset)
{
    TempFolder folder("settings");
    ASSERT_TRUE(folder.ok());
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", folder.path());
        EXPECT_EQ(QVSettingsStore::standardFilePath(), folder / "gridmason/settings");
        QVSettingsStore::resetStandard();
        QVSettingsStore::standard().setValue("written", int64_t{42});
        ASSERT_TRUE(QVSettingsStore::standard().synchronize());
        QVSettingsStore::resetStandard();
        const std::optional<QVSettingsValue> read =
            QVSettingsStore::standard().valueForKey("written");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(std::get<int64_t>(*read), 42);
    }
    {
        // A relative XDG_CONFIG_HOME falls back to the home folder's .config.
        ScopedEnvironment config("XDG_CONFIG_HOME", std::string("relative/config"));
        ScopedEnvironment home("HOME", folder / "home");
        EXPECT_EQ(QVSettingsStore::standardFilePath(), folder / "home/.config/gridmason/settings");
    }
    QVSettingsStore::resetStandard();
}

} // namespace
