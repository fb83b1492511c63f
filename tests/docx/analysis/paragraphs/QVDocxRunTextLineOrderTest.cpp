// The splits of lines by text order and the grouping of lines that write as one line, each
// against the plain walk it replaces (every candidate tested against all taken so far): the
// same groups in the same order on ties, shared text positions, broken and empty lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using runtest::RunSpec;

namespace {

using Groups = std::vector<std::vector<QVObject*>>;

Groups groupsOf(QVArray* groups)
{
    Groups out;
    for (int64_t g = 0; g < groups->count(); ++g) {
        auto* group = groups->objectAtIndexAs<QVArray>(g);
        out.emplace_back();
        for (int64_t i = 0; i < group->count(); ++i) {
            out.back().push_back(group->objectAtIndex(i));
        }
    }
    return out;
}

// The plain walk: the lines by scan index, each kept when the group stays continuous, again
// and again over what is left.
Groups plainContinuousGroups(QVArray* lines)
{
    Groups out;
    auto* left = new QVArray(lines);
    while (left->count() > 0) {
        QVArray* sorted = QVDocxRunTextLine::SortRunTextLineArrayByIndex(left);
        auto* group = new QVArray();
        group->addObject(sorted->objectAtIndex(0));
        for (int64_t i = 1; i < sorted->count(); ++i) {
            group->addObject(sorted->objectAtIndex(i));
            if (!QVDocxRunTextLine::IsRunLineArrayPDFTextIndexContinuous(group)) {
                group->removeLastObject();
            }
        }
        out.emplace_back();
        for (int64_t i = 0; i < group->count(); ++i) {
            out.back().push_back(group->objectAtIndex(i));
        }
        left->removeObjectsInArray(group);
        group->release();
        sorted->release();
    }
    left->release();
    return out;
}

// The plain walk of the lines written as one line: the group of the first line by baseline,
// else the first line of the array alone, again and again.
Groups plainAs1LineGroups(QVArray* lines)
{
    Groups out;
    auto* left = new QVArray(lines);
    while (left->count() > 0) {
        const int64_t before = left->count();
        QVArray* together = left->count() >= 2
                                ? QVDocxRunTextLine::FindRunTextLineArrayAs1Line(left, false)
                                : nullptr;
        if (together != nullptr && together->count() >= 2) {
            out.emplace_back();
            for (int64_t i = 0; i < together->count(); ++i) {
                out.back().push_back(together->objectAtIndex(i));
            }
            left->removeObjectsInArray(together);
        }
        if (left->count() == before) {
            out.push_back({left->objectAtIndex(0)});
            left->removeObjectAtIndex(0, false);
        }
        QVReleaseAndClear(together);
    }
    left->release();
    return out;
}

// One run of a line: scan index, text start and length; placed left to right apart.
struct OrderRun {
    int64_t scan;
    int64_t textStart;
    int64_t textLength = 1;
};

QVDocxRunTextLine* rawLine(const std::vector<OrderRun>& runs, float yBase, int64_t& made)
{
    runtest::Runs array;
    for (const OrderRun& r : runs) {
        RunSpec spec{"r" + std::to_string(made),
                     20.0f * static_cast<float>(made++),
                     yBase,
                     5,
                     3,
                     r.scan,
                     0,
                     r.textStart};
        array.add(spec)->textScanLength = r.textLength;
    }
    auto* line = new QVDocxRunTextLine();
    line->setRunTextArray(array.array());
    return line;
}

struct ContinuousCase {
    const char* name;
    std::vector<std::vector<OrderRun>> lines;
};

void PrintTo(const ContinuousCase& c, std::ostream* os)
{
    *os << c.name;
}

// Many one-run and two-run lines of a band: text chains cut into pieces and shuffled.
std::vector<std::vector<OrderRun>> scatteredLines(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::vector<int64_t> textOfScan(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        textOfScan[static_cast<size_t>(i)] = i;
    }
    // Short stretches keep their text order, the rest is shuffled.
    for (int i = 0; i + 1 < count; i += 3) {
        if (random() % 2 == 0) {
            std::swap(textOfScan[static_cast<size_t>(i)],
                      textOfScan[static_cast<size_t>(random() % static_cast<unsigned>(count))]);
        }
    }
    std::vector<std::vector<OrderRun>> lines;
    for (int i = 0; i < count;) {
        std::vector<OrderRun> line;
        const int runs = 1 + static_cast<int>(random() % 2);
        for (int k = 0; k < runs && i < count; ++k, ++i) {
            line.push_back({i, textOfScan[static_cast<size_t>(i)]});
        }
        lines.push_back(line);
    }
    std::shuffle(lines.begin(), lines.end(), random);
    return lines;
}

class QVDocxContinuousGroups : public ::testing::TestWithParam<ContinuousCase> {
protected:
    runtest::FixedFonts fonts{};
};

} // namespace

TEST_P(QVDocxContinuousGroups, EqualTheWalkThatTestsEveryLine)
{
    auto* lines = new QVArray();
    int64_t made = 0;
    for (const std::vector<OrderRun>& runs : GetParam().lines) {
        QVDocxRunTextLine* line = runs.empty() ? new QVDocxRunTextLine() : rawLine(runs, 100, made);
        lines->addObject(line);
        line->release();
    }
    const Groups expected = plainContinuousGroups(lines);
    QVArray* groups = QVDocxRunTextLine::SplitRunTextLineArrayIndexContinuous(lines);
    EXPECT_EQ(groupsOf(groups), expected);
    groups->release();
    QVArray* first = QVDocxRunTextLine::FindRunTextLineArrayIndexContinuous(lines);
    ASSERT_FALSE(expected.empty());
    std::vector<QVObject*> firstGroup;
    for (int64_t i = 0; i < first->count(); ++i) {
        firstGroup.push_back(first->objectAtIndex(i));
    }
    EXPECT_EQ(firstGroup, expected[0]);
    first->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxContinuousGroups,
    ::testing::Values(
        ContinuousCase{"ChainOutOfLineOrder", {{{2, 2}}, {{0, 0}}, {{1, 1}}, {{3, 9}}}},
        // Equal scan indices sort in line order; the later line's run stands after.
        ContinuousCase{"EqualScanIndices", {{{0, 0}}, {{1, 1}}, {{1, 2}}, {{1, 5}}}},
        // The first line breaks the text order; a later line fills the break.
        ContinuousCase{"LaterLineHealsABreak", {{{1, 0}, {3, 2}}, {{2, 1}}, {{4, 3}}}},
        // A line that would go in the middle of the group must fit on both sides.
        ContinuousCase{"InsertedBetween", {{{0, 0}, {4, 1}}, {{2, 5}}, {{5, 2}}}},
        // Runs of no text and runs sharing a text start leave the index aside.
        ContinuousCase{"ZeroLengthRun", {{{0, 0}}, {{1, 1, 0}}, {{2, 1}}, {{3, 2}}}},
        ContinuousCase{"SharedTextStart", {{{0, 0}}, {{1, 1}}, {{2, 1}}, {{3, 2}}}},
        ContinuousCase{"EmptyLines", {{}, {{0, 0}}, {}, {{1, 1}}, {{2, 7}}}},
        ContinuousCase{"Scattered", scatteredLines(5, 400)},
        ContinuousCase{"ScatteredAgain", scatteredLines(11, 400)}),
    [](const auto& info) { return std::string(info.param.name); });

// Splitting one line into the runs that follow each other gives the pieces of the plain walk:
// the first run left by scan index and every later run that continues the piece's text.
struct SplitCase {
    const char* name;
    std::vector<OrderRun> runs;
    bool twice;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVDocxLineSplit : public ::testing::TestWithParam<SplitCase> {
protected:
    runtest::FixedFonts fonts{};
};

// A line's scan minimum is kept from when it was measured; a line sorted after the first by
// it may still hold the run that comes first in text order, and joins in front.
TEST_F(QVDocxLineSplit, ALineSortedLaterJoinsInFrontOfTheFirst)
{
    int64_t made = 0;
    QVDocxRunTextLine* first = rawLine({{5, 1}}, 100, made);
    QVDocxRunTextLine* before = rawLine({{2, 0}}, 100, made);
    first->pdfScanIndexMin = 0;
    before->pdfScanIndexMin = 1;
    QVArray* lines = docxtest::takeLines({first, before, rawLine({{7, 9}}, 100, made)});
    const Groups expected = plainContinuousGroups(lines);
    ASSERT_EQ(expected[0].size(), 2u);
    QVArray* groups = QVDocxRunTextLine::SplitRunTextLineArrayIndexContinuous(lines);
    EXPECT_EQ(groupsOf(groups), expected);
    groups->release();
    lines->release();
}

namespace {

QVDocxRunTextLine* splitInput(const SplitCase& c)
{
    int64_t made = 0;
    QVDocxRunTextLine* line = rawLine(c.runs, 100, made);
    if (c.twice) {
        line->runTextArray->addObject(line->runTextArray->objectAtIndex(0));
    }
    return line;
}

std::vector<std::string> piecesText(QVArray* pieces)
{
    std::vector<std::string> texts;
    for (int64_t i = 0; i < pieces->count(); ++i) {
        std::string text;
        for (const std::string& t :
             runtest::textsOf(pieces->objectAtIndexAs<QVDocxRunTextLine>(i)->runTextArray)) {
            text += t + ",";
        }
        texts.push_back(text);
    }
    return texts;
}

} // namespace

TEST_P(QVDocxLineSplit, EqualsTheWalkThatTestsEveryRun)
{
    // Pieces merge their runs in place, so each walk gets its own line.
    QVDocxRunTextLine* plainLine = splitInput(GetParam());
    auto* plain = new QVArray();
    QVArray* left = QVDocxRunTextLine::SortRunTextArrayByIndex(plainLine->runTextArray);
    while (left->count() > 0) {
        auto* group = new QVArray();
        group->addObject(left->objectAtIndex(0));
        auto* later = new QVArray();
        for (int64_t i = 1; i < left->count(); ++i) {
            QVObject* run = left->objectAtIndex(i);
            group->addObject(run);
            if (!QVDocxRunTextLine::IsRunTextArrayPDFTextIndexContinuous(group)) {
                group->removeObject(run, false, false);
                later->addObject(run);
            }
        }
        auto* piece = new QVDocxRunTextLine(group);
        plain->addObject(piece);
        piece->release();
        group->release();
        left->release();
        left = later;
    }
    left->release();
    QVArray* expected = QVDocxRunTextLine::SortRunTextLineArrayByBaseY(plain);
    plain->release();

    QVDocxRunTextLine* line = splitInput(GetParam());
    QVArray* pieces = QVDocxRunTextLine::SplitRunTextLineForContinuous(line);
    EXPECT_EQ(piecesText(pieces), piecesText(expected));
    pieces->release();
    expected->release();
    line->release();
    plainLine->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxLineSplit,
    ::testing::Values(
        SplitCase{"Interleaved", {{0, 0}, {1, 10}, {2, 1}, {3, 11}, {4, 2}}, false},
        // Two runs start where the first ends: the earlier by scan index continues it.
        SplitCase{"SharedTextStart", {{0, 0}, {1, 1}, {2, 1}, {3, 2}}, false},
        SplitCase{"ZeroLength", {{0, 0, 0}, {1, 0}, {2, 0, 0}, {3, 1}}, false},
        SplitCase{"EqualScanIndices", {{0, 0}, {0, 1}, {1, 5}, {1, 2}}, false},
        SplitCase{"RunHeldTwice", {{0, 0}, {1, 5}, {2, 1}}, true},
        SplitCase{"ReversedText", {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines written as one line: the groups of the plain walk, with the tallest line changing,
// equal baselines, lines far apart and a frame that is not finite.
struct As1LineCase {
    const char* name;
    // Per line: top, height, left edge, width; a fifth number makes the baseline NaN.
    std::vector<std::vector<float>> lines;
};

void PrintTo(const As1LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVDocxAs1LineGroups : public ::testing::TestWithParam<As1LineCase> {
protected:
    runtest::FixedFonts fonts{};
};

namespace {

std::vector<std::vector<float>> scatteredFrames(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> top(100, 160);
    std::uniform_real_distribution<float> height(2, 12);
    std::uniform_real_distribution<float> left(0, 500);
    std::vector<std::vector<float>> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back({top(random), height(random), left(random), 4});
    }
    return lines;
}

} // namespace

TEST_P(QVDocxAs1LineGroups, EqualTheWalkThatTestsEveryLine)
{
    auto* lines = new QVArray();
    int64_t scan = 0;
    for (const std::vector<float>& f : GetParam().lines) {
        const float top = f[0];
        const float height = f[1];
        QVDocxRunTextLine* line = docxtest::newRawLine(
            {{"w" + std::to_string(scan), f[2], top + 0.8f * height, f[3], height, scan, 0, scan}});
        ++scan;
        line->lineFrame = {{f[2], top}, {f[3], height}};
        line->yBase = f.size() > 4 ? NAN : std::isfinite(top) ? top + 0.8f * height : 100.0f;
        lines->addObject(line);
        line->release();
    }
    const Groups expected = plainAs1LineGroups(lines);
    QVArray* groups = QVDocxRunTextLine::SplitRunTextLineArrayAs1Line(lines);
    EXPECT_EQ(groupsOf(groups), expected);
    groups->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxAs1LineGroups,
    ::testing::Values(
        As1LineCase{"SideBySide", {{100, 10, 72, 40}, {100.5f, 10, 200, 40}, {130, 10, 72, 60}}},
        // A taller line joins and becomes the one the others are measured from.
        As1LineCase{"TallerLineJoins",
                    {{100, 8, 72, 40}, {98, 14, 150, 40}, {99, 10, 250, 40}, {101, 6, 350, 40}}},
        As1LineCase{"EqualBaselines", {{100, 10, 72, 40}, {100, 10, 200, 40}, {100, 10, 72, 40}}},
        As1LineCase{"FarApart", {{100, 10, 72, 40}, {400, 10, 200, 40}, {700, 10, 72, 40}}},
        As1LineCase{"FrameNotFinite", {{100, 10, 72, 40}, {NAN, 10, 200, 40}, {100, 10, 300, 40}}},
        As1LineCase{"BaselineNaN", {{100, 10, 72, 40}, {100, 10, 200, 40, 1}, {100, 10, 300, 40}}},
        As1LineCase{"Scattered", scatteredFrames(3, 300)},
        As1LineCase{"ScatteredAgain", scatteredFrames(8, 300)}),
    [](const auto& info) { return std::string(info.param.name); });
