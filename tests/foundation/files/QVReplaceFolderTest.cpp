/*
 * Runs folder replacement against real folders on disk and judges it by what stands there
 * afterwards. The tests build an earlier output, put a replacement beside it, call
 * QVReplaceFolder, then compare file contents and the names left in the parent folder. On failure
 * they also check errno and the step written through the pointer, which tells whether setting the
 * old folder aside or moving the new one in went wrong. The last test covers
 * QVFolderHoldsOnlyOutputFiles, which tells from a name predicate and the kinds of the entries
 * whether a folder counts as an earlier output.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/QVReplaceFolder.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::namesIn;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// An earlier output: a file, a subfolder, and a link to a folder outside that must survive the
// deletion of the old folder.
void makeOldFolder(const TempFolder& dir, const std::string& target)
{
    // create_directories answers true only if it made something, so the target must not exist yet.
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void.
    ASSERT_TRUE(fs::create_directories(target + "/sub"));
    ASSERT_TRUE(writeFile(target + "/Sheet 1.csv", "old"));
    ASSERT_TRUE(writeFile(target + "/sub/deep.csv", "old deep"));
    ASSERT_TRUE(fs::create_directories(dir / "outside"));
    ASSERT_TRUE(writeFile(dir / "outside/precious", "precious"));
    ASSERT_EQ(symlink((dir / "outside").c_str(), (target + "/link").c_str()), 0);
}

TEST(QVReplaceFolder, TheNewFolderTakesThePlaceAndTheOldOneGoesWithoutFollowingLinks)
{
    TempFolder dir;
    const std::string target = dir / "report.csv";
    makeOldFolder(dir, target);
    // The replacement lies in the same parent as the target, so a plain rename can move it into
    // place.
    const std::string replacement = dir / ".report.csv";
    ASSERT_TRUE(fs::create_directories(replacement));
    ASSERT_TRUE(writeFile(replacement + "/Sheet 1.csv", "new"));

    // Starts at a value other than the expected one, so that None afterwards proves the call wrote
    // it.
    QVReplaceFolderStep step = QVReplaceFolderStep::MoveIn;
    ASSERT_TRUE(QVReplaceFolder(replacement, target, &step));
    EXPECT_EQ(step, QVReplaceFolderStep::None);
    // One name only: sub and link from the old folder are gone, so the folder was exchanged and
    // not merged with the new one.
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"Sheet 1.csv"});
    EXPECT_EQ(readFile(target + "/Sheet 1.csv"), "new");
    EXPECT_EQ(readFile(dir / "outside/precious"), "precious");
    // No aside folder is left behind.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"outside", "report.csv"}));
}

// A folder packed into an archive: the archive (a file) takes the folder's name.
TEST(QVReplaceFolder, AFileCanReplaceAFolder)
{
    TempFolder dir;
    const std::string target = dir / "pages.zip";
    makeOldFolder(dir, target);
    ASSERT_TRUE(writeFile(dir / ".pages.zip.part-abcdef", "archive"));
    // Called without the step pointer, which is optional.
    ASSERT_TRUE(QVReplaceFolder(dir / ".pages.zip.part-abcdef", target));
    EXPECT_EQ(readFile(target), "archive");
    EXPECT_EQ(readFile(dir / "outside/precious"), "precious");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"outside", "pages.zip"}));
}

TEST(QVReplaceFolder, NothingAtTheTargetIsAPlainMove)
{
    TempFolder dir;
    ASSERT_TRUE(fs::create_directories(dir / ".new/a"));
    QVReplaceFolderStep step = QVReplaceFolderStep::MoveIn;
    ASSERT_TRUE(QVReplaceFolder(dir / ".new", dir / "out", &step));
    // With nothing to set aside, success still has to overwrite the MoveIn put in above.
    EXPECT_EQ(step, QVReplaceFolderStep::None);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out"});
    EXPECT_EQ(namesIn(dir / "out"), std::vector<std::string>{"a"});
}

// What stands at the target unchanged, and the replacement still beside it, whenever the
// replacement cannot take the place.
TEST(QVReplaceFolder, AFailureKeepsTheOldFolderInPlaceAndNoAsideFolder)
{
    // One way to fail: blockTarget prepares what stands at the target, and step and error are what
    // the call must report for it.
    struct Case {
        const char* name;
        bool makeReplacement;
        void (*blockTarget)(const TempFolder& dir, const std::string& target);
        QVReplaceFolderStep step;
        int error;
    };
    const Case cases[] = {
        // The new folder cannot be moved in: the old one, already aside, comes back.
        {"replacement missing", false, makeOldFolder, QVReplaceFolderStep::MoveIn, ENOENT},
        {"a file at the target", true,
         [](const TempFolder&, const std::string& target) {
             ASSERT_TRUE(writeFile(target, "a file"));
         },
         QVReplaceFolderStep::SetAside, ENOTDIR},
        {"a link to a folder at the target", true,
         [](const TempFolder& dir, const std::string& target) {
             // The real folder is built elsewhere and the target only links to it. ENOTDIR shows
             // that the link itself is judged, not the folder it leads to.
             makeOldFolder(dir, dir / "real");
             ASSERT_EQ(symlink((dir / "real").c_str(), target.c_str()), 0);
         },
         QVReplaceFolderStep::SetAside, ENOTDIR},
        {"a folder named with a trailing slash", true, makeOldFolder, QVReplaceFolderStep::SetAside,
         EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        std::string target = dir / "out";
        const std::string replacement = dir / ".out-new";
        if (c.makeReplacement) {
            ASSERT_TRUE(fs::create_directories(replacement + "/x"));
        }
        c.blockTarget(dir, target);
        // Taken after the target is prepared and before the call, so a leftover aside folder or a
        // vanished replacement shows up as a difference in the names.
        const std::vector<std::string> before = namesIn(dir.path());
        // EINVAL marks the trailing slash row. The slash is added only now, because the folder had
        // to be built under its plain name first.
        if (c.error == EINVAL) {
            target += "/";
        }
        // Every row expects MoveIn or SetAside, so starting at None shows that a failing call
        // reports its step.
        QVReplaceFolderStep step = QVReplaceFolderStep::None;
        EXPECT_FALSE(QVReplaceFolder(replacement, target, &step));
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(namesIn(dir.path()), before);
        // Compares function pointers: only the first and last rows use makeOldFolder directly and
        // so have the old folder itself at the target.
        if (c.blockTarget == makeOldFolder) {
            EXPECT_EQ(readFile(dir / "out/Sheet 1.csv"), "old");
            EXPECT_EQ(readFile(dir / "out/sub/deep.csv"), "old deep");
        }
    }
}

TEST(QVReplaceFolder, AReadOnlyParentKeepsTheOldFolder)
{
    // Root may write into a folder whatever its mode bits say, so the call below would not fail
    // for it.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not hold for root";
    }
    TempFolder dir;
    const std::string parent = dir / "locked";
    ASSERT_TRUE(fs::create_directories(parent + "/out"));
    ASSERT_TRUE(fs::create_directories(parent + "/.out-new"));
    ASSERT_TRUE(writeFile(parent + "/out/Sheet 1.csv", "old"));
    // Read and search without write: entries can be listed and opened, so the checks below still
    // work, but none can be renamed, added or removed. The contents must therefore be in place
    // before this.
    ASSERT_EQ(chmod(parent.c_str(), 0500), 0);
    QVReplaceFolderStep step = QVReplaceFolderStep::None;
    EXPECT_FALSE(QVReplaceFolder(parent + "/.out-new", parent + "/out", &step));
    EXPECT_EQ(errno, EACCES);
    // The first rename is already refused, so nothing has moved and nothing needs to be brought
    // back.
    EXPECT_EQ(step, QVReplaceFolderStep::SetAside);
    EXPECT_EQ(readFile(parent + "/out/Sheet 1.csv"), "old");
    EXPECT_EQ(namesIn(parent), (std::vector<std::string>{".out-new", "out"}));
}

// Needs at least one character before the suffix: "a.csv" has five and passes, ".csv" has four and
// does not. The length test also keeps the unsigned size() - 4 from wrapping around on shorter
// names. Upper-case suffixes do not match.
bool isCsvName(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0;
}

// Only a real folder of the caller's own files may be handed over to be replaced.
TEST(QVFolderHoldsOnlyOutputFiles, OnlyAFolderOfTheCallersOwnFilesIsAnEarlierOutput)
{
    // make receives the target path and the folder around it, so that a row can place things
    // outside the target and link to them.
    struct Case {
        const char* what;
        void (*make)(const std::string& target, const std::string& dir);
        bool earlier;
    };
    const Case cases[] = {
        {"nothing there", [](const std::string&, const std::string&) {}, false},
        {"an empty folder",
         [](const std::string& t, const std::string&) { fs::create_directories(t); }, true},
        {"output files only",
         [](const std::string& t, const std::string&) {
             fs::create_directories(t);
             writeFile(t + "/a.csv", "1");
             writeFile(t + "/b.csv", "2");
         },
         true},
        {"a file of someone else's",
         [](const std::string& t, const std::string&) {
             fs::create_directories(t);
             writeFile(t + "/a.csv", "1");
             // One name that the predicate refuses is enough to refuse the whole folder, although
             // a.csv beside it fits.
             writeFile(t + "/notes.txt", "mine");
         },
         false},
        {"a subfolder named like an output",
         [](const std::string& t, const std::string&) { fs::create_directories(t + "/x.csv"); },
         false},
        {"a link named like an output",
         [](const std::string& t, const std::string& d) {
             fs::create_directories(t);
             writeFile(d + "/elsewhere.csv", "1");
             // The link's name passes isCsvName and it leads to a regular file, so only looking at
             // the entry itself can refuse it.
             symlink((d + "/elsewhere.csv").c_str(), (t + "/a.csv").c_str());
         },
         false},
        {"a link to a folder of outputs",
         [](const std::string& t, const std::string& d) {
             fs::create_directories(d + "/real");
             writeFile(d + "/real/a.csv", "1");
             // The folder behind the link would pass by its contents; the answer is false because
             // the target is a link.
             symlink((d + "/real").c_str(), t.c_str());
         },
         false},
        {"a file", [](const std::string& t, const std::string&) { writeFile(t, "plain"); }, false},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string target = dir / "out";
        c.make(target, dir.path());
        EXPECT_EQ(QVFolderHoldsOnlyOutputFiles(target, &isCsvName), c.earlier) << c.what;
    }
}

} // namespace
