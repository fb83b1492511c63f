// Column alignment: which edge the cells of a column share, and the left / center / right
// every cell gets from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "tests/support/LogCapture.h"
#include "tests/xlsx/sheet/SheetTestSupport.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/sheet/QVExcelColumnAlignment.h"

namespace {

using sheettest::Box;
using testsupport::LogCapture;

constexpr int L = QVExcel_Xf_Alignment_Horizontal_Left;
constexpr int C = QVExcel_Xf_Alignment_Horizontal_Center;
constexpr int R = QVExcel_Xf_Alignment_Horizontal_Right;
// Marks a cell whose alignment the detection must leave as it was.
constexpr int kUntouched = 7;

struct ColumnCell {
    Box box;
    int columnSpan = 0;
    bool withRun = true;
};

struct ColumnCase {
    const char* name;
    std::vector<ColumnCell> cells;
    std::vector<int> expected; // horizontal of each cell afterwards
};

void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelColumnAlignment : public ::testing::TestWithParam<ColumnCase> { };

TEST_P(ExcelColumnAlignment, GivesEveryCellItsAlignment)
{
    const ColumnCase& c = GetParam();
    QVAutoReleasePoolScope pool;
    auto* cells = new QVArray();
    for (const ColumnCell& wanted : c.cells) {
        QVExcelCell* cell = sheettest::newBoxCell(wanted.box, wanted.columnSpan, wanted.withRun);
        cell->horizontal = kUntouched;
        cells->addObject(cell);
        cell->release();
    }
    EXPECT_EQ(QVExcelUtilities::UpdateColumnCellsAlignment(cells), 0);
    std::vector<int> got;
    for (long i = 0; i < static_cast<long>(cells->count()); ++i) {
        got.push_back(static_cast<QVExcelCell*>(cells->objectAtIndex(i))->horizontal);
    }
    EXPECT_EQ(got, c.expected);
    cells->release();
}

const ColumnCase kColumns[] = {
    {"SharedTailsAllRight",
     {{{100, 0, 50, 10}}, {{110, 20, 40, 10}}, {{120, 40, 30, 10}}},
     {R, R, R}},
    // The fourth lies left of the union centre (102.7), so the fallback makes it left too.
    {"SharedHeadsLeftFourthByFallback",
     {{{72, 0, 20, 10}}, {{72.8f, 20, 40, 10}}, {{73.4f, 40, 60, 10}}, {{90, 60, 10, 10}}},
     {L, L, L, L}},
    {"SharedMiddlesCentred",
     {{{100, 0, 100, 10}}, {{125, 20, 50, 10}}, {{140, 40, 20, 10}}},
     {C, C, C}},
    // Heads win; the short line's left edge sits on the union's right edge (200).
    {"LeftEdgeOnUnionRightIsRight",
     {{{100, 0, 100, 10}}, {{100.5f, 20, 30, 10}}, {{198, 40, 2, 10}}},
     {L, L, R}},
    {"OneCellUntouched", {{{100, 0, 50, 10}}}, {kUntouched}},
    {"OneMeasurableCellUntouched",
     {{{100, 0, 50, 10}}, {{160, 20, 45, 10}, 1}, {{100, 40, 10, 10}, 0, false}},
     {kUntouched, kUntouched, kUntouched}},
    // Lines span 100 to 200 (centre 150); the spanning boxes start at 160 or 150.
    {"SpanningCellEndingAt205IsRight",
     {{{100, 0, 50, 10}}, {{150, 20, 50, 10}}, {{160, 40, 45, 10}, 1}},
     {L, R, R}},
    {"SpanningCellEndingBefore205IsLeft",
     {{{100, 0, 50, 10}}, {{150, 20, 50, 10}}, {{160, 40, 44.5f, 10}, 1}},
     {L, R, L}},
    {"SpanningCellFromCentreIsLeft",
     {{{100, 0, 50, 10}}, {{150, 20, 50, 10}}, {{150, 40, 100, 10}, 2}},
     {L, R, L}},
    {"CellWithoutRunsKeepsItsAlignment",
     {{{100, 0, 50, 10}}, {{110, 20, 40, 10}}, {{50, 40, 10, 10}, 0, false}},
     {R, R, kUntouched}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExcelColumnAlignment, ::testing::ValuesIn(kColumns),
                         [](const ::testing::TestParamInfo<ColumnCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ExcelColumnAlignmentInput, NullAndShortListsAreLoggedAndLeftAlone)
{
    QVAutoReleasePoolScope pool;
    LogCapture capture;
    EXPECT_EQ(QVExcelUtilities::UpdateColumnCellsAlignment(nullptr), 0);
    auto* cells = new QVArray();
    QVExcelCell* cell = sheettest::newBoxCell({100, 0, 50, 10});
    cells->addObject(cell);
    cell->release();
    // Not a cell: a foreign element counts as a cell without runs.
    auto* stranger = new QVArray();
    cells->addObject(stranger);
    stranger->release();
    EXPECT_EQ(QVExcelUtilities::UpdateColumnCellsAlignment(cells), 0);
    cells->release();
    const std::string log = capture.finish();
    EXPECT_NE(log.find("UpdateColumnCellsAlignment, Error, allCellsArray.count < 2\n"),
              std::string::npos);
    EXPECT_NE(log.find("UpdateColumnCellsAlignment, Error, lineCount<2\n"), std::string::npos);
}

TEST(ExcelColumnAlignmentInput, LogsTheCountsAndEveryDecision)
{
    QVAutoReleasePoolScope pool;
    auto* cells = new QVArray();
    for (Box box : {Box{72, 0, 20, 10}, Box{72.8f, 20, 40, 10}, Box{90, 40, 10, 10}}) {
        QVExcelCell* cell = sheettest::newBoxCell(box);
        cells->addObject(cell);
        cell->release();
    }
    LogCapture capture;
    QVExcelUtilities::UpdateColumnCellsAlignment(cells);
    const std::string log = capture.finish();
    cells->release();
    EXPECT_NE(log.find("Lines headMaxOverlap = 2\n"
                       "Lines midMaxOverlap  = 1\n"
                       "Lines tailMaxOverlap = 1\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Line 0: X = 72.00, Width = 20.00, Height = 10.00, Align = L\n"),
              std::string::npos)
        << log;
    // Its middle (95) lies within 3 of the union centre (92.4).
    EXPECT_NE(log.find("Line 2: X = 90.00, Width = 10.00, Height = 10.00, Align = C\n"),
              std::string::npos)
        << log;
}

struct EndpointCase {
    const char* name;
    std::vector<QVExcelLine> lines;
    char kind;
    float position;
};

void PrintTo(const EndpointCase& c, std::ostream* os)
{
    *os << c.name;
}

QVExcelLine line(float x, float width, float height)
{
    return QVExcelLine{0, x, width, height, 'N'};
}

class ExcelMostCommonEndpoint : public ::testing::TestWithParam<EndpointCase> { };

TEST_P(ExcelMostCommonEndpoint, NamesKindAndPosition)
{
    EndpointCase c = GetParam();
    char kind = '?';
    float position = -99.0f;
    qv_excel_findMostCommonEndpoint(c.lines.data(), static_cast<int>(c.lines.size()), 1.5f, 0.5f,
                                    &kind, &position);
    EXPECT_EQ(kind, c.kind);
    EXPECT_FLOAT_EQ(position, c.position);
}

const EndpointCase kEndpoints[] = {
    {"NoLinesWritesNothing", {}, '?', -99.0f},
    {"OneLineIsItsHead", {line(42, 10, 10)}, 'H', 42.0f},
    {"TailsAt150", {line(100, 50, 10), line(110, 40, 10), line(120, 30, 10)}, 'T', 150.0f},
    // The same tails with heights 10 and 11: nothing counts for anything else.
    {"OtherHeightsDoNotCount", {line(100, 50, 10), line(120, 30, 11)}, 'H', 100.0f},
    {"SameHeadOtherHeightTieGoesToHeads", {line(100, 50, 10), line(100, 20, 11)}, 'H', 100.0f},
    // Tails and middles both reach 2, heads 1: the tails win the tie.
    {"TailsBeforeMiddles", {line(100, 40, 10), line(110, 30, 10), line(105, 30, 10)}, 'T', 140.0f},
    {"MiddlesAt150", {line(100, 100, 10), line(125, 50, 10), line(140, 20, 10)}, 'M', 150.0f},
    // The first line reaching the maximum names the position.
    {"FirstLineOfTheMaximum", {line(50, 5, 10), line(71, 5, 10), line(72, 5, 10)}, 'H', 71.0f},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExcelMostCommonEndpoint, ::testing::ValuesIn(kEndpoints),
                         [](const ::testing::TestParamInfo<EndpointCase>& info) {
                             return std::string(info.param.name);
                         });

// The counts as the plain pairwise comparison gives them, for checking the counting on
// random columns: the largest count of each endpoint kind and the first position reaching it.
struct PairwiseResult {
    int counts[3];
    float positions[3];
};

PairwiseResult pairwise(const std::vector<QVExcelLine>& lines)
{
    PairwiseResult result{{0, 0, 0}, {0, 0, 0}};
    for (int kind = 0; kind < 3; ++kind) {
        auto at = [kind](const QVExcelLine& l) {
            return kind == 0 ? l.x : (kind == 1 ? l.x + l.width * 0.5f : l.x + l.width);
        };
        for (const QVExcelLine& a : lines) {
            int shared = 0;
            for (const QVExcelLine& b : lines) {
                shared +=
                    std::fabs(at(b) - at(a)) <= 1.5f && std::fabs(b.height - a.height) <= 0.5f;
            }
            if (shared > result.counts[kind]) {
                result.counts[kind] = shared;
                result.positions[kind] = at(a);
            }
        }
    }
    return result;
}

TEST(ExcelMostCommonEndpointCounting, MatchesThePairwiseComparisonOnRandomColumns)
{
    uint32_t seed = 7;
    auto next = [&seed](unsigned limit) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % limit;
    };
    const float odd[] = {NAN, INFINITY, -INFINITY, 3.0e38f};
    for (int round = 0; round < 60; ++round) {
        std::vector<QVExcelLine> lines;
        const unsigned count = 2 + next(40);
        for (unsigned i = 0; i < count; ++i) {
            // Quarter points on a narrow range, so that edges meet at and near the tolerances.
            QVExcelLine l = line(72.0f + 0.25f * static_cast<float>(next(40)),
                                 0.25f * static_cast<float>(next(80)),
                                 9.0f + 0.25f * static_cast<float>(next(5)));
            if (next(20) == 0) {
                (next(2) ? l.x : l.height) = odd[next(4)];
            }
            lines.push_back(l);
        }
        const PairwiseResult expected = pairwise(lines);
        char kind = '?';
        float position = 0.0f;
        LogCapture capture;
        qv_excel_findMostCommonEndpoint(lines.data(), static_cast<int>(lines.size()), 1.5f, 0.5f,
                                        &kind, &position);
        const std::string log = capture.finish();
        char counts[160];
        std::snprintf(counts, sizeof counts,
                      "Lines headMaxOverlap = %d\nLines midMaxOverlap  = %d\n"
                      "Lines tailMaxOverlap = %d\n",
                      expected.counts[0], expected.counts[1], expected.counts[2]);
        ASSERT_EQ(log, counts) << "round " << round;
        const int* c = expected.counts;
        const int winner = (c[0] >= c[1] && c[0] >= c[2]) ? 0 : (c[2] >= c[1] ? 2 : 1);
        EXPECT_EQ(kind, "HMT"[winner]) << "round " << round;
        EXPECT_EQ(position, expected.positions[winner]) << "round " << round;
    }
}

TEST(ExcelAlignLines, ComputesTheUnionWhenNotGiven)
{
    // Union 100..200, centre 150. Under kind 'M' at 300 nothing is near the position, so every
    // line falls back on the union's edges and centre.
    std::vector<QVExcelLine> lines = {line(100, 20, 10), line(199, 1, 10), line(140, 20, 10),
                                      line(170, 20, 10), line(120, 10, 10)};
    LogCapture capture;
    qv_excel_alignLines(lines.data(), static_cast<int>(lines.size()), 'M', 300.0f, 3.0f, -2.0f,
                        -2.0f, -2.0f);
    const std::string log = capture.finish();
    std::string aligns;
    for (const QVExcelLine& l : lines) {
        aligns += l.align;
    }
    EXPECT_EQ(aligns, "LRCRL");
    EXPECT_NE(log.find("Lines unionLeft = 100.00\nLines unionRight = 200.00\n"
                       "Lines unionCenter = 150.00\n"),
              std::string::npos)
        << log;
}

TEST(ExcelAlignLines, UsesTheGivenUnionAndKinds)
{
    std::vector<QVExcelLine> lines = {line(100, 20, 10), line(160, 20, 10)};
    // Tails: everything right, whatever its left edge.
    qv_excel_alignLines(lines.data(), 2, 'T', 180.0f, 3.0f, 100.0f, 180.0f, 140.0f);
    EXPECT_EQ(std::string() + lines[0].align + lines[1].align, "RR");
    // Heads at 20 with the union's left edge given at 158: the head rule reaches from the
    // larger of the two, up to 161, so both lines are left by it.
    qv_excel_alignLines(lines.data(), 2, 'H', 20.0f, 3.0f, 158.0f, 180.0f, 50.0f);
    EXPECT_EQ(std::string() + lines[0].align + lines[1].align, "LL");
    // An unknown kind decides by the fallback alone.
    qv_excel_alignLines(lines.data(), 2, 'X', 0.0f, 3.0f, 100.0f, 180.0f, 140.0f);
    EXPECT_EQ(std::string() + lines[0].align + lines[1].align, "LR");
}

TEST(ExcelAlignLines, NullOrEmptyLinesAreIgnored)
{
    qv_excel_alignLines(nullptr, 3, 'H', 0.0f, 3.0f, -2.0f, -2.0f, -2.0f);
    QVExcelLine one = line(10, 10, 10);
    qv_excel_alignLines(&one, 0, 'H', 0.0f, 3.0f, -2.0f, -2.0f, -2.0f);
    EXPECT_EQ(one.align, 'N');
    char kind = '?';
    qv_excel_findMostCommonEndpoint(&one, 1, 1.5f, 0.5f, &kind, nullptr);
    EXPECT_EQ(kind, '?');
}

} // namespace
