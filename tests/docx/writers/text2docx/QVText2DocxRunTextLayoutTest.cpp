// The tool's run layout operations: blanks added in front, behind or by width, the trimmed
// frame and a new font width, text order, and the finders and collectors the tool shares with
// the page model's runs.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "docx/writers/text2docx/QVText2DocxRunText.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"

namespace {

struct ToolRun {
    std::string text;
    float x = 0;
    float yBase = 100;
    float width = 10;
    int32_t scan = 0;
    int32_t textScan = 0;
};

// A run with a 10-point glyph box whose baseline lies 2 above its bottom; space width 3.
QVText2DocxRunText* makeToolRun(const ToolRun& spec)
{
    auto* run = new QVText2DocxRunText();
    QVString text(static_cast<long>(spec.text.size()), spec.text.c_str());
    run->setRunText(&text);
    QVPDFCTMInfo& g = run->geometry;
    g.xLeft = spec.x;
    g.xRight = spec.x + spec.width;
    g.yBase = spec.yBase;
    g.frame = {{spec.x, spec.yBase - 8}, {spec.width, 10}};
    g.fontSize = {10, 10};
    run->textWidth = spec.width;
    run->spaceWidth = 3;
    run->spaceWidthAtStart = 3;
    run->pdfScanIndex = spec.scan;
    run->textScanIndex = spec.textScan;
    return run;
}

class ToolRuns {
public:
    ToolRuns(std::initializer_list<ToolRun> specs) : array_(new QVArray())
    {
        for (const ToolRun& spec : specs) {
            QVText2DocxRunText* run = makeToolRun(spec);
            array_->addObject(run);
            run->release();
        }
    }
    ~ToolRuns() { array_->release(); }
    QVArray* array() const { return array_; }
    QVText2DocxRunText* operator[](int64_t i) const
    {
        return array_->objectAtIndexAs<QVText2DocxRunText>(i);
    }

private:
    QVArray* array_;
};

std::string textOf(QVText2DocxRunText* run)
{
    const char* chars = run != nullptr ? QVString::CharsOf(run->text()) : nullptr;
    return chars != nullptr ? chars : "";
}

std::vector<std::string> textsOf(QVArray* runs)
{
    std::vector<std::string> out;
    for (int64_t i = 0; runs != nullptr && i < runs->count(); ++i) {
        out.push_back(textOf(runs->objectAtIndexAs<QVText2DocxRunText>(i)));
    }
    return out;
}

} // namespace

TEST(QVText2DocxRunTextLayout, TextOrderFollowsTheScanOrder)
{
    ToolRuns runs{{"c", 0, 100, 10, 7}, {"a", 0, 100, 10, 3}, {"b", 0, 100, 10, 5}};
    runs[0]->textScanCount = 3;
    QVText2DocxRunText::UpdateRunTextArrayPDFScanIndex(runs.array());
    EXPECT_EQ(textsOf(runs.array()), (std::vector<std::string>{"a", "b", "c"}));
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i]->textScanIndex, i);
        EXPECT_EQ(runs[i]->textScanCount, 1);
    }
}

TEST(QVText2DocxRunTextLayout, BlanksInFrontAndBehindWidenTheRunOnTheirSide)
{
    ToolRuns runs{{"ab", 20, 100, 8}};
    QVText2DocxRunText* run = runs[0];
    run->textWidth = 6;
    run->insideSpacing = 2;
    EXPECT_FLOAT_EQ(run->addBlankSpaceTextFront(), 3);
    EXPECT_EQ(textOf(run), " ab");
    EXPECT_TRUE(run->hasLeadingSpace);
    EXPECT_FLOAT_EQ(run->insideSpacing, 3);
    EXPECT_FLOAT_EQ(run->textWidth, 9);
    // The box takes the new text width plus the blank's share, growing to the left.
    EXPECT_FLOAT_EQ(run->geometry.frame.size.width, 10);
    EXPECT_FLOAT_EQ(run->geometry.xLeft, 18);
    EXPECT_FLOAT_EQ(run->geometry.xRight, 28);

    EXPECT_FLOAT_EQ(run->addBlankSpaceTextBehind(), 3);
    EXPECT_EQ(textOf(run), " ab ");
    EXPECT_FLOAT_EQ(run->insideSpacing, 4);
    EXPECT_FLOAT_EQ(run->geometry.frame.size.width, 14);
    EXPECT_FLOAT_EQ(run->geometry.xRight, 32);
    EXPECT_FLOAT_EQ(run->trimBehindTextRect().size.width, 11);
}

struct BlanksByWidthCase {
    const char* name;
    float width;
    float spaceWidth;
    float added;
    int64_t blanks;
};

class QVText2DocxRunTextBlanksByWidth : public ::testing::TestWithParam<BlanksByWidthCase> { };

TEST_P(QVText2DocxRunTextBlanksByWidth, WholeSpacesFitIntoTheWidthAndNoMoreThanALineHolds)
{
    const BlanksByWidthCase& c = GetParam();
    ToolRuns runs{{"a"}};
    QVText2DocxRunText* run = runs[0];
    run->spaceWidth = c.spaceWidth;
    EXPECT_FLOAT_EQ(run->addBlankSpaceTextBehindMuti(c.width), c.added) << c.name;
    EXPECT_EQ(run->text()->length(), 1 + c.blanks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVText2DocxRunTextBlanksByWidth,
    ::testing::Values(
        BlanksByWidthCase{"three fit", 10, 3, 9, 3}, BlanksByWidthCase{"none fits", 2.9f, 3, 0, 0},
        BlanksByWidthCase{"no space width", 10, 0, 0, 0},
        BlanksByWidthCase{"negative width", -10, 3, 0, 0},
        BlanksByWidthCase{"width NaN", std::numeric_limits<float>::quiet_NaN(), 3, 0, 0},
        BlanksByWidthCase{"width infinite", std::numeric_limits<float>::infinity(), 3, 0, 0},
        BlanksByWidthCase{"huge width", 1e30f, 1,
                          static_cast<float>(QVText2DocxRunText::kMostBlanksBehind),
                          QVText2DocxRunText::kMostBlanksBehind}));

TEST(QVText2DocxRunTextLayout, ANewFontWidthMovesTheRightEdge)
{
    ToolRuns runs{{"abc", 10, 100, 12}};
    EXPECT_FLOAT_EQ(runs[0]->updateToNewFontWidth(9), 3);
    EXPECT_FLOAT_EQ(runs[0]->textWidth, 9);
    EXPECT_FLOAT_EQ(runs[0]->geometry.frame.size.width, 9);
    EXPECT_FLOAT_EQ(runs[0]->geometry.xRight, 19);
    // Frame top 92, height 10.
    EXPECT_FLOAT_EQ(runs[0]->bottomLine(), 103);
    EXPECT_FLOAT_EQ(runs[0]->doubleBottomLine(), 113);
    EXPECT_FALSE(runs[0]->isBankSpaceRunText());
    EXPECT_TRUE(runs[0]->isDuplicateRunText(runs[0]));
}

TEST(QVText2DocxRunTextLayout, FindersAndGroups)
{
    ToolRuns runs{{"low", 0, 120}, {"high", 30, 90}, {"near", 60, 90.5f}};
    EXPECT_EQ(textOf(QVText2DocxRunText::FindMinBaseLineRunText(runs.array())), "high");
    EXPECT_EQ(textOf(QVText2DocxRunText::FindBottomAfterRunText(runs.array())), "low");
    EXPECT_FLOAT_EQ(QVText2DocxRunText::FrameOfRunTextArray(runs.array()).size.width, 70);
    QVArray* same = QVText2DocxRunText::CollectSameBaseLineRunTexts(runs.array());
    EXPECT_EQ(textsOf(same), (std::vector<std::string>{"low"}));
    same->release();

    ToolRuns one{{"note"}};
    QVArray* copy = QVText2DocxRunText::FindSameAnnotionRunText(one.array());
    ASSERT_NE(copy, one.array());
    EXPECT_EQ(textsOf(copy), (std::vector<std::string>{"note"}));
    copy->release();

    runs[2]->isAnnotation = true;
    QVArray* groups = QVText2DocxRunText::FindGroupSameAnnotionRunText(runs.array());
    EXPECT_EQ(groups->count(), 2);
    EXPECT_EQ(textsOf(groups->objectAtIndexAs<QVArray>(0)),
              (std::vector<std::string>{"low", "near"}));
    groups->release();
    QVArray* none = QVText2DocxRunText::FindGroupSameAnnotionRunText(nullptr);
    EXPECT_EQ(none->count(), 0);
    none->release();
}

TEST(QVText2DocxRunTextLayout, ATextBoxEndsBeforeAGapOfOneAndAHalfSpaces)
{
    // Space width 3: 4.25 still reads as one space (a blank is added), 4.5 needs a tab.
    ToolRuns runs{{"ab", 0, 100, 10, 0, 0},
                  {"cd", 14.25f, 100, 10, 1, 1},
                  {"ef", 28.75f, 100, 10, 2, 2}};
    QVArray* collected = QVText2DocxRunText::CollectTextBoxRunTexts(runs.array());
    EXPECT_EQ(textsOf(collected), (std::vector<std::string>{"ab ", "cd"}));
    EXPECT_FLOAT_EQ(runs[0]->outsideSpacing, 1.25f);
    collected->release();
    EXPECT_EQ(QVText2DocxRunText::CollectTextBoxRunTexts(nullptr), nullptr);
}
