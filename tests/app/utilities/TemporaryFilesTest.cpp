/*
 * Checks that temporary paths lie in a folder only the current user can enter, and that planted
 * folders or links can't redirect them. Some tests go through QVCUtilities and steer it with
 * $TMPDIR; others build a QVPrivateTempFolder on a given base to watch its life: made on first
 * use, kept while private, replaced when not, removed on request. Each test has its own base
 * folder.
 */
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVPrivateTempFolder.h"

#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempFolder;

// Cuts at the last slash, so the path must contain one and must not end in one.
std::string parentOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

void expectPrivateFolder(const std::string& path)
{
    struct stat st;
    // lstat looks at the entry itself, so a link to a proper folder fails the directory check
    // below. ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
    EXPECT_EQ(st.st_uid, geteuid()) << path;
}

// Points $TMPDIR at a test's own folder for the length of the test.
class TmpdirScope {
public:
    explicit TmpdirScope(const std::string& path)
    {
        if (const char* old = std::getenv("TMPDIR")) {
            // The text is copied because the setenv below may invalidate the pointer getenv gave.
            saved_ = old;
            hadValue_ = true;
        }
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~TmpdirScope()
    {
        if (hadValue_) {
            setenv("TMPDIR", saved_.c_str(), 1);
        } else {
            // A variable that was unset before is removed again, which is not the same as leaving
            // it empty.
            unsetenv("TMPDIR");
        }
    }

private:
    std::string saved_;
    bool hadValue_ = false;
};

TEST(TemporaryFiles, PathsLieInOnePrivateFolderOfTheProcess)
{
    TempFolder tmp;
    ASSERT_TRUE(tmp.ok());
    // Declared after tmp, so it is destroyed first: $TMPDIR is restored before the folder it names
    // goes.
    TmpdirScope scope(tmp.path());
    // Another user's plants at the names a fixed scheme would use change nothing.
    ASSERT_EQ(mkdir((tmp / "gridmason").c_str(), 0700), 0);
    // The mode given to mkdir is cut down by the umask, so chmod is needed to get exactly 0777.
    ASSERT_EQ(chmod((tmp / "gridmason").c_str(), 0777), 0);
    ASSERT_EQ(symlink("/etc", (tmp / "Thumb").c_str()), 0);

    // The form of a random (version 4) UUID in capitals: the third group starts with 4, the fourth
    // with 8, 9, A or B.
    const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    const std::string png = QVCUtilities::tempFile();
    const std::string pdf = QVCUtilities::tempPDFFile();
    const std::string thumb = QVCUtilities::cacheThumbFile();
    // Slashes in the prefix must not lead out of the folder; they become dashes, so the name
    // starts with "..-up-Export-".
    const std::string prefixed = QVCUtilities::pathForTemporaryFileWithPrefix("../up/Export");
    ASSERT_FALSE(png.empty());
    const std::string folder = parentOf(png);
    EXPECT_EQ(parentOf(folder), tmp.path());
    expectPrivateFolder(folder);
    EXPECT_EQ(parentOf(pdf), folder);
    EXPECT_EQ(parentOf(thumb), folder + "/Thumb");
    expectPrivateFolder(folder + "/Thumb");
    EXPECT_EQ(parentOf(prefixed), folder);

    std::smatch m;
    // The + 1 skips the slash after the folder. The name is kept in a variable because the match
    // results point into it.
    const std::string pngName = png.substr(folder.size() + 1);
    EXPECT_TRUE(std::regex_match(pngName, m, std::regex("Temp-(.*)\\.png"))) << pngName;
    EXPECT_TRUE(std::regex_match(std::string(m[1]), uuid)) << pngName;
    EXPECT_TRUE(std::regex_match(pdf.substr(folder.size() + 1), std::regex("Temp-.*\\.pdf")));
    EXPECT_TRUE(
        std::regex_match(prefixed.substr(folder.size() + 1), std::regex("..-up-Export-.*")));

    // The planted folder and link are neither used nor touched.
    struct stat st;
    ASSERT_EQ(lstat((tmp / "Thumb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat((tmp / "gridmason").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    EXPECT_EQ(QVCUtilities::numberOfFilesInFolder(tmp / "gridmason"), 0u);

    // Every call gives a new name, all in the same folder.
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        const std::string path = QVCUtilities::tempFile();
        EXPECT_EQ(parentOf(path), folder);
        // The set drops repeats, so a size of 50 after 50 calls proves that no name came twice.
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 50u);
}

TEST(TemporaryFiles, FolderIsMadeAgainWhenItIsGoneOrOpened)
{
    TempFolder tmp;
    ASSERT_TRUE(tmp.ok());
    QVPrivateTempFolder temp(tmp.path());
    const std::string first = temp.path();
    ASSERT_FALSE(first.empty());
    expectPrivateFolder(first);
    // While the folder is still private, asking again gives the same path and makes nothing new.
    EXPECT_EQ(temp.path(), first);

    // Opened to others: no longer private, so a fresh one is made and the old one left alone.
    ASSERT_EQ(chmod(first.c_str(), 0755), 0);
    const std::string second = temp.path();
    EXPECT_NE(second, first);
    expectPrivateFolder(second);
    struct stat st;
    EXPECT_EQ(lstat(first.c_str(), &st), 0);

    // Removed and replaced by a link to another folder of the same name: not followed.
    ASSERT_EQ(rmdir(second.c_str()), 0);
    // The link bears the name the object remembers and leads to a real folder, so a check that
    // followed links would wrongly take it for its own.
    ASSERT_EQ(symlink(first.c_str(), second.c_str()), 0);
    const std::string third = temp.path();
    EXPECT_NE(third, second);
    expectPrivateFolder(third);

    // A sub-folder name must be one plain component.
    EXPECT_EQ(temp.subfolder("Thumb"), third + "/Thumb");
    // Each of these would name something other than a direct child, so the answer is an empty
    // path.
    EXPECT_EQ(temp.subfolder(".."), "");
    EXPECT_EQ(temp.subfolder("a/b"), "");
    EXPECT_EQ(temp.subfolder(""), "");
    // A link planted at the sub-folder's name is refused.
    ASSERT_EQ(symlink(tmp.path().c_str(), (third + "/Links").c_str()), 0);
    EXPECT_EQ(temp.subfolder("Links"), "");
}

TEST(TemporaryFiles, RemovingTheFolderFollowsNoLink)
{
    TempFolder tmp;
    ASSERT_TRUE(tmp.ok());
    // This folder stands beside the private one and is reached from inside it only through the
    // link made below.
    ASSERT_EQ(mkdir((tmp / "outside").c_str(), 0700), 0);
    ASSERT_TRUE(testsupport::writeFile(tmp / "outside/keep", "keep"));
    QVPrivateTempFolder temp(tmp.path());
    const std::string folder = temp.path();
    ASSERT_FALSE(folder.empty());
    const std::string thumbs = temp.subfolder("Thumb");
    ASSERT_TRUE(testsupport::writeFile(thumbs + "/a.png", "png"));
    ASSERT_TRUE(testsupport::writeFile(folder + "/b.pdf", "pdf"));
    ASSERT_EQ(symlink((tmp / "outside").c_str(), (folder + "/link").c_str()), 0);

    // Removal must clear the Thumb sub-folder and its file too, and delete the link itself, not
    // what it leads to.
    EXPECT_TRUE(temp.removeMadeFolder());
    struct stat st;
    EXPECT_NE(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(testsupport::readFile(tmp / "outside/keep"), "keep");
    // The next use makes a new folder.
    const std::string again = temp.path();
    EXPECT_FALSE(again.empty());
    expectPrivateFolder(again);
    EXPECT_TRUE(temp.removeMadeFolder());
}

TEST(TemporaryFiles, NoFolderGivesNoPath)
{
    TempFolder tmp;
    ASSERT_TRUE(tmp.ok());
    ASSERT_TRUE(testsupport::writeFile(tmp / "file", ""));
    // $TMPDIR names a regular file, so no folder can be made below it, and each function answers
    // an empty path.
    TmpdirScope scope(tmp / "file");
    EXPECT_EQ(QVCUtilities::tempFile(), "");
    EXPECT_EQ(QVCUtilities::cacheThumbFile(), "");
    EXPECT_EQ(QVCUtilities::pathForTemporaryFileWithPrefix("x"), "");
}

} // namespace
