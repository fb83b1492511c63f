#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/bookmarks/QVFolderBookmark.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

QVBookmarkData bytesOf(const std::string& text)
{
    return QVBookmarkData(text.begin(), text.end());
}

TEST(QVFolderBookmarkTest, OnlyAnExistingFolderCanBeBookmarked)
{
    TempFolder folder("bookmark");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(testsupport::writeFile(folder / "file.txt", "x"));
    const struct {
        std::string path;
        bool bookmarked;
    } cases[] = {
        {folder.path(), true},
        {folder / "file.txt", false},
        {folder / "missing", false},
        {"relative/folder", false},
        {"", false},
        {folder.path() + std::string(1, '\0') + "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QVBookmarkData data = qv_bookmark_data_for_folder(c.path);
        EXPECT_EQ(data, c.bookmarked ? bytesOf(c.path) : QVBookmarkData());
    }
}

TEST(QVFolderBookmarkTest, ResolvesWhileTheFolderExists)
{
    TempFolder folder("bookmark");
    ASSERT_TRUE(folder.ok());
    const std::string out = folder / "out dir";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    const QVBookmarkData data = qv_bookmark_data_for_folder(out);
    EXPECT_EQ(qv_bookmark_resolve(data), out);
    EXPECT_TRUE(qv_bookmark_start_access(out));
    EXPECT_TRUE(qv_bookmark_stop_access(out));

    ASSERT_EQ(rmdir(out.c_str()), 0);
    EXPECT_EQ(qv_bookmark_resolve(data), "");
    EXPECT_FALSE(qv_bookmark_start_access(out));
    EXPECT_FALSE(qv_bookmark_stop_access(out));

    // A file now standing at the folder's place is not the folder.
    ASSERT_TRUE(testsupport::writeFile(out, "x"));
    EXPECT_EQ(qv_bookmark_resolve(data), "");
}

TEST(QVFolderBookmarkTest, MalformedDataResolvesToNothing)
{
    TempFolder folder("bookmark");
    ASSERT_TRUE(folder.ok());
    const std::string withNul = folder.path() + std::string(1, '\0');
    for (const std::string& text : {std::string(), std::string("tmp"), withNul}) {
        EXPECT_EQ(qv_bookmark_resolve(bytesOf(text)), "");
    }
}

} // namespace
