// The result list of the segment sweep: the crossings, the ends of the segments that cross, and
// the grid corners nothing covers, with near points merged.
#include <algorithm>
#include <cmath>

#include "foundation/core/QVLog.h"
#include "imaging/geometry/ZmScanLine.h"

namespace {

// Merge radii, squared: a segment end joins a crossing within 15 units (the table finder's
// tolerance); everything else, and anything involving a grid corner, within 4.
constexpr float kEndToCrossing2 = 225.0f;
constexpr float kNear2 = 16.0f;
// Cells of the nearness index are at least as wide as the widest merge radius, so a near
// point always lies in one of the nine cells around a point.
constexpr double kCellSize = 16.0;
// Cell numbers are clamped here; points beyond share the edge cells, which costs a longer scan
// but never a missed neighbour.
constexpr double kCellLimit = 1099511627776.0; // 2^40

int64_t cellOf(float v)
{
    const double cell = std::floor(static_cast<double>(v) / kCellSize);
    return static_cast<int64_t>(std::clamp(cell, -kCellLimit, kCellLimit));
}

uint64_t cellKey(int64_t cx, int64_t cy)
{
    // Distinct cells may share a key far out; the distance test still decides.
    return (static_cast<uint64_t>(cx) << 32) ^ (static_cast<uint64_t>(cy) & 0xffffffffu);
}

float distance2(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx;
    const float dy = ay - by;
    return dx * dx + dy * dy;
}

// Truncated toward zero; -0 becomes 0 so that it lists once.
float gridValue(float v)
{
    return std::trunc(v) + 0.0f;
}

} // namespace

bool ZmScanLine::isPointMaxEqual(ZmPoint p, ZmPoint q)
{
    const float d2 = distance2(p.x, p.y, q.x, q.y);
    if (((p.kind | q.kind) & 4) != 0) {
        return d2 < kNear2;
    }
    if (((p.kind & 2) != 0) != ((q.kind & 2) != 0)) {
        return d2 < kEndToCrossing2;
    }
    return d2 < kNear2;
}

void ZmScanLine::indexPoint(size_t index)
{
    const ZmPoint& p = m_points[index];
    m_pointCells[cellKey(cellOf(p.x), cellOf(p.y))].push_back(index);
}

void ZmScanLine::InsertPoint(ZmPoint point)
{
    // The first listed point that is near wins, so look at every candidate around and keep the
    // earliest.
    const int64_t cx = cellOf(point.x);
    const int64_t cy = cellOf(point.y);
    size_t best = m_points.size();
    for (int64_t i = cx - 1; i <= cx + 1; i++) {
        for (int64_t j = cy - 1; j <= cy + 1; j++) {
            const auto cell = m_pointCells.find(cellKey(i, j));
            if (cell == m_pointCells.end()) {
                continue;
            }
            for (size_t index : cell->second) {
                if (index < best && isPointMaxEqual(m_points[index], point)) {
                    best = index;
                }
            }
        }
    }
    if (best < m_points.size()) {
        m_points[best].kind |= point.kind;
        return;
    }
    m_points.push_back(point);
    indexPoint(m_points.size() - 1);
}

bool ZmScanLine::anyPointWithin4(float x, float y) const
{
    const int64_t cx = cellOf(x);
    const int64_t cy = cellOf(y);
    for (int64_t i = cx - 1; i <= cx + 1; i++) {
        for (int64_t j = cy - 1; j <= cy + 1; j++) {
            const auto cell = m_pointCells.find(cellKey(i, j));
            if (cell == m_pointCells.end()) {
                continue;
            }
            for (size_t index : cell->second) {
                const ZmPoint& p = m_points[index];
                if (distance2(p.x, p.y, x, y) < kNear2) {
                    return true;
                }
            }
        }
    }
    return false;
}

void ZmScanLine::OperateInterPoint()
{
    // A failed allocation while recording may leave one array a step ahead of the other.
    const size_t crossings =
        std::min({static_cast<size_t>(m_crossingCount), m_pairs.size(), m_crossPoints.size()});
    std::vector<int> segments;
    segments.reserve(2 * crossings);
    for (size_t i = 0; i < crossings; i++) {
        ZmPoint p;
        p.kind = kKindCrossing;
        p.x = m_crossPoints[i].v[0];
        p.y = m_crossPoints[i].v[1];
        InsertPoint(p);
        segments.push_back(static_cast<int>(m_pairs[i].v[0]));
        segments.push_back(static_cast<int>(m_pairs[i].v[1]));
    }
    std::sort(segments.begin(), segments.end());
    segments.erase(std::unique(segments.begin(), segments.end()), segments.end());
    for (int s : segments) {
        InsertPoint(m_lines[s].inputFirst);
        InsertPoint(m_lines[s].inputSecond);
    }

    std::vector<float> xs;
    std::vector<float> ys;
    xs.reserve(m_points.size());
    ys.reserve(m_points.size());
    for (const ZmPoint& p : m_points) {
        xs.push_back(gridValue(p.x));
        ys.push_back(gridValue(p.y));
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const uint64_t candidates = uint64_t(xs.size()) * uint64_t(ys.size());
    if (candidates > m_limits.maxGridCandidates) {
        QV_LOG("ZmScanLine: %llu grid corners to try, more than %llu; the grid is not completed",
               static_cast<unsigned long long>(candidates),
               static_cast<unsigned long long>(m_limits.maxGridCandidates));
        m_cutShort = true;
    } else {
        for (float x : xs) {
            for (float y : ys) {
                if (anyPointWithin4(x, y)) {
                    continue;
                }
                ZmPoint corner;
                corner.kind = kKindGridCorner;
                corner.x = x;
                corner.y = y;
                m_points.push_back(corner);
                indexPoint(m_points.size() - 1);
            }
        }
    }
    m_pairs.clear();
    m_crossPoints.clear();
}
