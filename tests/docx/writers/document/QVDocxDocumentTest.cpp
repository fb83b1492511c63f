// The document writer: pages written in any order reach the output in page order, failed
// pages are passed over, the image registry, the work folder beside the output, the text
// output, and packages that cannot be completed leaving nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "docx/writers/document/QVDocxDocument.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/docx/writers/document/DocxPackageReader.h"
#include "tests/support/ScopedEnvironment.h"

using namespace docxtest;

namespace {

class QVDocxDocumentTest : public ::testing::Test {
protected:
    // The document is deleted in the destructor's body, before the members go, so the temporary
    // folder still exists while the document cleans up.
    ~QVDocxDocumentTest() override { delete document; }

    // Starts the test's only document; a second call would lose the pointer to the first. Both
    // strings are released right after the constructor, so the document must hold on to what it
    // needs of them.
    QVDocxDocument* begin(const char* format, const std::string& name, int pageCount)
    {
        destination = tmp.path() + "/" + name;
        QVString* code = newString(format);
        QVString* path = newString(destination);
        document = new QVDocxDocument(code, path, pageCount);
        code->release();
        path->release();
        EXPECT_TRUE(document->writeDocumentBegin());
        return document;
    }

    // Writes the page of that ordinal ("Page N") and merges; answers the merge's result.
    bool finish(int ordinal)
    {
        // The page goes to its own temporary file first, and the merge then appends whatever is
        // next in order. The stress test calls this from several threads at once, so it must keep
        // no state in the fixture.
        QVDocxPage* page = newPage(ordinal, {"Page " + std::to_string(ordinal)});
        document->writeDocumentPage2TempFile(page);
        page->release();
        return document->mergeDocumentPageTempFileInOrderIfReady();
    }

    std::string endText()
    {
        // The end has to be written before packing. For text the packing call makes no archive: it
        // puts the finished text at the destination.
        document->writeDocumentEnd();
        EXPECT_TRUE(document->packetZipFileIfNeed(nullptr)) << document->endFailureMessage();
        return readFile(destination);
    }

    static std::string readFile(const std::string& path) { return testsupport::readFile(path); }

    testsupport::TempFolder tmp{"vc-docx-document"};
    std::string destination;
    QVDocxDocument* document = nullptr;
};

// The UTF-8 byte order mark, which the text output begins with even when it has no pages.
const std::string kBom = "\xEF\xBB\xBF";

} // namespace

TEST_F(QVDocxDocumentTest, PagesFinishingOutOfOrderAreMergedInOrder)
{
    begin("txt", "out.txt", 3);
    // Page 3 has to wait for 1 and 2, so nothing is merged. Page 1 then goes out alone, and page 2
    // brings the waiting page 3 with it, which takes the count from 1 to 3.
    EXPECT_FALSE(finish(3));
    EXPECT_EQ(document->getMergePagesCount(), 0);
    EXPECT_TRUE(finish(1));
    EXPECT_EQ(document->getMergePagesCount(), 1);
    EXPECT_TRUE(finish(2));
    EXPECT_EQ(document->getMergePagesCount(), 3);
    EXPECT_EQ(document->getWritePagesCount(), 3);
    // The folder listing includes names that begin with a dot, so a work folder left behind would
    // show up here.
    EXPECT_EQ(endText(), kBom + "\nPage 1\nPage 2\nPage 3");
    // The text was finished in the work folder and moved into place: nothing else remains.
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"out.txt"});
}

// A run in which some pages fail. The merged count is taken before the end is written and leaves
// failed pages out.
struct FailedCase {
    const char* name;
    int pages;
    std::vector<int> finished; // in finishing order
    std::vector<int> failed;   // reported failed after the finished ones
    int mergedBeforeEnd;
    const char* text;
};

class QVDocxDocumentMerge : public QVDocxDocumentTest,
                            public ::testing::WithParamInterface<FailedCase> { };

TEST_P(QVDocxDocumentMerge, FailedPagesArePassedOver)
{
    // In "second_of_four_failed" pages 4, 3 and 1 finish, and only page 1 can be merged. Once page
    // 2 is reported failed, 3 and 4 follow and the count is 3. In "missing_never_told" nobody
    // reports page 2, so the count stays at 1 and page 3 reaches the text only through the end.
    const FailedCase& c = GetParam();
    begin("txt", "out.txt", c.pages);
    for (int ordinal : c.finished) {
        finish(ordinal);
    }
    for (int ordinal : c.failed) {
        document->pageFailed(ordinal);
        document->mergeDocumentPageTempFileInOrderIfReady();
    }
    EXPECT_EQ(document->getMergePagesCount(), c.mergedBeforeEnd);
    EXPECT_EQ(endText(), kBom + c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxDocumentMerge,
    ::testing::Values(
        FailedCase{"zero_pages", 0, {}, {}, 0, ""},
        FailedCase{"second_of_four_failed", 4, {4, 3, 1}, {2}, 3, "\nPage 1\nPage 3\nPage 4"},
        FailedCase{"failed_first", 2, {2}, {1}, 1, "\nPage 2"},
        // A page that never reported anything: the end still appends what waits behind it.
        FailedCase{"missing_never_told", 3, {1, 3}, {}, 1, "\nPage 1\nPage 3"}),
    [](const ::testing::TestParamInfo<FailedCase>& info) { return info.param.name; });

TEST_F(QVDocxDocumentTest, FourWorkersInShuffledOrder)
{
    constexpr int kPages = 40;
    begin("docx", "stress.docx", kPages);
    std::vector<int> order(kPages);
    for (int i = 0; i < kPages; ++i) {
        order[static_cast<size_t>(i)] = i + 1;
    }
    // A fixed seed keeps the order the same from run to run with one standard library, so a
    // failure can be repeated.
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            QVAutoReleasePoolScope pool;
            // Each step of the shared counter hands one index to one worker, so no page is written
            // twice. Every worker takes one index past the end before it stops, which is harmless
            // because the index is checked before use.
            for (size_t i = next++; i < order.size(); i = next++) {
                const int ordinal = order[i];
                // Every seventh page fails; the merge must go on past it.
                if (ordinal % 7 == 0) {
                    document->pageFailed(ordinal);
                    document->mergeDocumentPageTempFileInOrderIfReady();
                } else {
                    finish(ordinal);
                }
            }
        });
    }
    // All workers must be done before the counts are read and the end is written. They also use
    // this function's locals by reference.
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Pages 7, 14, 21, 28 and 35 fail, so 40 - 40 / 7 = 35 pages are merged.
    EXPECT_EQ(document->getMergePagesCount(), kPages - kPages / 7);
    document->writeDocumentEnd();
    ASSERT_TRUE(document->packetZipFileIfNeed(nullptr));
    const std::string body = zipPart(destination, "word/document.xml");
    size_t at = 0;
    for (int ordinal = 1; ordinal <= kPages; ++ordinal) {
        // The quote after the number belongs to the mark: without it the search for page 1 would
        // also match page 10.
        const std::string mark = "<w:bookmarkStart w:id=\"" + std::to_string(ordinal) + "\"";
        const size_t found = body.find(mark);
        if (ordinal % 7 == 0) {
            EXPECT_EQ(found, std::string::npos) << ordinal;
            continue;
        }
        ASSERT_NE(found, std::string::npos) << ordinal;
        // Each bookmark must lie behind that of the last page that was merged. This proves the
        // order, where finding the marks alone would prove only their presence.
        EXPECT_GT(found, at) << ordinal;
        at = found;
    }
}

TEST_F(QVDocxDocumentTest, FirstMergeClosesTheBodyStartTag)
{
    begin("docx", "one.docx", 1);
    finish(1);
    document->writeDocumentEnd();
    ASSERT_TRUE(document->packetZipFileIfNeed(nullptr));
    const std::string body = zipPart(destination, "word/document.xml");
    // Nothing may stand between the body's start tag and the first page's bookmark, so the tag has
    // to be closed exactly once, before the page's content is appended.
    EXPECT_NE(
        body.find("xml:space=\"preserve\"><w:body><w:bookmarkStart w:id=\"1\" w:name=\"1\"/>"),
        std::string::npos)
        << body;
    const std::string tail = "</w:p><w:docPr><w:view w:val=\"page\"/><w:zoom w:percent=\"120\"/>"
                             "</w:docPr></w:body></w:document>";
    // Guards the subtraction below: with a shorter body the unsigned difference would wrap round
    // to a huge position.
    ASSERT_GT(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
}

TEST_F(QVDocxDocumentTest, OneFileTwiceGetsTwoIdsAndOneTarget)
{
    begin("docx", "images.docx", 0);
    const std::string picture =
        document->workFolder() != nullptr
            ? std::string(QVString::CharsOf(document->workFolder())) + "/tempMedia/IMG 1:a.png"
            : "";
    // The result is not checked because the next step covers it: if the folder is missing, fopen
    // fails and the test stops there.
    mkdir((std::string(QVString::CharsOf(document->workFolder())) + "/tempMedia").c_str(), 0700);
    FILE* f = fopen(picture.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("png bytes", f);
    fclose(f);
    QVString* path = newString(picture);
    // With false every call registers a new id even for a path already known. With true the call
    // answers the id that path already has, here the first of the two.
    QVString* first = document->collectImageWithPath(path, false);
    QVString* second = document->collectImageWithPath(path, false);
    QVString* reused = document->collectImageWithPath(path, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->isEqualToString(second));
    EXPECT_TRUE(reused->isEqualToString(first));
    // Eight bytes are the prefix "rId_" and four more characters. Only the prefix is compared, as
    // the rest is not fixed.
    EXPECT_EQ(first->byteLength(), 8);
    EXPECT_EQ(std::string(QVString::CharsOf(first)).rfind("rId_", 0), 0u);
    EXPECT_EQ(document->collectImageWithPath(nullptr, false), nullptr);
    document->writeDocumentEnd();
    ASSERT_TRUE(document->packetZipFileIfNeed(nullptr)) << document->endFailureMessage();
    const std::string rels = zipPart(destination, "word/_rels/document.xml.rels");
    // The name from the PDF is made safe before it names a part.
    const std::string target = "Target=\"media/IMG_1_a.png\"";
    // Two relationships with different ids share one target. The space and the colon of "IMG
    // 1:a.png" have both become underscores.
    for (QVString* id : {first, second}) {
        EXPECT_NE(rels.find("<Relationship Id=\"" + std::string(QVString::CharsOf(id)) +
                            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/image\" " +
                            target + "/>"),
                  std::string::npos)
            << rels;
    }
    EXPECT_EQ(zipPart(destination, "word/media/IMG_1_a.png"), "png bytes");
    // The ids are handed to the caller with a reference of their own, so each one is released,
    // including the reused id.
    first->release();
    second->release();
    reused->release();
    path->release();
}

TEST_F(QVDocxDocumentTest, RepointingAnImageKeepsItsId)
{
    begin("docx", "repoint.docx", 0);
    // None of these files exists. The test reads only the registry's snapshots and never packs the
    // document.
    QVString* oldPath = newString("/x/old.png");
    QVString* newPath = newString("/x/new.png");
    QVString* other = newString("/x/other.png");
    QVString* id = document->collectImageWithPath(oldPath, false);
    // The call succeeds only while the id still points at the path given first. Here it does, so
    // the same id comes back and now stands for the new file.
    QVString* same = document->updateImageWithPath(oldPath, id, newPath);
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->isEqualToString(id));
    // The id no longer points at the old file.
    EXPECT_EQ(document->updateImageWithPath(oldPath, id, other), nullptr);
    // The old path has left the media list, and the refused call has not added the third one.
    EXPECT_EQ(document->mediaFilesSnapshot(), std::vector<std::string>{"/x/new.png"});
    EXPECT_EQ(document->relationshipsSnapshot().back().target, "media/new.png");
    for (QVString* s : {oldPath, newPath, other, id, same}) {
        s->release();
    }
}

TEST_F(QVDocxDocumentTest, WorkFolderNameIsCutOnACharacterBoundary)
{
    // 130 three-byte characters: 390 bytes, which no file system takes as one name with a dot.
    std::string name;
    for (int i = 0; i < 130; ++i) {
        name += "\xE6\x96\x87";
    }
    // The cut at 240 bytes keeps 80 whole characters, so the file name with its extension has 245
    // bytes and can still be created.
    begin("docx", name.substr(0, 240) + ".docx", 0);
    ASSERT_NE(document->workFolder(), nullptr) << document->endFailureMessage();
    const std::string folder = QVString::CharsOf(document->workFolder());
    const std::string leaf = folder.substr(folder.rfind('/') + 1);
    // A dot and 126 bytes, which are 42 whole characters of three bytes. The extension falls to
    // the cut as well.
    EXPECT_EQ(leaf, "." + name.substr(0, 126));
}

TEST_F(QVDocxDocumentTest, AFolderInTheWayIsLeftAlone)
{
    // The name the work folder would normally take: a dot and the output's file name. The document
    // has to work under another name and must not remove this folder when it is done.
    const std::string taken = tmp.path() + "/.kept.docx";
    ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
    const std::string inside = taken + "/mine.txt";
    FILE* f = fopen(inside.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    begin("docx", "kept.docx", 1);
    finish(1);
    document->writeDocumentEnd();
    ASSERT_TRUE(document->packetZipFileIfNeed(nullptr));
    EXPECT_EQ(access(inside.c_str(), F_OK), 0);
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{".kept.docx", "kept.docx"}));
}

TEST_F(QVDocxDocumentTest, MissingTemplateFailsAndLeavesNothing)
{
    testsupport::TempFolder emptyRoot("vc-docx-noroot");
    // Set before the document begins and restored when the test ends. The empty folder is declared
    // first, so it is still there while the variable points at it.
    testsupport::ScopedEnvironment root("VELLUMCORE_RESOURCE_ROOT", emptyRoot.path().c_str());
    begin("docx", "broken.docx", 1);
    finish(1);
    document->writeDocumentEnd();
    // Beginning and writing the page succeed without the template; the failure appears only when
    // the package is put together.
    EXPECT_FALSE(document->packetZipFileIfNeed(nullptr));
    ASSERT_NE(document->endFailureMessage(), nullptr);
    EXPECT_EQ(std::string(document->endFailureMessage()),
              "The template styles-2006.xml is missing from the engine's resources.");
    // No call to removeWorkFolder is needed: the failed packing has removed the work folder itself
    // and left no archive.
    EXPECT_TRUE(namesIn(tmp.path()).empty());
}

TEST_F(QVDocxDocumentTest, ZipThatCannotBeWrittenFailsAndLeavesNothing)
{
    begin("docx", "blocked.docx", 1);
    finish(1);
    // A folder where the archive should go: it cannot be replaced by a file.
    ASSERT_EQ(mkdir(destination.c_str(), 0700), 0);
    // The file inside keeps the folder from being empty, and a folder with content cannot be
    // replaced by a rename.
    const std::string keep = destination + "/keep";
    FILE* f = fopen(keep.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    document->writeDocumentEnd();
    EXPECT_FALSE(document->packetZipFileIfNeed(nullptr));
    ASSERT_NE(document->endFailureMessage(), nullptr);
    // Only the beginning of the message is compared, so what follows the path may differ.
    EXPECT_EQ(std::string(document->endFailureMessage())
                  .rfind("The document could not be written to " + destination, 0),
              0u)
        << document->endFailureMessage();
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"blocked.docx"});
    EXPECT_EQ(access(keep.c_str(), F_OK), 0);
}

TEST_F(QVDocxDocumentTest, RemovedWorkFolderLeavesNoTextOutput)
{
    // What a cancelled run does: the document's folder goes, with the text inside it.
    begin("txt", "cancelled.txt", 2);
    // Page 2 is never written and the end is never reached, so the run stops with one page already
    // in the text.
    finish(1);
    document->removeWorkFolder();
    EXPECT_TRUE(namesIn(tmp.path()).empty());
}

namespace {

struct TextPlacing {
    const char* name;
    // What stands at the target before the run: "" nothing, "file" an earlier file, "folder" a
    // folder with a file inside.
    const char* before;
    // Whether the cancel flag is already set when the text is about to be placed.
    bool cancelled;
    // The expected answer of the packing call. When it is false, whatever stood at the target must
    // still be there.
    bool placed;
};

class QVDocxDocumentTextPlacing : public QVDocxDocumentTest,
                                  public ::testing::WithParamInterface<TextPlacing> { };

} // namespace

TEST_P(QVDocxDocumentTextPlacing, TheTextReplacesTheTargetWholeOrNotAtAll)
{
    const TextPlacing& c = GetParam();
    const std::string target = tmp.path() + "/out.txt";
    // Copied into a string so that the comparisons below look at the text and not at pointers.
    const std::string before = c.before;
    if (before == "file") {
        FILE* f = fopen(target.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("earlier", f);
        fclose(f);
    } else if (before == "folder") {
        ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
        FILE* f = fopen((target + "/keep").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    begin("txt", "out.txt", 1);
    finish(1);
    document->writeDocumentEnd();
    // Raised only after the end is written, so it can affect nothing but the step that puts the
    // text in place.
    std::atomic<bool> cancel{c.cancelled};
    document->cancelFlag = &cancel;
    EXPECT_EQ(document->packetZipFileIfNeed(nullptr), c.placed);
    // The flag is a local, but the fixture deletes the document after this function has returned,
    // so the pointer must be cleared first.
    document->cancelFlag = nullptr;
    if (!c.placed) {
        ASSERT_NE(document->endFailureMessage(), nullptr);
        EXPECT_EQ(std::string(document->endFailureMessage())
                      .rfind("The text could not be written to " + target, 0),
                  0u)
            << document->endFailureMessage();
        // Unlike the failed packages above, the text case removes the work folder by its own call,
        // as a caller does after a cancelled run.
        document->removeWorkFolder();
    }
    // Nothing but the target is left beside it: no work folder, no temporary.
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"out.txt"});
    // Either the new text is there whole or the earlier content is untouched; in no case may the
    // target hold part of each.
    if (c.placed) {
        EXPECT_EQ(readFile(target), kBom + "\nPage 1");
    } else if (before == "file") {
        EXPECT_EQ(readFile(target), "earlier");
    } else if (before == "folder") {
        EXPECT_EQ(access((target + "/keep").c_str(), F_OK), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxDocumentTextPlacing,
    ::testing::Values(TextPlacing{"New", "", false, true},
                      TextPlacing{"OverAnEarlierFile", "file", false, true},
                      TextPlacing{"CancelledKeepsTheEarlierFile", "file", true, false},
                      TextPlacing{"AFolderInTheWayStays", "folder", false, false}),
    [](const ::testing::TestParamInfo<TextPlacing>& info) { return info.param.name; });
