/*
 * Exercises how the user's output folder goes from a URL to a path, is saved in the settings as a
 * bookmark, is resolved again and is probed for writing. Tests that save settings first redirect
 * them with ScopedConfigHome to a temporary folder, so the tests do not share stored values. A
 * call to resetStandard inside a test stands for a restart of the program. The probe test works on
 * real files and links and compares what the folder holds afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/defaults/QVSandBoxUtilities.h"
#include "tests/app/ScopedConfigHome.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::namesIn;
using testsupport::TempFolder;

using apptest::ScopedConfigHome;

// Each pair is a URL and the path expected from it, where an empty path means the URL is refused.
// Escapes are decoded, so %2F turns into a slash, while the incomplete %2 stays as written. An
// encoded NUL is refused, since it would end the path early in any C call. The host may be missing
// or localhost, but no other, and a plain absolute path passes unchanged.
TEST(QVSandBoxUtilitiesTest, PathOfAFileURL)
{
    const std::pair<std::string, std::string> cases[] = {
        {"file:///home/me/out%20dir/a%2Fb", "/home/me/out dir/a/b"},
        {"file://localhost/home/me", "/home/me"},
        {"file:///odd%2", "/odd%2"},
        {"/home/me/out", "/home/me/out"},
        {"file:///a%00b", ""},
        {"file://server/share", ""},
        {"http://example.com/out", ""},
        {"out/relative", ""},
        {"", ""},
    };
    for (const auto& [url, path] : cases) {
        EXPECT_EQ(QVSandBoxUtilities::pathOfURL(url), path) << url;
    }
}

TEST(QVSandBoxUtilitiesTest, SavedFolderResolvesAfterARestartUntilItIsRemoved)
{
    TempFolder folder("sandbox");
    ASSERT_TRUE(folder.ok());
    // Declared after folder and so destroyed before it: the settings are reset and the environment
    // restored while the temporary folder object still exists.
    ScopedConfigHome config(folder / "config");
    // The space has to travel as %20 in the URL saved below, so the later comparison with out also
    // covers the decoding.
    const std::string out = folder / "out dir";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);

    // With nothing saved yet, the getter answers an empty string and access cannot start.
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), "");
    EXPECT_FALSE(QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark());
    ASSERT_TRUE(QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark("file://" + folder.path() +
                                                                      "/out%20dir"));

    QVSettingsStore::resetStandard(); // a restart
    // The answer is the plain path, not the file URL that was saved.
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), out);
    EXPECT_TRUE(QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark());
    EXPECT_TRUE(QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark());
    // The calls without a key use the same entry as those given kQVKeyExportDirectory, so both
    // forms must agree.
    EXPECT_TRUE(QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmarkForKey(
        kQVKeyExportDirectory));
    EXPECT_TRUE(QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmarkForKey(
        kQVKeyExportDirectory));

    // The folder goes: nothing resolves, and nothing answers as usable.
    ASSERT_EQ(rmdir(out.c_str()), 0);
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), "");
    EXPECT_FALSE(QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark());
    EXPECT_FALSE(QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark());
    EXPECT_FALSE(QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmarkForKey(
        kQVKeyExportDirectory));

    // The entry can be removed even though its folder is already gone. The reset that follows
    // makes the check read the settings afresh, so a removal that never reached the disk would be
    // noticed.
    EXPECT_TRUE(
        QVSandBoxUtilities::RemoveUserSelectedOutputURLBookmarkForKey(kQVKeyExportDirectory));
    QVSettingsStore::resetStandard();
    EXPECT_FALSE(QVSettingsStore::standard().hasKey(kQVKeyExportDirectory));
}

// A refused save must leave the earlier bookmark as it was. The inputs are a regular file, a
// missing folder, a web address, a relative path and an empty string, and the old folder is read
// back after each one.
TEST(QVSandBoxUtilitiesTest, AFolderThatCannotBeBookmarkedKeepsTheOldOne)
{
    TempFolder folder("sandbox");
    ASSERT_TRUE(folder.ok());
    ScopedConfigHome config(folder / "config");
    // Saved as a plain absolute path here, where the test above uses a file URL; both are
    // accepted.
    ASSERT_TRUE(QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(folder.path()));
    ASSERT_TRUE(testsupport::writeFile(folder / "file.txt", "x"));
    for (const std::string& url :
         {folder / "file.txt", folder / "missing", std::string("http://example.com/"),
          std::string("relative"), std::string()}) {
        EXPECT_FALSE(QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(url)) << url;
        EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), folder.path()) << url;
    }
    // Another key keeps its own folder.
    ASSERT_TRUE(QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(folder / "config", "other"));
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmarkForKey("other"), folder / "config");
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmark(), folder.path());
    // Data that is not a bookmark, or empty, resolves to nothing.
    QVSettingsStore::standard().setValue("other", QVSettingsValue(std::string("not data")));
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmarkForKey("other"), "");
    QVSettingsStore::standard().setValue("other", QVSettingsValue(QVSettingsData()));
    EXPECT_EQ(QVSandBoxUtilities::UserSelectedOutputURLBookmarkForKey("other"), "");
}

// A regular file sits where the settings folder should be, so storing fails even for a root user,
// whom permission bits would not stop. The folder to save is itself valid, which leaves the
// settings as the only cause of the refusal.
TEST(QVSandBoxUtilitiesTest, SettingsThatCannotBeWrittenAnswerNo)
{
    TempFolder folder("sandbox");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(testsupport::writeFile(folder / "blocked", "a file where the folder should be"));
    ScopedConfigHome config(folder / "blocked");
    EXPECT_FALSE(QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(folder.path()));
    EXPECT_FALSE(
        QVSandBoxUtilities::RemoveUserSelectedOutputURLBookmarkForKey(kQVKeyExportDirectory));
}

TEST(QVSandBoxUtilitiesTest, WriteProbeLeavesWhatItDidNotMake)
{
    // Must equal the name the probe really uses; with another name the cases of a file or link
    // already in place would pass without testing anything.
    const std::string probe = ".00001TestCreate";
    // An empty folder: the probe is made and removed.
    {
        TempFolder folder("sandbox");
        ASSERT_TRUE(folder.ok());
        EXPECT_TRUE(
            QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL_TestCreate(folder.path()));
        EXPECT_TRUE(namesIn(folder.path()).empty());
    }
    // A file of the user's with the probe's name is neither truncated nor removed.
    {
        TempFolder folder("sandbox");
        ASSERT_TRUE(folder.ok());
        ASSERT_TRUE(testsupport::writeFile(folder / probe, "the user's own file"));
        // Gives the file a known mode, whatever the umask of the process.
        ASSERT_EQ(chmod((folder / probe).c_str(), 0644), 0);
        // A taken probe name does not make the folder count as unwritable.
        EXPECT_TRUE(
            QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL_TestCreate(folder.path()));
        EXPECT_EQ(testsupport::readFile(folder / probe), "the user's own file");
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{probe});
    }
    // A link with the probe's name: its target is not truncated, the link stays.
    {
        TempFolder folder("sandbox");
        ASSERT_TRUE(folder.ok());
        ASSERT_EQ(mkdir((folder / "out").c_str(), 0700), 0);
        // The target lies beside the probed folder, so the listing of out can hold only the link.
        ASSERT_TRUE(testsupport::writeFile(folder / "target", "precious"));
        ASSERT_EQ(symlink((folder / "target").c_str(), (folder / "out/" + probe).c_str()), 0);
        EXPECT_TRUE(
            QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL_TestCreate(folder / "out"));
        EXPECT_EQ(testsupport::readFile(folder / "target"), "precious");
        struct stat info;
        // lstat describes the link itself; stat would follow it and report the regular file behind
        // it.
        ASSERT_EQ(lstat((folder / "out/" + probe).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        EXPECT_EQ(namesIn(folder / "out"), std::vector<std::string>{probe});
        // A dangling link is not followed to make a file either.
        ASSERT_EQ(unlink((folder / "target").c_str()), 0);
        EXPECT_TRUE(
            QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL_TestCreate(folder / "out"));
        // Opening the dangling link with creation allowed would have brought the target back under
        // this path.
        EXPECT_NE(access((folder / "target").c_str(), F_OK), 0);
    }
    // Nothing, a missing folder or an address: NO.
    TempFolder folder("sandbox");
    ASSERT_TRUE(folder.ok());
    // The checks and the start call refuse these inputs, and so does the stop call.
    for (const std::string& url :
         {std::string(), folder / "missing", std::string("https://example.com/")}) {
        EXPECT_FALSE(QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL_TestCreate(url))
            << url;
        EXPECT_FALSE(QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL(url)) << url;
        EXPECT_FALSE(QVSandBoxUtilities::startAccessingUserSelectedOutputURL(url)) << url;
        EXPECT_FALSE(QVSandBoxUtilities::stopAccessingUserSelectedOutputURL(url)) << url;
    }
}

} // namespace
