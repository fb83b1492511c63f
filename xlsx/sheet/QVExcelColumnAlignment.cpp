#include "xlsx/sheet/QVExcelColumnAlignment.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/runs/QVExcelStringItemInfo.h"

namespace {

// Endpoints closer than this (and heights closer than the height tolerance) count as shared.
constexpr float kEndpointTolerance = 1.5f;
// Boxes of another height belong to other text (headings, notes) and do not vote.
constexpr float kHeightTolerance = 0.5f;
// How far a box may lie from the chosen edge and still take its alignment.
constexpr float kAlignTolerance = 3.0f;
// A spanning cell is right-aligned only when it reaches this far past the column's right edge.
constexpr float kSpanRightOverhang = 5.0f;

float headOf(const QVExcelLine& line)
{
    return line.x;
}

float middleOf(const QVExcelLine& line)
{
    return line.x + line.width * 0.5f;
}

float tailOf(const QVExcelLine& line)
{
    return line.x + line.width;
}

struct UnionExtent {
    float left;
    float right;
    float center;
};

UnionExtent unionOf(const QVExcelLine* lines, int count)
{
    UnionExtent extent{lines[0].x, tailOf(lines[0]), 0.0f};
    for (int i = 1; i < count; ++i) {
        extent.left = std::fmin(extent.left, lines[i].x);
        extent.right = std::fmax(extent.right, tailOf(lines[i]));
    }
    extent.center = (extent.right - extent.left) * 0.5f + extent.left;
    return extent;
}

// Counts over a sliding window of lines, indexed by the rank of their heights.
class HeightCounts {
public:
    explicit HeightCounts(size_t size) : tree_(size + 1, 0) { }
    void add(size_t rank, int delta)
    {
        for (size_t i = rank + 1; i < tree_.size(); i += i & (~i + 1)) {
            tree_[i] += delta;
        }
    }
    // Lines with a rank below `end`.
    int below(size_t end) const
    {
        int sum = 0;
        for (size_t i = end; i > 0; i -= i & (~i + 1)) {
            sum += tree_[i];
        }
        return sum;
    }

private:
    std::vector<int> tree_;
};

// For every line, how many lines (itself included) have an endpoint within `tolerance` and a
// height within `heightTolerance` of its own. A line whose endpoint or height is not finite
// shares nothing, not even with itself, as the plain comparisons would have it.
//
// Both conditions select a contiguous run of lines once they are sorted by endpoint (and by
// height), so a window slides over the lines in endpoint order and the heights inside it are
// counted by rank: n log n instead of comparing every pair, which a long column of a large
// page could not afford. The differences compared are exactly those of the pairwise test.
std::vector<int> sharedCounts(const QVExcelLine* lines, int count, float tolerance,
                              float heightTolerance, float (*endpoint)(const QVExcelLine&))
{
    std::vector<int> shared(static_cast<size_t>(count), 0);
    std::vector<float> at(static_cast<size_t>(count));
    std::vector<int> order;
    std::vector<float> heights;
    for (int i = 0; i < count; ++i) {
        at[i] = endpoint(lines[i]);
        if (std::isfinite(at[i]) && std::isfinite(lines[i].height)) {
            order.push_back(i);
            heights.push_back(lines[i].height);
        }
    }
    std::sort(order.begin(), order.end(), [&at](int a, int b) { return at[a] < at[b]; });
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    auto rankOf = [&heights](float height) {
        return static_cast<size_t>(std::lower_bound(heights.begin(), heights.end(), height) -
                                   heights.begin());
    };
    HeightCounts window(heights.size());
    size_t low = 0;
    size_t high = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        while (high < order.size() && at[order[high]] - at[i] <= tolerance) {
            window.add(rankOf(lines[order[high++]].height), 1);
        }
        while (low < high && at[i] - at[order[low]] > tolerance) {
            window.add(rankOf(lines[order[low++]].height), -1);
        }
        const float height = lines[i].height;
        const auto first = std::partition_point(
            heights.begin(), heights.end(), [&](float h) { return height - h > heightTolerance; });
        const auto last = std::partition_point(
            first, heights.end(), [&](float h) { return h - height <= heightTolerance; });
        shared[i] = window.below(static_cast<size_t>(last - heights.begin())) -
                    window.below(static_cast<size_t>(first - heights.begin()));
    }
    return shared;
}

// Each comparison the other way round: what the pairwise test does with tolerances the sorted
// window cannot take (negative or not a number).
std::vector<int> sharedCountsPairwise(const QVExcelLine* lines, int count, float tolerance,
                                      float heightTolerance, float (*endpoint)(const QVExcelLine&))
{
    std::vector<int> shared(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (std::fabs(endpoint(lines[j]) - endpoint(lines[i])) <= tolerance &&
                std::fabs(lines[j].height - lines[i].height) <= heightTolerance) {
                ++shared[i];
            }
        }
    }
    return shared;
}

// The largest number of lines sharing one endpoint, and the endpoint of the first line that
// reaches it.
void mostShared(const QVExcelLine* lines, int count, float tolerance, float heightTolerance,
                float (*endpoint)(const QVExcelLine&), int* maxOverlap, float* position)
{
    const bool sortable = tolerance >= 0.0f && heightTolerance >= 0.0f;
    const std::vector<int> shared =
        sortable ? sharedCounts(lines, count, tolerance, heightTolerance, endpoint)
                 : sharedCountsPairwise(lines, count, tolerance, heightTolerance, endpoint);
    *maxOverlap = 0;
    for (int i = 0; i < count; ++i) {
        if (shared[i] > *maxOverlap) {
            *maxOverlap = shared[i];
            *position = endpoint(lines[i]);
        }
    }
}

QVExcel_Xf_Alignment_Horizontal horizontalOf(char align)
{
    switch (align) {
    case 'C':
        return QVExcel_Xf_Alignment_Horizontal_Center;
    case 'R':
        return QVExcel_Xf_Alignment_Horizontal_Right;
    default:
        return QVExcel_Xf_Alignment_Horizontal_Left;
    }
}

} // namespace

void qv_excel_findMostCommonEndpoint(QVExcelLine* lines, int count, float tolerance,
                                     float heightTolerance, char* kind, float* position)
{
    if (lines == nullptr || count <= 0 || kind == nullptr || position == nullptr) {
        return;
    }
    if (count == 1) {
        *kind = 'H';
        *position = lines[0].x;
        return;
    }
    int headMaxOverlap = 0;
    int midMaxOverlap = 0;
    int tailMaxOverlap = 0;
    float headPos = 0.0f;
    float midPos = 0.0f;
    float tailPos = 0.0f;
    mostShared(lines, count, tolerance, heightTolerance, headOf, &headMaxOverlap, &headPos);
    mostShared(lines, count, tolerance, heightTolerance, middleOf, &midMaxOverlap, &midPos);
    mostShared(lines, count, tolerance, heightTolerance, tailOf, &tailMaxOverlap, &tailPos);
    QV_LOG("Lines headMaxOverlap = %d", headMaxOverlap);
    QV_LOG("Lines midMaxOverlap  = %d", midMaxOverlap);
    QV_LOG("Lines tailMaxOverlap = %d", tailMaxOverlap);
    if (headMaxOverlap >= midMaxOverlap && headMaxOverlap >= tailMaxOverlap) {
        *kind = 'H';
        *position = headPos;
    } else if (tailMaxOverlap >= headMaxOverlap && tailMaxOverlap >= midMaxOverlap) {
        *kind = 'T';
        *position = tailPos;
    } else {
        *kind = 'M';
        *position = midPos;
    }
}

void qv_excel_alignLines(QVExcelLine* lines, int count, char kind, float position, float tolerance,
                         float unionLeft, float unionRight, float unionCenter)
{
    if (lines == nullptr || count <= 0) {
        return;
    }
    if (unionLeft < -1.0f && unionRight < -1.0f && unionCenter < -1.0f) {
        const UnionExtent extent = unionOf(lines, count);
        unionLeft = extent.left;
        unionRight = extent.right;
        unionCenter = extent.center;
        QV_LOG("Lines unionLeft = %.2f", unionLeft);
        QV_LOG("Lines unionRight = %.2f", unionRight);
        QV_LOG("Lines unionCenter = %.2f", unionCenter);
    }
    for (int i = 0; i < count; ++i) {
        QVExcelLine& line = lines[i];
        const float mid = middleOf(line);
        line.align = 'N';
        if (kind == 'T') {
            // A column whose tails line up is right-aligned as a whole, ragged heads included.
            line.align = 'R';
        } else if (kind == 'M') {
            if (std::fabs(mid - position) <= tolerance) {
                line.align = 'C';
            }
        } else if (kind == 'H') {
            if (line.x < std::fmax(position, unionLeft) + tolerance) {
                line.align = 'L';
            }
        }
        if (line.align == 'N') {
            if (std::fabs(line.x - unionLeft) <= tolerance) {
                line.align = 'L';
            } else if (std::fabs(line.x - unionRight) <= tolerance) {
                line.align = 'R';
            } else if (std::fabs(mid - unionCenter) <= tolerance) {
                line.align = 'C';
            } else {
                line.align = mid > unionCenter ? 'R' : 'L';
            }
        }
        QV_LOG("Line %d: X = %.2f, Width = %.2f, Height = %.2f, Align = %c", i, line.x, line.width,
               line.height, line.align);
    }
}

int QVExcelUtilities::UpdateColumnCellsAlignment(QVArray* cells)
{
    if (cells == nullptr || cells->count() < 2) {
        QV_LOG("UpdateColumnCellsAlignment, Error, allCellsArray.count < 2");
        return 0;
    }
    const int64_t cellCount = cells->count();
    // Line indices are ints; a column that long cannot come from one page.
    QVExcelLine* lines = cellCount <= INT_MAX
                             ? static_cast<QVExcelLine*>(
                                   std::calloc(static_cast<size_t>(cellCount), sizeof(QVExcelLine)))
                             : nullptr;
    if (lines == nullptr) {
        QV_LOG("UpdateColumnCellsAlignment, Error, allLines==NULL");
        return 0;
    }
    int lineCount = 0;
    for (int64_t i = 0; i < cellCount; ++i) {
        QVExcelCell* cell = cells->objectAtIndexAs<QVExcelCell>(i);
        QVExcelStringItem* item = cell ? cell->stringItem : nullptr;
        // Cells spanning further columns do not show where this column's edges are.
        if (item == nullptr || item->columnSpan >= 1 || item->runs->count() < 1) {
            continue;
        }
        const QVRect box = item->info->rect;
        lines[lineCount++] =
            QVExcelLine{static_cast<int>(i), box.origin.x, box.size.width, box.size.height, 'N'};
    }
    if (lineCount < 2) {
        QV_LOG("UpdateColumnCellsAlignment, Error, lineCount<2");
        std::free(lines);
        return 0;
    }
    char kind = 'H';
    float position = 0.0f;
    qv_excel_findMostCommonEndpoint(lines, lineCount, kEndpointTolerance, kHeightTolerance, &kind,
                                    &position);
    const UnionExtent extent = unionOf(lines, lineCount);
    qv_excel_alignLines(lines, lineCount, kind, position, kAlignTolerance, extent.left,
                        extent.right, extent.center);
    for (int i = 0; i < lineCount; ++i) {
        cells->objectAtIndexAs<QVExcelCell>(lines[i].cellIndex)->horizontal =
            horizontalOf(lines[i].align);
    }
    for (int64_t i = 0; i < cellCount; ++i) {
        QVExcelCell* cell = cells->objectAtIndexAs<QVExcelCell>(i);
        QVExcelStringItem* item = cell ? cell->stringItem : nullptr;
        if (item == nullptr || item->columnSpan <= 0) {
            continue;
        }
        const QVRect box = item->info->rect;
        // Text that starts right of the column's middle and runs past its right edge was set
        // flush right across the spanned columns.
        const bool right = box.origin.x > extent.center &&
                           box.origin.x + box.size.width >= extent.right + kSpanRightOverhang;
        cell->horizontal =
            right ? QVExcel_Xf_Alignment_Horizontal_Right : QVExcel_Xf_Alignment_Horizontal_Left;
    }
    std::free(lines);
    return 0;
}
