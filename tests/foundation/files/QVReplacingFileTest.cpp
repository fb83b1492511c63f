/*
 * Tests writing a file through a temporary beside its target, so that the target holds either the
 * earlier content or the complete new one. A QVReplacingFile opens the temporary when constructed,
 * the test writes to its stream, and commit or commitOverFolder renames it into place, while
 * abandon, a failure or the destructor removes it. Most tests therefore end alike, with the
 * target's content and the names left in the folder. Others cover the resulting mode, the errno
 * reported, the process-wide list of unfinished paths, and Place, which does the final rename for
 * a file made elsewhere.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/files/QVReplacingFile.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::namesIn;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// True means that the stream took all the bytes. They may still sit in its buffer, so a full disk
// can show up as late as the flush in commit.
bool put(QVReplacingFile& file, const std::string& bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) == bytes.size();
}

// Uses lstat, so a link answers with its own mode and not that of the file it names. The result
// includes the file type bits; 0 means that nothing could be examined at the path.
mode_t modeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(QVReplacingFile, TheTargetChangesOnlyAtCommitFromAHiddenTemporaryBesideIt)
{
    TempFolder dir;
    const std::string target = dir / "book.xlsx";
    ASSERT_TRUE(writeFile(target, "earlier"));
    QVReplacingFile file(target);
    ASSERT_TRUE(file.ok()) << file.error();
    // Copied while the file is open, because temporaryPath() is empty after the commit.
    const std::string temporary = file.temporaryPath();
    const std::string name = fs::path(temporary).filename().string();
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(dir.path()));
    // rfind with start position 0 can match only at the beginning, which makes this a test for the
    // prefix.
    EXPECT_EQ(name.rfind(".book.xlsx.part-", 0), 0u) << name;
    // Six characters follow the prefix: 16 for ".book.xlsx.part-" and 6 more give a name of 22.
    EXPECT_EQ(name.size(), std::string(".book.xlsx.part-").size() + 6) << name;
    ASSERT_TRUE(put(file, "the new content"));
    EXPECT_EQ(readFile(target), "earlier");

    ASSERT_TRUE(file.commit());
    EXPECT_EQ(file.error(), 0);
    EXPECT_EQ(readFile(target), "the new content");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"book.xlsx"});
    EXPECT_EQ(file.stream(), nullptr);
    EXPECT_TRUE(file.temporaryPath().empty());
    // The object is spent.
    EXPECT_FALSE(file.commit());
    // A second commit fails with EBADF and must not disturb the file that the first one put in
    // place.
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(readFile(target), "the new content");
}

TEST(QVReplacingFile, TwoWritersOfOneTargetNeverShareATemporary)
{
    TempFolder dir;
    const std::string target = dir / "out.pdf";
    QVReplacingFile first(target);
    QVReplacingFile second(target);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    ASSERT_TRUE(put(first, "first") && put(second, "second"));
    // Committed in the opposite order to their creation. Each commit replaces the whole target, so
    // the last one wins and the file reads "first".
    ASSERT_TRUE(second.commit());
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(readFile(target), "first");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.pdf"});
}

// The file gets the mode that writing in place would have given it.
TEST(QVReplacingFile, TheModeIsTheTargetsOrTheNewFileModeLessTheUmask)
{
    // existing is the mode of a file already at the target, newFileMode is the one handed to the
    // constructor, and expected is what the target must have after the commit.
    struct Case {
        const char* name;
        mode_t existing; // 0: no file at the target
        mode_t newFileMode;
        mode_t expected;
    };
    const Case cases[] = {
        {"new file", 0, 0666, 0644},
        {"new private file", 0, 0600, 0600},
        {"existing file keeps its bits", 0640, 0666, 0640},
        {"existing file keeps even wider bits", 0664, 0600, 0664},
    };
    // The umask belongs to the whole process, so it is fixed for the table and put back at the
    // end. With 022 a new file asked for with 0666 gets 0644, while an existing 0664 must stay
    // 0664 although the mask would take away its group write bit.
    const mode_t previous = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string target = dir / "settings";
        if (c.existing != 0) {
            ASSERT_TRUE(writeFile(target, "earlier"));
            // chmod ignores the umask, so the earlier file has exactly the bits of the row.
            ASSERT_EQ(chmod(target.c_str(), c.existing), 0);
        }
        QVReplacingFile file(target, c.newFileMode);
        ASSERT_TRUE(put(file, "x"));
        ASSERT_TRUE(file.commit());
        // Drops the file type bits that modeOf includes and keeps the permission and special bits.
        EXPECT_EQ(modeOf(target) & 07777, c.expected);
    }
    umask(previous);
}

// Every failure leaves the earlier file as it was and nothing beside it.
TEST(QVReplacingFile, AFailedCommitLeavesTheTargetUntouchedAndNoTemporary)
{
    // spoil breaks the file after a good write, and error is the errno that both commit and
    // error() must then give.
    struct Case {
        const char* name;
        void (*spoil)(QVReplacingFile& file, const std::string& dir);
        int error;
    };
    const Case cases[] = {
        {"the caller reports a failed write",
         [](QVReplacingFile& file, const std::string&) { file.fail(ENOSPC); }, ENOSPC},
        {"a failed write is reported without a reason",
         [](QVReplacingFile& file, const std::string&) { file.fail(0); }, EIO},
        {"the first failure is the one reported",
         [](QVReplacingFile& file, const std::string&) {
             // Two failures in a row: EFBIG came first and must not be overwritten by ENOSPC.
             file.fail(EFBIG);
             file.fail(ENOSPC);
         },
         EFBIG},
        {"the stream's own error flag",
         [](QVReplacingFile& file, const std::string&) {
             // Reading a stream open only for writing fails and sets its error flag.
             std::fgetc(file.stream());
         },
         EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string target = dir / "page.png";
        ASSERT_TRUE(writeFile(target, "earlier"));
        QVReplacingFile file(target);
        // A successful write comes first, so the spoiling step is the only cause of the failure.
        ASSERT_TRUE(put(file, "new"));
        c.spoil(file, dir.path());
        // Already false before commit is called. In the last row nobody called fail, so the state
        // of the stream itself has to count.
        EXPECT_FALSE(file.ok());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(file.error(), c.error);
        EXPECT_EQ(readFile(target), "earlier");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"page.png"});
    }
}

// A write the disk refuses (a file-size limit, in a child process) fails the commit even when
// the caller never looked at what fwrite answered.
TEST(QVReplacingFile, AWriteOrFlushTheDiskRefusesFailsTheCommit)
{
    TempFolder dir;
    const std::string target = dir / "big.bin";
    ASSERT_TRUE(writeFile(target, "earlier"));
    // Both sizes exceed the 50-byte limit set in the child, but they meet it at different moments:
    // 100 bytes during the flush, 1 MiB during fwrite.
    for (size_t size : {size_t(100), size_t(1) << 20}) {
        SCOPED_TRACE(size);
        // The size limit and the ignored signal apply to a whole process, so they are set in a
        // child that ends right after the attempt.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit
            // fails with EFBIG instead.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{50, 50};
            setrlimit(RLIMIT_FSIZE, &limit);
            QVReplacingFile file(target);
            // 100 bytes wait in the stream's buffer until the flush; 1 MiB goes out at once.
            const std::string bytes(size, 'b');
            (void)std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
            const bool committed = file.commit();
            // Exit code 0 is the expected failure, 1 a commit that succeeded and 2 a failure with
            // another errno. _exit runs no destructors and does not flush stdio buffers inherited
            // from the parent, so the temporary has to be gone through the failed commit alone.
            _exit(committed ? 1 : (errno == EFBIG || errno == EIO ? 0 : 2));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Rules out a child ended by a signal, for which WEXITSTATUS has no meaning.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readFile(target), "earlier");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"big.bin"});
    }
}

TEST(QVReplacingFile, AbandonAndTheDestructorLeaveNoTemporary)
{
    // Both rounds leave the inner block through the destructor. In the first it meets an object
    // already abandoned, in the second it has to do the cleaning up itself.
    for (bool explicitly : {true, false}) {
        SCOPED_TRACE(explicitly ? "abandon" : "destructor");
        TempFolder dir;
        const std::string target = dir / "out.csv";
        ASSERT_TRUE(writeFile(target, "earlier"));
        {
            QVReplacingFile file(target);
            ASSERT_TRUE(put(file, "half a fi"));
            // Shows that there is a temporary to remove; without it the name check at the end
            // would prove nothing.
            ASSERT_TRUE(fs::exists(file.temporaryPath()));
            if (explicitly) {
                // Set just before the call, since removing the temporary involves system calls
                // that could change errno.
                errno = ENOSPC;
                file.abandon();
                // A caller reporting its own failure after abandon still finds its errno.
                EXPECT_EQ(errno, ENOSPC);
                EXPECT_EQ(file.stream(), nullptr);
                EXPECT_FALSE(file.commit());
            }
        }
        EXPECT_EQ(readFile(target), "earlier");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.csv"});
    }
}

// A link at the target is replaced itself: nothing is written through it.
TEST(QVReplacingFile, ALinkAtTheTargetIsReplacedAndWhatItNamesIsNotWritten)
{
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir / "elsewhere", "kept"));
    // The first link leads to an existing file, the second to nothing. Writing through the second
    // would create "nothing", which is checked below.
    for (const std::string& to : {dir / "elsewhere", dir / "nothing"}) {
        SCOPED_TRACE(to);
        const std::string target = dir / "out.txt";
        // Clears the regular file that the previous round left, as symlink fails on an existing
        // name. In the first round there is nothing to remove, which fs::remove reports without
        // throwing.
        fs::remove(target);
        ASSERT_EQ(symlink(to.c_str(), target.c_str()), 0);
        QVReplacingFile file(target);
        ASSERT_TRUE(put(file, "new"));
        ASSERT_TRUE(file.commit());
        // modeOf does not follow links, so a regular file here means that the link itself is gone.
        EXPECT_TRUE(S_ISREG(modeOf(target)));
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(readFile(dir / "elsewhere"), "kept");
        EXPECT_FALSE(fs::exists(dir / "nothing"));
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"elsewhere", "out.txt"}));
    }
}

// Where no new file can be made beside the target, nothing is opened and commit fails with
// the reason.
TEST(QVReplacingFile, AFolderThatCannotTakeANewFileFailsAtOnce)
{
    TempFolder dir;
    struct Case {
        const char* name;
        std::string target;
        int error;
    };
    // The folder "sub" does not exist either, yet the last row expects EINVAL: a target without a
    // file name is refused for that reason and not with ENOENT.
    const std::vector<Case> cases = {
        {"missing folder", dir / "missing/out.xlsx", ENOENT},
        {"a file where the folder should be", dir / "plain/out.xlsx", ENOTDIR},
        {"no file name", dir / "sub/", EINVAL},
    };
    // Must exist before the loop, or the second row would meet a missing folder and get ENOENT.
    ASSERT_TRUE(writeFile(dir / "plain", "a file"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVReplacingFile file(c.target);
        EXPECT_FALSE(file.ok());
        EXPECT_EQ(file.stream(), nullptr);
        EXPECT_TRUE(file.temporaryPath().empty());
        EXPECT_EQ(file.error(), c.error);
        EXPECT_FALSE(file.commit());
        // commit puts the error kept from the constructor into errno again, so a caller who checks
        // only commit still learns the reason.
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"plain"});
}

TEST(QVReplacingFile, AReadOnlyFolderKeepsItsFile)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not hold for root";
    }
    TempFolder dir;
    const std::string target = dir / "locked/out.png";
    ASSERT_EQ(mkdir((dir / "locked").c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(target, "earlier"));
    // The earlier file is written before this, because afterwards no entry can be created in the
    // folder. Reading and listing still work for the checks below.
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0500), 0);
    QVReplacingFile file(target);
    // The failure shows at construction, when the temporary cannot be created, and not only at
    // commit.
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.error(), EACCES);
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(readFile(target), "earlier");
    EXPECT_EQ(namesIn(dir / "locked"), std::vector<std::string>{"out.png"});
}

// commit never replaces a folder; commitOverFolder does, and elsewhere acts as commit.
TEST(QVReplacingFile, OnlyCommitOverFolderReplacesAFolder)
{
    TempFolder dir;
    const std::string target = dir / "pages.zip";
    ASSERT_TRUE(fs::create_directories(target + "/inner"));
    ASSERT_TRUE(writeFile(target + "/inner/page.png", "page"));
    {
        QVReplacingFile file(target);
        ASSERT_TRUE(put(file, "archive"));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(errno, EISDIR);
        EXPECT_EQ(readFile(target + "/inner/page.png"), "page");
        // Checked inside the block, so it is the refused commit that removed the temporary and not
        // the destructor.
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"pages.zip"});
    }
    // The rounds build on each other: round 0 replaces the folder with a file, and round 1 then
    // finds that file at the target.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "over a folder" : "over a file");
        QVReplacingFile file(target);
        ASSERT_TRUE(put(file, "archive " + std::to_string(round)));
        ASSERT_TRUE(file.commitOverFolder());
        EXPECT_EQ(readFile(target), "archive " + std::to_string(round));
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"pages.zip"});
    }
}

// The list a signal-ending program removes holds the temporary for exactly as long as it
// exists, whatever ends it, so that no caller notes it by hand.
TEST(QVReplacingFile, TheTemporaryIsAnUnfinishedPathWhileItExists)
{
    // The ways in which a temporary can come to its end; the loop below takes each in turn.
    enum End { Commit, CommitOverFolder, Abandon, Destructor, FailedCommit };
    // Fetches the list anew on every call, so the same lambda works before and after the end.
    auto noted = [](const std::string& path) {
        const std::vector<std::string> paths = QVPDFUnfinishedPaths::Paths();
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    };
    for (End end : {Commit, CommitOverFolder, Abandon, Destructor, FailedCommit}) {
        SCOPED_TRACE(end);
        TempFolder dir;
        const std::string target = dir / "out.zip";
        // A folder at the target: replaced by commitOverFolder, refused by commit.
        ASSERT_TRUE(fs::create_directories(target + "/earlier"));
        std::string temporary;
        {
            QVReplacingFile file(target);
            ASSERT_TRUE(file.ok());
            // Kept outside the block, since the path is needed after the object is gone.
            temporary = file.temporaryPath();
            EXPECT_TRUE(noted(temporary));
            ASSERT_TRUE(put(file, "archive"));
            switch (end) {
            case Commit:
                // A plain commit refuses a folder, so the folder is taken away first. FailedCommit
                // leaves it there to provoke that refusal.
                ASSERT_TRUE(fs::remove_all(target) > 0);
                EXPECT_TRUE(file.commit());
                break;
            case CommitOverFolder:
                EXPECT_TRUE(file.commitOverFolder());
                break;
            case Abandon:
                file.abandon();
                break;
            // Nothing to do here: leaving the block below ends the file.
            case Destructor:
                break;
            case FailedCommit:
                EXPECT_FALSE(file.commit());
                break;
            }
        }
        EXPECT_FALSE(noted(temporary));
        EXPECT_FALSE(fs::exists(temporary));
        // Nor is the earlier folder, set aside while the new file moved in, left on the list.
        for (const std::string& path : QVPDFUnfinishedPaths::Paths()) {
            // The list covers the whole process, so only paths that begin with this round's folder
            // are of concern.
            EXPECT_NE(path.rfind(dir.path(), 0), 0u) << path;
        }
    }
}

// A file finished elsewhere is placed as commit places the temporary.
TEST(QVReplacingFile, PlaceRenamesAFinishedFileOverTheTarget)
{
    TempFolder dir;
    const std::string target = dir / "out.zip";
    ASSERT_TRUE(writeFile(target, "earlier"));
    ASSERT_TRUE(writeFile(dir / "out 2.zip", "finished"));
    // Needs no QVReplacingFile object. The finished file is renamed and not copied, so its old
    // name is gone afterwards.
    EXPECT_TRUE(QVReplacingFile::Place(dir / "out 2.zip", target));
    EXPECT_EQ(readFile(target), "finished");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.zip"});

    // A folder at the target stays unless the caller may replace it.
    const std::string folder = dir / "pages.zip";
    ASSERT_TRUE(fs::create_directories(folder + "/inner"));
    ASSERT_TRUE(writeFile(dir / "pages 2.zip", "pages"));
    // The refusal must leave the source where it is, as the call with true below uses it again.
    EXPECT_FALSE(QVReplacingFile::Place(dir / "pages 2.zip", folder));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(fs::is_directory(folder + "/inner"));
    EXPECT_TRUE(QVReplacingFile::Place(dir / "pages 2.zip", folder, true));
    EXPECT_EQ(readFile(folder), "pages");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"out.zip", "pages.zip"}));
}

} // namespace
