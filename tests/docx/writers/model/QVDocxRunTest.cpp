// The run base: scan-index bookkeeping over arrays of runs, copies, and points to EMU.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "docx/writers/model/QVDocxRun.h"
#include "docx/writers/model/QVDocxSeparator.h"
#include "foundation/containers/QVArray.h"

namespace {

// A new array of new runs with these scan indices (the array holds the only references).
QVArray* runsWithIndices(std::initializer_list<long> indices)
{
    auto* runs = new QVArray();
    for (long index : indices) {
        auto* run = new QVDocxRun();
        run->setPdfScanIndex(index);
        runs->addObject(run);
        run->release();
    }
    return runs;
}

std::vector<int64_t> indicesOf(QVArray* runs)
{
    std::vector<int64_t> result;
    for (int64_t i = 0; i < runs->count(); ++i) {
        result.push_back(runs->objectAtIndexAs<QVDocxRun>(i)->pdfScanIndex);
    }
    return result;
}

} // namespace

TEST(QVDocxRunTest, FirstScanIndexIsKept)
{
    QVDocxRun run;
    EXPECT_EQ(run.pdfScanIndex_original, -1);
    run.setPdfScanIndex(5);
    run.setPdfScanIndex(7);
    EXPECT_EQ(run.pdfScanIndex, 7);
    EXPECT_EQ(run.pdfScanIndex_original, 5);
}

TEST(QVDocxRunTest, ContinuityOfArraysSortsThem)
{
    struct Case {
        std::initializer_list<long> indices;
        bool continuous;
        std::vector<int64_t> sorted;
    } cases[] = {
        {{2, 0, 1}, true, {0, 1, 2}},
        {{1, 2, 3}, false, {1, 2, 3}},
        {{3, 0, 1}, false, {0, 1, 3}},
        {{0, 0}, false, {0, 0}},
        {{}, true, {}},
    };
    for (const Case& c : cases) {
        QVArray* runs = runsWithIndices(c.indices);
        EXPECT_EQ(QVDocxRun::IsPDFScanIndexContinue(runs), c.continuous);
        EXPECT_EQ(indicesOf(runs), c.sorted);
        runs->release();
    }
    EXPECT_TRUE(QVDocxRun::IsPDFScanIndexContinue(nullptr));
}

TEST(QVDocxRunTest, NeighbourContinuity)
{
    struct Case {
        long a, b;
        bool want;
    } cases[] = {{4, 5, true},  {5, 4, true},  {4, 4, true},
                 {4, 6, false}, {6, 4, false}, {INT64_MAX, INT64_MIN, false}};
    for (const Case& c : cases) {
        QVDocxRun a;
        QVDocxRun b;
        a.pdfScanIndex = c.a;
        b.pdfScanIndex = c.b;
        EXPECT_EQ(a.isPDFScanIndexContinue(&b), c.want) << c.a << " " << c.b;
    }
    QVDocxRun lone;
    EXPECT_FALSE(lone.isPDFScanIndexContinue(nullptr));
}

TEST(QVDocxRunTest, MaximumIsTheEarliestOfEquals)
{
    QVArray* runs = runsWithIndices({3, 9, 5, 9});
    QVDocxRun* found = QVDocxRun::FindMaxPDFScanIndex(runs);
    EXPECT_EQ(found, runs->objectAtIndex(1));
    runs->release();
    QVArray* empty = new QVArray();
    EXPECT_EQ(QVDocxRun::FindMaxPDFScanIndex(empty), nullptr);
    EXPECT_EQ(QVDocxRun::FindMaxPDFScanIndex(nullptr), nullptr);
    empty->release();
}

TEST(QVDocxRunTest, RenumberingIsDenseAndKeepsFirstIndices)
{
    auto* runs = new QVArray();
    const long indices[] = {40, 10, 25};
    for (long index : indices) {
        auto* run = new QVDocxRun();
        run->pdfScanIndex = index; // set directly: no first index yet
        run->pdfScanLength = 3;
        runs->addObject(run);
        run->release();
    }
    runs->objectAtIndexAs<QVDocxRun>(0)->pdfScanIndex_original = 7;
    // A separator among the runs is left out of the numbering, behind them.
    QVDocxSeparator* separator = QVDocxSeparator::NewDocxSeparator(1);
    runs->insertObjectAtIndex(1, separator);
    separator->release();

    QVDocxRun::UpdateRunArrayPDFScanIndex(runs);
    ASSERT_EQ(runs->count(), 4);
    struct Want {
        int64_t index, original;
    } wants[] = {{0, 0}, {1, 1}, {2, 7}};
    for (int i = 0; i < 3; ++i) {
        auto* run = runs->objectAtIndexAs<QVDocxRun>(i);
        ASSERT_NE(run, nullptr) << i;
        EXPECT_EQ(run->pdfScanIndex, wants[i].index) << i;
        EXPECT_EQ(run->pdfScanIndex_original, wants[i].original) << i;
        EXPECT_EQ(run->pdfScanLength, 1) << i;
    }
    EXPECT_EQ(runs->objectAtIndex(3), separator);
    EXPECT_TRUE(QVDocxRun::IsPDFScanIndexContinue(runs) == false);
    runs->release();
    QVDocxRun::UpdateRunArrayPDFScanIndex(nullptr);
}

TEST(QVDocxRunTest, CopyCarriesEveryRunFieldButTheContainerFrame)
{
    QVDocx_PPr paragraph = {};
    QVDocx_SectPr section = {};
    QVDocxRun run;
    run.pdfScanIndex = 12;
    run.pdfScanLength = 4;
    run.rProperty.bold = true;
    run.rProperty.fontSize = 9.5f;
    run.ctmInfo.yBase = 700.0f;
    run.ctmInfo.frame = QVRectMake(1, 2, 3, 4);
    run.pageRotation = 90;
    run.isRemoved = run.isAnnotation = run.isShading = run.isOCR = run.isOCRCJK = true;
    run.pdfAnnotationIndex = 3;
    run.formDepth = 2;
    run.paragraphProperty = &paragraph;
    run.sectionProperty = &section;
    run.containerFrame = QVRectMake(5, 5, 5, 5);

    QVDocxRun* copy = run.copy();
    EXPECT_EQ(copy->pdfScanIndex, 12);
    EXPECT_EQ(copy->pdfScanIndex_original, 12) << "an unset first index becomes the current one";
    EXPECT_EQ(copy->pdfScanLength, 4);
    EXPECT_TRUE(copy->rProperty.bold);
    EXPECT_EQ(copy->rProperty.fontSize, 9.5f);
    EXPECT_EQ(copy->ctmInfo.yBase, 700.0f);
    EXPECT_EQ(copy->ctmInfo.frame.size.height, 4.0f);
    EXPECT_EQ(copy->pageRotation, 90);
    EXPECT_TRUE(copy->isRemoved && copy->isAnnotation && copy->isShading && copy->isOCR &&
                copy->isOCRCJK);
    EXPECT_EQ(copy->pdfAnnotationIndex, 3);
    EXPECT_EQ(copy->formDepth, 2);
    EXPECT_EQ(copy->paragraphProperty, &paragraph);
    EXPECT_EQ(copy->sectionProperty, &section);
    EXPECT_EQ(copy->containerFrame.size.width, 0.0f);
    EXPECT_STREQ(copy->className(), "QVDocxRun");
    EXPECT_TRUE(copy->isKindOfClass(typeid(QVDocxRun)));
    copy->release();

    run.pdfScanIndex_original = 3;
    QVDocxRun* second = run.copy();
    EXPECT_EQ(second->pdfScanIndex_original, 3);
    second->release();
}

TEST(QVDocxRunTest, PointsToEmus)
{
    EXPECT_FLOAT_EQ(QVDocxRun::PointToEmus(72.0f), 914400.0f);
    EXPECT_FLOAT_EQ(QVDocxRun::PointToEmus(1.0f), 12700.0f);
    EXPECT_FLOAT_EQ(QVDocxRun::PointToEmus(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(QVDocxRun::PointToEmus(-36.0f), -457200.0f);
}
