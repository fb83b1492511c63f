// pdf-inspect docx-page: the finished word-processing page model of one page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "tests/tools/ToolRun.h"
#include "tools/pdf-inspect/InspectPageCommands.h"

namespace {

const std::string kTool = std::string(VC_BIN_DIR) + "/pdf-inspect";
const std::string kText = std::string(VC_FIXTURES_DIR) + "/text/text.pdf";

TEST(PdfInspectDocxPage, PrintsThePageAndOneLinePerRun)
{
    RunResult r = run({kTool, "docx-page", kText, "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The TJ adjustment after "A" parts it from "(b)" when the strings are shown; the merge of
    // one show operation joins them again with a blank at the gap. The ActualText "fi" stands
    // in place of the "x" it encloses; shown by an operator of its own, it stays a run of its
    // own on the page, and the line the layout made writes it joined to the run before it,
    // which it continues.
    EXPECT_EQ(r.out, "page 612.00 792.00 rotate 0\n"
                     "run 0 72.00 82.69 42.01 12.00 12.00 - \"Hi there\"\n"
                     "run 1 72.00 104.24 26.39 10.00 10.00 - \"A (b)fi\"\n"
                     "run 2 93.39 104.24 5.00 10.00 10.00 - \"fi\"\n"
                     "line 72.00 82.69 42.01 12.00 \"Hi there\"\n"
                     "line 72.00 104.24 26.39 10.00 \"A (b)fi\"\n");
}

// A real page's pictures are written into the tool's own temporary folder and listed; the
// folder goes with the run.
TEST(PdfInspectDocxPage, APagesPicturesAreListedAndTheirFolderRemoved)
{
    const std::string photos = std::string(VC_FIXTURES_DIR) + "/docx-drawings/photos.pdf";
    const std::string tmp = testing::TempDir() + "pdf-inspect-pictures-XXXXXX";
    std::string folder = tmp;
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    RunResult r = run({"/usr/bin/env", "TMPDIR=" + folder, kTool, "docx-page", photos, "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t pictures = 0;
    for (size_t at = r.out.find("\npicture "); at != std::string::npos;
         at = r.out.find("\npicture ", at + 1)) {
        ++pictures;
    }
    // Two overlapping photos merged into one, and the one apart.
    EXPECT_EQ(pictures, 2u) << r.out;
    EXPECT_EQ(rmdir(folder.c_str()), 0) << "the tool left files in " << folder;
}

TEST(PdfInspectDocxPage, AnEmptyPageIsThePageAloneAndAMissingPageFails)
{
    RunResult empty = run({kTool, "docx-page", kText, "2"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "page 612.00 792.00 rotate 0\n");
    RunResult missing = run({kTool, "docx-page", kText, "3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    RunResult usage = run({kTool, "docx-page", kText});
    EXPECT_EQ(usage.status, 2);
}

// What printDocxPage writes for a page model, as one string.
std::string linesOf(QVDocxPage* page)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    printDocxPage(out, page, 0);
    std::fclose(out);
    std::string lines(buffer, size);
    std::free(buffer);
    return lines;
}

void addPath(QVDocxPage* page, int64_t scan, QVRect box, int32_t lineType, int32_t layer)
{
    auto* info = new QVDocxPathInfo();
    info->displayX = box.origin.x;
    info->displayY = box.origin.y;
    info->displayWidth = box.size.width;
    info->displayHeight = box.size.height;
    auto* path = new QVDocxRunPath();
    path->setPictInfo(info);
    path->runLineType = lineType;
    path->pdfScanIndex = scan;
    path->pictLayer = layer;
    page->allRunPathArray->addObject(path);
    path->release();
    info->release();
}

void addPicture(QVDocxPage* page, int64_t scan, QVRect box, const char* file, int32_t layer)
{
    auto* info = new QVDocxImageInfo();
    info->displayX = box.origin.x;
    info->displayY = box.origin.y;
    info->displayWidth = box.size.width;
    info->displayHeight = box.size.height;
    auto* image = new QVDocxRunImage();
    image->setPictInfo(info);
    if (file != nullptr) {
        QVString* path = new QVString(-1, file);
        image->setImagePath(path);
        path->release();
    }
    image->pdfScanIndex = scan;
    image->pictLayer = layer;
    page->allRunImageArray->addObject(image);
    image->release();
    info->release();
}

TEST(PdfInspectDocxPage, DrawingsPrintTheirKindBoxTypeOrFileAndLayer)
{
    auto* page = new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, nullptr);
    addPath(page, 4, QVRectMake(72, 200, 428, 0.5f), kQVDocxPathHorizontalLine,
            QVDocxRunPict::kLayerBehindText);
    addPath(page, 5, QVRectMake(300, 300, 100, 50), kQVDocxPathRectangle,
            QVDocxRunPict::kLayerInFrontOfText);
    addPicture(page, 1, QVRectMake(100, 212, 80, 80), "/work/tempMedia/IMG_1_Im0.PNG",
               QVDocxRunPict::kLayerInFrontOfText);
    // A picture without a file yet (no work folder) names none.
    addPicture(page, 2, QVRectMake(10, 20, 30, 40), nullptr, QVDocxRunPict::kLayerBehindText);
    EXPECT_EQ(linesOf(page), "page 612.00 792.00 rotate 0\n"
                             "shape 4 72.00 200.00 428.00 0.50 \"Horizontal Line\" layer 5\n"
                             "shape 5 300.00 300.00 100.00 50.00 \"Rectangle\" layer 6\n"
                             "picture 1 100.00 212.00 80.00 80.00 \"IMG_1_Im0.PNG\" layer 6\n"
                             "picture 2 10.00 20.00 30.00 40.00 \"\" layer 5\n");
    page->release();
}

} // namespace
