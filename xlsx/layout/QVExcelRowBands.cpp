// Joining the lines of wrapped cells into the row band of their first line (see the header).
#include "xlsx/layout/QVExcelRowBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/layout/QVExcelColumnMerge.h"
#include "xlsx/layout/QVExcelRules.h"
#include "xlsx/layout/QVExcelSortUtilities.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

// The lines of one cell: the next line starts under the cell (overlapping it by more than this)...
constexpr double kLineOverlap = 1.0;
// ...with its top this close to the bottom of the line above: the 2 points of the line joining
// of a cell, or 0.4 of the font size, since a line spacing of 1.2 to 1.3 leaves about 3 points
// between the boxes of 10-point lines; lines further apart are rows of their own.
constexpr double kLineDistance = 2.0;
constexpr double kLineDistanceEm = 0.4;
// A word space, as a share of the font size, for the test whether a word would have fitted.
constexpr double kWordSpaceEm = 0.25;
// A cell wider than this share of its first line is the body of a definition list or a
// paragraph rather than a table cell.
constexpr double kWideCellShare = 0.5;
// Padded cells leave the rows at least this much further apart than the lines of one cell.
constexpr double kPaddingEvidence = 1.0;
// The lines of a cell start this close to its left edge (justified and ragged text alike)...
constexpr double kEdgeSlack = 1.0;
// ...and their baselines step by the same pitch within this (rounding of the line spacing).
constexpr double kPitchSlack = 1.0;

using Runs = QVExcelRowBands::Runs;
using Interval = std::pair<double, double>;

double topOf(const Runs& runs)
{
    double top = std::numeric_limits<double>::infinity();
    for (const QVExcelRunText* run : runs) {
        top = std::fmin(top, run->yTop);
    }
    return top;
}

double bottomOf(const Runs& runs)
{
    double bottom = -std::numeric_limits<double>::infinity();
    for (const QVExcelRunText* run : runs) {
        bottom = std::fmax(bottom, run->yBottom);
    }
    return bottom;
}

double overlapOf(double lo1, double hi1, double lo2, double hi2)
{
    return std::fmin(hi1, hi2) - std::fmax(lo1, lo2);
}

// The width of the first word of a run, by its share of the run's characters.
double firstWordWidth(const QVExcelRunText* run)
{
    const char* text = static_cast<const char*>(*run->text);
    const long length = text ? run->text->byteLength() : 0;
    if (length <= 0) {
        return 0.0;
    }
    long word = 0;
    while (word < length && text[word] != ' ') {
        ++word;
    }
    return std::fabs(double(run->xRight) - double(run->xLeft)) * double(word) / double(length);
}

// Whether the run's text is dots alone (full stops, ellipses, blanks between).
bool isDotsOnly(const QVExcelRunText* run)
{
    const char* text = run ? QVString::CharsOf(run->text) : nullptr;
    if (text == nullptr) {
        return false;
    }
    bool dots = false;
    for (const char* p = text; *p != '\0';) {
        if (*p == '.') {
            dots = true;
            ++p;
        } else if (*p == ' ') {
            ++p;
        } else if (std::strncmp(p, "\u2026", 3) == 0 || std::strncmp(p, "\u22ef", 3) == 0) {
            // A horizontal or a midline ellipsis.
            dots = true;
            p += 3;
        } else {
            return false;
        }
    }
    return dots;
}

// The index of the first-line cell holding the run, or firstLine.size() (a run without finite
// edges).
size_t cellOfRun(const std::vector<Interval>& firstLine, const QVExcelRunText* run)
{
    const double lo = std::fmin(run->xLeft, run->xRight);
    const double hi = std::fmax(run->xLeft, run->xRight);
    for (size_t c = 0; c < firstLine.size(); ++c) {
        if (lo >= firstLine[c].first && hi <= firstLine[c].second) {
            return c;
        }
    }
    return firstLine.size();
}

// Whether the cell takes more than half of the first line's extent.
bool wideCell(const std::vector<Interval>& firstLine, size_t cell)
{
    const double extent = firstLine.back().second - firstLine.front().first;
    return firstLine[cell].second - firstLine[cell].first > kWideCellShare * extent;
}

// What the lines joined to a row so far show of its wrapped cells.
struct Evidence {
    // The largest distance of a line's top to the bottom of the line above.
    double gap = -std::numeric_limits<double>::infinity();
    // The first word of every line would not have fitted at the end of the line above, before
    // the next cell of the first line.
    bool wrapped = true;
    // Every line goes on in the row's last cell, from its left edge, one pitch below the line
    // above, after a line of several words that its first word would have made wider than the
    // cell's widest line; and that cell is no paragraph body.
    bool lastCell = true;
    // The baseline step of the first line joined; not a number before it.
    double pitch = std::numeric_limits<double>::quiet_NaN();
    // The right end of the last cell's widest line so far.
    double lastCellRight = -std::numeric_limits<double>::infinity();
};

// Whether the run's text holds a blank between two words.
bool hasInnerBlank(const QVExcelRunText* run)
{
    const char* text = QVString::CharsOf(run->text);
    if (text == nullptr) {
        return false;
    }
    const char* first = text + std::strspn(text, " ");
    const char* blank = std::strchr(first, ' ');
    return blank != nullptr && blank[std::strspn(blank, " ")] != '\0';
}

// The lowest baseline of the runs.
double baselineOf(const Runs& runs)
{
    double base = -std::numeric_limits<double>::infinity();
    for (const QVExcelRunText* run : runs) {
        base = std::fmax(base, run->yBase);
    }
    return base;
}

// Whether every run of `band` continues a cell of `current` (the row's band with the lines
// joined so far), and what the lines show (*evidence).
bool continuesCells(const Runs& current, const std::vector<Interval>& firstLine,
                    const std::vector<size_t>& runsInCell, const Runs& band,
                    const QVExcelRules* rules, Evidence* evidence, std::vector<bool>* continued,
                    std::vector<std::pair<QVExcelRunText*, QVExcelRunText*>>* links)
{
    std::vector<bool> takenInBand(firstLine.size(), false);
    for (QVExcelRunText* run : band) {
        const double lo = std::fmin(run->xLeft, run->xRight);
        const double hi = std::fmax(run->xLeft, run->xRight);
        size_t cells = 0;
        size_t cell = 0;
        for (size_t c = 0; c < firstLine.size(); ++c) {
            if (overlapOf(lo, hi, firstLine[c].first, firstLine[c].second) > 0.0) {
                ++cells;
                cell = c;
            }
        }
        // A cell goes on as one run a line, and a wide cell (most of the line) holds one run on
        // its first line: words set as runs of their own are the lines of a paragraph, whose
        // order the joining of head runs would not keep.
        if (cells != 1 || takenInBand[cell] ||
            (runsInCell[cell] > 1 && wideCell(firstLine, cell))) {
            return false;
        }
        // A line of dots under a row stands for the rows left out, not for more of its text.
        if (isDotsOnly(run)) {
            return false;
        }
        takenInBand[cell] = true;
        (*continued)[cell] = true;
        // The line it continues is the lowest one above it under the same cell.
        QVExcelRunText* above = nullptr;
        for (QVExcelRunText* candidate : current) {
            const double candidateLo = std::fmin(candidate->xLeft, candidate->xRight);
            const double candidateHi = std::fmax(candidate->xLeft, candidate->xRight);
            if (overlapOf(lo, hi, candidateLo, candidateHi) > kLineOverlap &&
                (!above || candidate->yBottom > above->yBottom)) {
                above = candidate;
            }
        }
        if (!above || !above->runProperty->isSameToRPr(run->runProperty)) {
            return false;
        }
        // A rule drawn between two lines puts them in rows of their own.
        if (rules != nullptr && rules->dividesLines(above, run)) {
            return false;
        }
        const double distance = double(run->yTop) - double(above->yBottom);
        const double size = std::fmax(double(run->runProperty->fontSize), 0.0);
        if (!(std::fabs(distance) < std::fmax(kLineDistance, kLineDistanceEm * size))) {
            return false;
        }
        links->emplace_back(above, run);
        evidence->gap = std::fmax(evidence->gap, distance);
        const bool last = cell + 1 == firstLine.size();
        const double room =
            last ? std::numeric_limits<double>::infinity() : firstLine[cell + 1].first;
        const double space = kWordSpaceEm * size;
        const double aboveRight = std::fmax(above->xLeft, above->xRight);
        evidence->wrapped = evidence->wrapped && aboveRight + space + firstWordWidth(run) > room;
        const double step = double(run->yBase) - double(above->yBase);
        const bool samePitch =
            std::isnan(evidence->pitch) || std::fabs(step - evidence->pitch) <= kPitchSlack;
        // Entries of a list, one a line, did not wrap: the line above is one word, or the first
        // word would have fitted beside it.
        evidence->lastCellRight = std::fmax(evidence->lastCellRight, hi);
        const bool full = hasInnerBlank(above) &&
                          aboveRight + space + firstWordWidth(run) > evidence->lastCellRight;
        evidence->lastCell = evidence->lastCell && last && samePitch && full &&
                             std::fabs(lo - firstLine[cell].first) <= kEdgeSlack &&
                             !wideCell(firstLine, cell);
        if (std::isnan(evidence->pitch)) {
            evidence->pitch = step;
        }
    }
    return !band.empty();
}

// Wrapped cells are the exception in a row: at most half of its cells go on below the first
// line. Lines under most of the cells (a list, a table of contents) are rows of their own.
bool fewCellsContinued(const std::vector<bool>& continued)
{
    const size_t count = size_t(std::count(continued.begin(), continued.end(), true));
    return count * 2 <= continued.size();
}

// The joined band: the runs of the first line that no line continues, and one run per wrapped
// cell holding its lines (new runs, listed in *made).
Runs mergeWrappedCells(const Runs& base, const Runs& joined,
                       const std::vector<std::pair<QVExcelRunText*, QVExcelRunText*>>& links,
                       std::vector<QVExcelRunText*>* made)
{
    std::map<QVExcelRunText*, QVExcelRunText*> headOf;
    std::map<QVExcelRunText*, Runs> lines;
    for (QVExcelRunText* run : base) {
        headOf[run] = run;
    }
    for (const auto& link : links) {
        QVExcelRunText* head = headOf.count(link.first) ? headOf[link.first] : link.first;
        headOf[link.second] = head;
        Runs& cell = lines[head];
        if (cell.empty()) {
            cell.push_back(head);
        }
        cell.push_back(link.second);
    }
    Runs result;
    for (QVExcelRunText* run : joined) {
        if (headOf.count(run) && headOf[run] != run) {
            continue; // a further line, inside its cell's run
        }
        const auto cell = lines.find(run);
        if (cell == lines.end()) {
            result.push_back(run);
            continue;
        }
        auto* group = new QVArray(static_cast<long>(cell->second.size()));
        for (QVExcelRunText* line : cell->second) {
            group->addObject(line);
        }
        QVExcelRunText* merged = QVExcelSortUtilities::MergeRunTextsInHeight(group);
        group->release();
        if (merged == nullptr) {
            result.insert(result.end(), cell->second.begin(), cell->second.end());
            continue;
        }
        made->push_back(merged);
        result.push_back(merged);
    }
    return result;
}

} // namespace

void QVExcelRowBands::JoinWrappedLines(std::vector<Runs>* bands, std::vector<QVExcelRunText*>* made,
                                       const QVExcelRules* rules)
{
    const size_t count = bands->size();
    if (count < 2) {
        return;
    }
    std::vector<size_t> cellCounts(count);
    for (size_t i = 0; i < count; ++i) {
        cellCounts[i] = QVExcelColumnMerge::CellsOfLine((*bands)[i], rules).size();
    }

    std::vector<Runs> result;
    result.reserve(count);
    size_t i = 0;
    while (i < count) {
        const Runs& base = (*bands)[i];
        size_t next = i + 1;
        // A row of one cell has no other cells on a first line: nothing tells a wrapped line.
        if (cellCounts[i] >= 2 && next < count && cellCounts[next] < cellCounts[i]) {
            const std::vector<Interval> firstLine = QVExcelColumnMerge::CellsOfLine(base, rules);
            std::vector<size_t> runsInCell(firstLine.size(), 0);
            for (const QVExcelRunText* run : base) {
                const size_t cell = cellOfRun(firstLine, run);
                if (cell < firstLine.size()) {
                    ++runsInCell[cell];
                }
            }
            Runs joined = base;
            Evidence evidence;
            evidence.lastCellRight =
                firstLine.empty() ? evidence.lastCellRight : firstLine.back().second;
            std::vector<std::pair<QVExcelRunText*, QVExcelRunText*>> links;
            std::vector<bool> continued(firstLine.size(), false);
            for (; next < count && cellCounts[next] < cellCounts[i]; ++next) {
                Evidence bandEvidence = evidence;
                const size_t linked = links.size();
                std::vector<bool> bandContinued = continued;
                if (!continuesCells(joined, firstLine, runsInCell, (*bands)[next], rules,
                                    &bandEvidence, &bandContinued, &links) ||
                    !fewCellsContinued(bandContinued)) {
                    links.resize(linked);
                    break;
                }
                continued = bandContinued;
                evidence = bandEvidence;
                joined.insert(joined.end(), (*bands)[next].begin(), (*bands)[next].end());
            }
            if (next > i + 1) {
                const double gap = evidence.gap;
                // The rows on both sides tell whether the table is padded.
                const bool padded =
                    !result.empty() && next < count &&
                    gap < topOf(base) - bottomOf(result.back()) - kPaddingEvidence &&
                    gap < topOf((*bands)[next]) - bottomOf(joined) - kPaddingEvidence;
                // The last cell's lines stand no further apart than the rows do.
                const bool lastCell =
                    evidence.lastCell &&
                    (result.empty() ||
                     evidence.pitch <= baselineOf(base) - baselineOf(result.back()) + kPitchSlack);
                if (evidence.wrapped || padded || lastCell) {
                    result.push_back(mergeWrappedCells(base, joined, links, made));
                    i = next;
                    continue;
                }
            }
        }
        result.push_back(base);
        ++i;
    }
    bands->swap(result);
}
