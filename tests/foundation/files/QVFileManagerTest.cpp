#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::LogCapture;

std::string text(QVString* s)
{
    const char* chars = QVString::CharsOf(s);
    return chars ? chars : "<null>";
}

class QVFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.ok());
        dir = temp.path();
        previousCwd = fs::current_path();
    }
    void TearDown() override { fs::current_path(previousCwd); }

    std::string at(const std::string& name) const { return dir + "/" + name; }
    static void touch(const std::string& path, const std::string& bytes = "x")
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    QVAutoReleasePoolScope pool;
    testsupport::TempFolder temp{"qvfilemanager"};
    std::string dir;
    fs::path previousCwd;
};

TEST_F(QVFileManagerTest, Dirname)
{
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {{"a/b/c", "a/b"}, {"a/b/", "a/b"}, {"/x", "/"},       {"x", "."}, {"a\\b", "a"},
                 {"", "."},        {nullptr, "."},  {"a/b\\c", "a/b"}, {"/", "/"}};
    for (const Case& c : cases) {
        char* name = qv_get_dirname(c.path);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.expected) << (c.path ? c.path : "(null)");
        std::free(name);
    }
}

TEST(QVFileManagerHiddenSibling, StaysInTheFolderOfThePath)
{
    const struct {
        const char* path;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"/out/book.xlsx", "", "/out/.book.xlsx"},
        {"/out/book.xlsx", ".part-XXXXXX", "/out/.book.xlsx.part-XXXXXX"},
        {"book.csv", "", "./.book.csv"},
        {"/book.xlsx", "", "/.book.xlsx"},
        {"a.b/c", ".old", "a.b/.c.old"},
        {"/out/", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVFileManagerHiddenSiblingPath(c.path, c.suffix), c.expected) << c.path;
    }
}

TEST_F(QVFileManagerTest, CreateDirectoryWithParents)
{
    fs::current_path(dir);
    struct Case {
        const char* path;
        bool result;
        std::vector<const char*> folders;
    } cases[] = {
        {"a/b/c/", true, {"a", "a/b", "a/b/c"}},
        {"p\\q", true, {"p", "p/q"}},
        {"C:\\x", true, {"C:", "C:/x"}},
        {"/", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVFileManagerCreateDirectory(c.path, 0750), c.result) << c.path;
        for (const char* folder : c.folders) {
            struct stat info;
            ASSERT_EQ(stat(folder, &info), 0) << folder;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
            EXPECT_EQ(info.st_mode & 0777, 0750u & ~static_cast<unsigned>(umask(umask(0))))
                << folder;
        }
    }
    // '//x' skips the empty and "/" prefixes.
    EXPECT_TRUE(QVFileManagerCreateDirectory(("/" + at("slashes")).c_str(), 0755));
    EXPECT_TRUE(fs::is_directory(at("slashes")));
    // A prefix that is a file stops the walk; what was made before stays.
    touch(at("file"));
    EXPECT_FALSE(QVFileManagerCreateDirectory(at("file/sub").c_str(), 0755));
    // An existing file of the final name counts as success, and IfNeed leaves it alone.
    EXPECT_TRUE(QVFileManagerCreateDirectory(at("file").c_str(), 0755));
    EXPECT_TRUE(QVFileManagerCreateDirectoryIfNeed(at("file").c_str()));
    EXPECT_TRUE(fs::is_regular_file(at("file")));
    EXPECT_TRUE(QVFileManagerCreateDirectoryIfNeedS(_QVStringFromChar(at("s/t").c_str())));
    const std::string wideBase = at("wide/");
    const std::wstring widePath = std::wstring(wideBase.begin(), wideBase.end()) + L"\u00e9";
    EXPECT_TRUE(QVFileManagerCreateDirectoryW(widePath.c_str()));
    EXPECT_TRUE(fs::is_directory(at("wide/é")));
    EXPECT_TRUE(QVMakeSureFolderPathExists(_QVStringFromChar(at("m/n").c_str())));
    EXPECT_TRUE(fs::is_directory(at("m/n")));
    EXPECT_FALSE(QVFileManagerCreateDirectoryS(nullptr));
}

TEST_F(QVFileManagerTest, ExistenceAndValidity)
{
    touch(at("f"));
    struct Case {
        std::string path;
        bool exists;
        bool flagAfter; // the flag starts true
        bool valid;
    } cases[] = {
        {dir, true, true, true},
        {at("f"), true, false, false},
        {at("missing"), false, true, false},
        {"/dev/null", true, true, true}, // a character device: neither bit, flag untouched
        {"", false, true, false},
    };
    for (const Case& c : cases) {
        bool flag = true;
        EXPECT_EQ(QVFileManagerIsExistItem(c.path.c_str(), &flag), c.exists) << c.path;
        EXPECT_EQ(flag, c.flagAfter) << c.path;
        EXPECT_EQ(QVFileManagerIsExistItem(c.path.c_str(), nullptr), c.exists) << c.path;
        EXPECT_EQ(QVFileManagerIsPathValid(c.path.c_str()), c.valid) << c.path;
        EXPECT_EQ(QVFileManagerIsPathValidS(_QVStringFromChar(c.path.c_str())), c.valid) << c.path;
        EXPECT_EQ(QVFileManagerIsExistItemW(fs::path(c.path).wstring().c_str(), nullptr), c.exists)
            << c.path;
    }
    EXPECT_FALSE(QVFileManagerIsExistItem(nullptr, nullptr));
    EXPECT_FALSE(QVFileManagerIsExistItemS(nullptr, nullptr));
    EXPECT_FALSE(QVFileManagerIsExistItemW(nullptr, nullptr));
    // A wide path holding a lone surrogate does not convert.
    const wchar_t bad[] = {L'/', 0xD800, 0};
    LogCapture capture;
    EXPECT_FALSE(QVFileManagerIsExistItemW(bad, nullptr));
    EXPECT_EQ(capture.finish(), "wcstombs failed\n");
    touch(at("sized"), std::string(1234, 'z'));
    EXPECT_EQ(QVFileManagerFileSize(at("sized").c_str()), 1234);
    EXPECT_EQ(QVFileManagerFileSizeC(at("sized").c_str()), 1234);
    EXPECT_EQ(QVFileManagerFileSizeS(_QVStringFromChar(at("sized").c_str())), 1234);
    EXPECT_EQ(QVFileManagerFileSizeW(fs::path(at("sized")).wstring().c_str()), 1234);
    EXPECT_EQ(QVFileManagerFileSize(at("none").c_str()), 0);
}

TEST_F(QVFileManagerTest, DeleteRemovesTreesButNeverFollowsLinks)
{
    EXPECT_TRUE(QVFileManagerDeleteItem(at("missing").c_str()));
    // A tree with files, an empty folder, a nested folder and links into a folder kept elsewhere.
    fs::create_directories(at("keep/inner"));
    touch(at("keep/inner/precious"));
    fs::create_directories(at("tree/a/b/c"));
    fs::create_directories(at("tree/empty"));
    touch(at("tree/one"));
    touch(at("tree/a/b/two"));
    fs::create_directory_symlink(at("keep"), at("tree/a/link-to-keep"));
    fs::create_symlink(at("keep/inner/precious"), at("tree/file-link"));
    EXPECT_TRUE(QVFileManagerDeleteItemS(_QVStringFromChar(at("tree").c_str())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("tree"))));
    EXPECT_TRUE(fs::exists(at("keep/inner/precious")));

    // A link to a folder given directly is removed itself.
    fs::create_directory_symlink(at("keep"), at("direct-link"));
    EXPECT_TRUE(QVFileManagerDeleteItem(at("direct-link").c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("direct-link"))));
    EXPECT_TRUE(fs::exists(at("keep/inner/precious")));
    // Nor when the path ends with a slash, which would otherwise resolve the link.
    fs::create_directory_symlink(at("keep"), at("slash-link"));
    EXPECT_TRUE(QVFileManagerDeleteItem((at("slash-link") + "/").c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("slash-link"))));
    EXPECT_TRUE(fs::exists(at("keep/inner/precious")));
    // qv_removeDir refuses to walk into a link.
    fs::create_directory_symlink(at("keep"), at("link2"));
    LogCapture capture;
    EXPECT_EQ(qv_removeDir(at("link2").c_str()), -1);
    EXPECT_EQ(capture.finish(), "Error opening directory " + at("link2") + "\n");
    EXPECT_TRUE(fs::exists(at("keep/inner/precious")));

    touch(at("plain"));
    EXPECT_TRUE(QVFileManagerDeleteItemW(fs::path(at("plain")).wstring().c_str()));
    EXPECT_FALSE(fs::exists(at("plain")));
    fs::create_directories(at("w/x"));
    EXPECT_EQ(qv_removeDirW(fs::path(at("w")).wstring().c_str()), 0);
    EXPECT_FALSE(fs::exists(at("w")));
    EXPECT_FALSE(QVFileManagerDeleteItem(nullptr));
}

TEST_F(QVFileManagerTest, DeleteFailsInAReadOnlyFolder)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not hold for root";
    }
    fs::create_directories(at("locked/sub"));
    touch(at("locked/sub/f"));
    fs::permissions(at("locked/sub"), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture capture;
    EXPECT_FALSE(QVFileManagerDeleteItem(at("locked").c_str()));
    EXPECT_EQ(capture.finish(), "Error deleting file\n");
    fs::permissions(at("locked/sub"), fs::perms::owner_all);
    EXPECT_TRUE(QVFileManagerDeleteItem(at("locked").c_str()));
}

TEST_F(QVFileManagerTest, CopyReportsEveryFailure)
{
    const std::string payload(5000, 'q');
    touch(at("src.bin"), payload);
    EXPECT_TRUE(QVFileManagerCopyItem(at("src.bin").c_str(), at("dst.bin").c_str()));
    EXPECT_EQ(read(at("dst.bin")), payload);
    EXPECT_TRUE(QVFileManagerCopyItemS(_QVStringFromChar(at("src.bin").c_str()),
                                       _QVStringFromChar(at("s.bin").c_str())));
    EXPECT_EQ(read(at("s.bin")), payload);
    EXPECT_TRUE(QVFileManagerCopyItemW(fs::path(at("src.bin")).wstring().c_str(),
                                       fs::path(at("w.bin")).wstring().c_str()));
    EXPECT_EQ(read(at("w.bin")), payload);

    struct Case {
        const char* name;
        std::string from;
        std::string to;
    } failures[] = {
        {"missing source", at("missing"), at("never")},
        {"unwritable target", at("src.bin"), at("no/such/folder/t")},
        {"write fails", at("src.bin"), "/dev/full"},
        {"read fails", dir, at("from-folder")},
        {"same file", at("src.bin"), at("./src.bin")},
    };
    for (const Case& c : failures) {
        EXPECT_FALSE(qv_copy_dynamic(c.from.c_str(), c.to.c_str())) << c.name;
    }
    EXPECT_FALSE(fs::exists(at("never")));
    EXPECT_EQ(read(at("src.bin")), payload); // the same-file copy left the source whole
    EXPECT_FALSE(qv_copy_dynamic(nullptr, at("x").c_str()));
}

TEST_F(QVFileManagerTest, MoveAndList)
{
    touch(at("a"));
    EXPECT_TRUE(QVFileManagerMoveItem(at("a").c_str(), at("b").c_str()));
    EXPECT_TRUE(fs::exists(at("b")));
    EXPECT_FALSE(QVFileManagerMoveItem(at("a").c_str(), at("c").c_str()));
    EXPECT_TRUE(QVFileManagerMoveItemS(_QVStringFromChar(at("b").c_str()),
                                       _QVStringFromChar(at("c").c_str())));
    EXPECT_TRUE(QVFileManagerMoveItemW(fs::path(at("c")).wstring().c_str(),
                                       fs::path(at("d")).wstring().c_str()));
    fs::create_directory(at("folder"));
    QVArray* names = QVFileManagerContentsOfDirectoryS(_QVStringFromChar(dir.c_str()));
    ASSERT_NE(names, nullptr);
    std::set<std::string> seen;
    for (long i = 0; i < names->count(); ++i) {
        seen.insert(text(static_cast<QVString*>(names->objectAtIndex(i))));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"d", "folder"}));
    names->release();
    EXPECT_EQ(QVFileManagerContentsOfDirectory(at("none").c_str()), nullptr);
    QVArray* empty = QVFileManagerContentsOfDirectoryW(fs::path(at("folder")).wstring().c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0);
    empty->release();
}

TEST_F(QVFileManagerTest, FreePathNames)
{
    touch(at("out.xlsx"));
    touch(at("out (2).xlsx"));
    touch(at("plain"));
    touch(at("plain2"));
    fs::create_directory(at("dir.v2"));
    touch(at("dir.v2/file"));
    touch(at("dir.v2/report.final.docx"));
    touch(at("out.xlsx.zip"));
    struct Case {
        std::string path;
        const char* ext2;
        std::string expected;
    } cases[] = {
        {at("out.xlsx"), nullptr, at("out (3).xlsx")},
        {at("free.xlsx"), nullptr, at("free.xlsx")},
        {at("plain"), nullptr, at("plain3")},
        // A dot in the folder name never moves the result out of the folder.
        {at("dir.v2/file"), nullptr, at("dir.v2/file2")},
        {at("dir.v2/report.final.docx"), nullptr, at("dir.v2/report.final (2).docx")},
        {at("out.xlsx"), "zip", at("out (2).xlsx.zip")},
        {at("new.xlsx"), "zip", at("new.xlsx.zip")},
        {at("dir.v2/file"), "zip", at("dir.v2/file.zip")},
    };
    for (const Case& c : cases) {
        QVString* path = _QVStringFromChar(c.path.c_str());
        QVString* result = c.ext2 ? QVFileManagerNewPathWithSubPathS(path, c.ext2)
                                  : QVFileManagerNewPathWithPathS(path);
        EXPECT_EQ(text(result), c.expected) << c.path;
    }
    touch(at("dir.v2/file.zip"));
    EXPECT_EQ(
        text(QVFileManagerNewPathWithSubPathS(_QVStringFromChar(at("dir.v2/file").c_str()), "zip")),
        at("dir.v2/file2.zip"));
    EXPECT_EQ(QVFileManagerNewPathWithPathS(nullptr), nullptr);
}

TEST_F(QVFileManagerTest, PrivateTemporaryFolders)
{
    const std::string base = at("tmpbase");
    fs::create_directory(base);
    ASSERT_EQ(setenv("TMPDIR", base.c_str(), 1), 0);
    EXPECT_EQ(text(QVFileManagerTempDirectory()), base);
    QVString* first = QVFileManagerCreateTempDirectory();
    QVString* second = QVFileManagerCreateTempDirectory();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(text(first), text(second));
    const fs::path made = text(first);
    EXPECT_EQ(made.parent_path(), fs::path(base));
    EXPECT_EQ(made.filename().string().size(), 32u);
    struct stat info;
    ASSERT_EQ(stat(text(first).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_EQ(setenv("TMPDIR", at("no-such-base").c_str(), 1), 0);
    EXPECT_EQ(QVFileManagerTempDirectory(), nullptr);
    EXPECT_EQ(QVFileManagerCreateTempDirectory(), nullptr);
    ASSERT_EQ(unsetenv("TMPDIR"), 0);
    EXPECT_EQ(text(QVFileManagerTempDirectory()), "/tmp");
}

} // namespace
