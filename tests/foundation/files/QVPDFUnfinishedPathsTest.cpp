// The process's list of unfinished paths: a forced removal takes exactly what was noted (a folder
// with everything below it, a folder noted "if empty" only when nothing else is in it, a link
// and never what it points to), and the package writer keeps its work folder listed only while
// the folder is its unfinished own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/text/QVString.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using Removal = QVPDFUnfinishedPaths::Removal;
using testsupport::TempFolder;
using testsupport::writeFile;

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool listed(const std::string& path)
{
    const std::vector<std::string> paths = QVPDFUnfinishedPaths::Paths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

class UnfinishedPathsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }

    QVAutoReleasePoolScope pool;
    TempFolder tmp{"vc-unfinished"};
};

TEST_F(UnfinishedPathsTest, RemoveAllTakesWhatWasNotedAndNothingElse)
{
    // A work folder with parts below it, noted whole.
    ASSERT_EQ(mkdir(tmp.file("work").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(tmp.file("work/xl").c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(tmp.file("work/xl/sheet1.xml"), "<x/>"));
    QVPDFUnfinishedPaths::Note(tmp.file("work"));
    // An output folder the run made: its noted file goes, then the folder, now empty.
    ASSERT_EQ(mkdir(tmp.file("images").c_str(), 0755), 0);
    QVPDFUnfinishedPaths::Note(tmp.file("images"), Removal::IfEmpty);
    ASSERT_TRUE(writeFile(tmp.file("images/p1.png"), "png"));
    QVPDFUnfinishedPaths::Note(tmp.file("images/p1.png"));
    // An output folder that holds a file of someone else's stays with that file.
    ASSERT_EQ(mkdir(tmp.file("shared").c_str(), 0755), 0);
    QVPDFUnfinishedPaths::Note(tmp.file("shared"), Removal::IfEmpty);
    ASSERT_TRUE(writeFile(tmp.file("shared/p1.png"), "png"));
    QVPDFUnfinishedPaths::Note(tmp.file("shared/p1.png"));
    ASSERT_TRUE(writeFile(tmp.file("shared/theirs.txt"), "theirs"));
    // A link in place of a folder goes itself; what it points to stays.
    ASSERT_EQ(mkdir(tmp.file("elsewhere").c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(tmp.file("elsewhere/keep.txt"), "keep"));
    ASSERT_EQ(symlink(tmp.file("elsewhere").c_str(), tmp.file("link").c_str()), 0);
    QVPDFUnfinishedPaths::Note(tmp.file("link"));
    // A path forgotten before the end is the output: it stays.
    ASSERT_TRUE(writeFile(tmp.file("out.zip"), "zip"));
    QVPDFUnfinishedPaths::Note(tmp.file("out.zip"));
    QVPDFUnfinishedPaths::Forget(tmp.file("out.zip"));
    // A noted path that is already gone costs nothing.
    QVPDFUnfinishedPaths::Note(tmp.file("gone"));

    QVPDFUnfinishedPaths::RemoveAll();

    EXPECT_FALSE(exists(tmp.file("work")));
    EXPECT_FALSE(exists(tmp.file("images")));
    EXPECT_FALSE(exists(tmp.file("shared/p1.png")));
    EXPECT_EQ(testsupport::readFile(tmp.file("shared/theirs.txt")), "theirs");
    EXPECT_FALSE(exists(tmp.file("link")));
    EXPECT_EQ(testsupport::readFile(tmp.file("elsewhere/keep.txt")), "keep");
    EXPECT_EQ(testsupport::readFile(tmp.file("out.zip")), "zip");
    EXPECT_TRUE(QVPDFUnfinishedPaths::Paths().empty());
}

// A page worker that has not noticed the end keeps writing slides: it makes the work folder
// again for each part. The removal outlasts it, so nothing is left once the worker stops.
TEST_F(UnfinishedPathsTest, RemoveAllOutlastsAWorkerThatMakesTheFolderAgain)
{
    const std::string work = tmp.file(".deck.pptx");
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    QVPDFUnfinishedPaths::Note(work);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread worker([&] {
        for (int slide = 1; !stop.load(); ++slide) {
            mkdir(work.c_str(), 0700);
            mkdir((work + "/ppt").c_str(), 0700);
            if (writeFile(work + "/ppt/slide" + std::to_string(slide) + ".xml", "<p:sld/>")) {
                ++written;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread remover([] { QVPDFUnfinishedPaths::RemoveAll(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    stop = true;
    worker.join();
    remover.join();
    EXPECT_GT(written.load(), 1);
    EXPECT_FALSE(exists(work));
}

TEST_F(UnfinishedPathsTest, ANoteOfTheSamePathReplacesTheEarlierOne)
{
    const std::string path = tmp.file("part");
    QVPDFUnfinishedPaths::Note(path);
    QVPDFUnfinishedPaths::Note(path);
    const std::vector<std::string> paths = QVPDFUnfinishedPaths::Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1);
    QVPDFUnfinishedPaths::Forget(path);
    EXPECT_FALSE(listed(path));
}

TEST_F(UnfinishedPathsTest, AScopedNoteLastsAsLongAsItsScope)
{
    const std::string path = tmp.file(".out.xlsx.part-123456");
    {
        const QVPDFUnfinishedPaths::Scoped noted(path);
        EXPECT_TRUE(listed(path));
    }
    EXPECT_FALSE(listed(path));
}

QVString* pathString(const std::string& path)
{
    auto* s = new QVString(static_cast<long>(path.size()), path.c_str());
    s->autorelease();
    return s;
}

// The package writer's work folder is listed from the moment it exists until it is removed,
// becomes the output, or its writer goes.
TEST_F(UnfinishedPathsTest, TheWorkFolderIsListedWhileItIsUnfinished)
{
    const std::string work = tmp.file(".book.xlsx");
    {
        QVPDFPackageWriter writer;
        ASSERT_TRUE(writer.makeWorkFolder(pathString(tmp.file("book.xlsx"))));
        EXPECT_TRUE(listed(work));
        writer.removeWorkFolder();
        EXPECT_FALSE(listed(work));
    }
    {
        QVPDFPackageWriter writer;
        ASSERT_TRUE(writer.makeWorkFolder(pathString(tmp.file("book.xlsx"))));
        writer.disownWorkFolder();
        EXPECT_FALSE(listed(work));
        EXPECT_TRUE(exists(work));
    }
    {
        QVPDFPackageWriter writer;
        ASSERT_TRUE(writer.makeWorkFolder(pathString(tmp.file("book.csv"))));
        EXPECT_TRUE(listed(tmp.file(".book.csv")));
    }
    EXPECT_FALSE(listed(tmp.file(".book.csv")));
}

} // namespace
