// The segment sweep: building the segments and the queue, the status tree, and the events.
// The result list is built in ZmScanLineResult.cpp.
#include "imaging/geometry/ZmScanLine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "foundation/core/QVLog.h"

namespace {

// Start events are taken before crossings at the same place, crossings before ends, so that a
// segment is in the status before anything happens to it and leaves it last.
int priority(int kind)
{
    if (kind == 0) {
        return 0;
    }
    // The kinds are numbered 0 for a start, 1 for an end and 2 for a crossing, so the number
    // itself does not give the sweep order and is mapped here.
    return kind == 2 ? 1 : 2;
}

// The sweep runs from large y to small y and, at one height, from left to right: (9, 12) comes
// before (2, 10), and that before (5, 10). The sequence number is unique to each event, so no two
// different events compare equal in the queue.
bool eventBefore(const ZmPOrder* a, const ZmPOrder* b)
{
    if (a->y != b->y) {
        return a->y > b->y;
    }
    if (a->x != b->x) {
        return a->x < b->x;
    }
    const int pa = priority(a->kind);
    const int pb = priority(b->kind);
    if (pa != pb) {
        return pa < pb;
    }
    return a->sequence < b->sequence;
}

// The same key for either order of the pair: (3, 7) and (7, 3) both put 3 in the upper half and 7
// in the lower.
uint64_t pairKey(int a, int b)
{
    const auto low = static_cast<uint32_t>(std::min(a, b));
    const auto high = static_cast<uint32_t>(std::max(a, b));
    return (uint64_t(low) << 32) | high;
}

bool isFinite(ZmPoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The sign tells on which side of u the vector v lies; 0 means they are parallel or one of them is
// null.
float cross(float ux, float uy, float vx, float vy)
{
    return ux * vy - uy * vx;
}

} // namespace

ZmScanLine::ZmScanLine(const std::vector<ZmLine>& lines, int m_wucha)
    : ZmScanLine(lines, m_wucha, ZmScanLineLimits{})
{ }

ZmScanLine::ZmScanLine(const std::vector<ZmLine>& lines, int m_wucha,
                       const ZmScanLineLimits& limits)
    : m_wucha(m_wucha), m_queue(&eventBefore)
{
    // The default limits are also the ceiling: a caller can lower them but not raise them.
    const ZmScanLineLimits most;
    m_limits.maxSegments = std::min(limits.maxSegments, most.maxSegments);
    m_limits.maxCrossings = std::min(limits.maxCrossings, most.maxCrossings);
    m_limits.maxGridCandidates = std::min(limits.maxGridCandidates, most.maxGridCandidates);
    if (m_wucha < 0) {
        QV_LOG("ZmScanLine: negative tolerance %d, nothing is swept", m_wucha);
        m_refused = true;
        return;
    }
    if (lines.size() > m_limits.maxSegments) {
        QV_LOG("ZmScanLine: %zu segments, more than %zu; nothing is swept", lines.size(),
               m_limits.maxSegments);
        m_refused = true;
        return;
    }
    // A failed build may leave some segments and events behind; m_refused keeps FindIntersection
    // from sweeping them.
    try {
        buildSegments(lines);
    } catch (const std::bad_alloc&) {
        QV_LOG("ZmScanLine: out of memory for %zu segments; nothing is swept", lines.size());
        m_refused = true;
    }
}

ZmScanLine::~ZmScanLine() = default;

// Turns each usable input line into a segment lengthened by the tolerance, plus a start and an end
// event. The index of a segment is its place in m_lines, m_startEvent and m_endEvent, which must
// grow together; once a line is dropped, it differs from the index in the input.
void ZmScanLine::buildSegments(const std::vector<ZmLine>& lines)
{
    const auto t = static_cast<float>(m_wucha);
    m_lines.reserve(lines.size());
    size_t dropped = 0;
    for (const ZmLine& line : lines) {
        ZmSLine s;
        s.inputFirst = line.first;
        s.inputSecond = line.second;
        ZmPoint e1 = line.first;
        ZmPoint e2 = line.second;
        if (!isFinite(e1) || !isFinite(e2)) {
            dropped++;
            continue;
        }
        // The line is kept as x = slope * y + intercept, because the sweep asks for x at a given
        // height; a vertical segment simply has slope 0. For (0, 0) to (10, 20) the slope is 0.5
        // and the intercept 0, and a tolerance of 2 moves the ends to (11, 22) and (-1, -2).
        if (e1.y != e2.y) {
            s.slope = (e1.x - e2.x) / (e1.y - e2.y);
            s.intercept = (e2.x * e1.y - e1.x * e2.y) / (e1.y - e2.y);
            // The extension is t in y, so a shallow segment reaches far in x.
            ZmPoint& upper = e1.y > e2.y ? e1 : e2;
            ZmPoint& lower = e1.y > e2.y ? e2 : e1;
            upper.y += t;
            lower.y -= t;
            upper.x = s.slope * upper.y + s.intercept;
            lower.x = s.slope * lower.y + s.intercept;
        } else {
            // A horizontal segment has no single x for its height, so the flag makes xAt use the
            // event's own x instead of these values. Such a segment is lengthened in x; one whose
            // ends coincide grows to twice the tolerance.
            s.slope = -1;
            s.intercept = -e1.y;
            s.horizontal = true;
            if (e1.x > e2.x) {
                e1.x += t;
                e2.x -= t;
            } else {
                e1.x -= t;
                e2.x += t;
            }
        }
        // A nearly horizontal segment far from the origin can still overflow its line.
        if (!std::isfinite(s.slope) || !std::isfinite(s.intercept) || !isFinite(e1) ||
            !isFinite(e2)) {
            dropped++;
            continue;
        }
        s.extendedFirst = e1;
        s.extendedSecond = e2;
        const int index = static_cast<int>(m_lines.size());
        // The segment starts at its upper end, or at its left end when horizontal. This agrees
        // with eventBefore, so a segment's start is taken before its end.
        const bool firstStarts = e1.y > e2.y || (e1.y == e2.y && e1.x < e2.x);
        ZmPOrder* one =
            addIntoOrdered(e1.x, e1.y, firstStarts ? s.slope : -1, firstStarts ? s.intercept : -1,
                           firstStarts && s.horizontal, index, index, firstStarts ? 0 : 1);
        ZmPOrder* two =
            addIntoOrdered(e2.x, e2.y, firstStarts ? -1 : s.slope, firstStarts ? -1 : s.intercept,
                           !firstStarts && s.horizontal, index, index, firstStarts ? 1 : 0);
        m_startEvent.push_back(firstStarts ? one : two);
        m_endEvent.push_back(firstStarts ? two : one);
        m_lines.push_back(s);
    }
    if (dropped > 0) {
        QV_LOG("ZmScanLine: %zu segments without finite coordinates dropped", dropped);
    }
}

// Creates an event and queues it. The queue, the status entries and the start and end lists keep
// its address, so the store must not move its elements. The fields are filled before the insertion
// because the queue orders by them; changing y, x, kind or sequence later would break that order.
ZmPOrder* ZmScanLine::addIntoOrdered(float x, float y, float slope, float intercept,
                                     bool horizontal, int first, int second, int kind)
{
    ZmPOrder& event = m_eventStore.emplace_back();
    event.x = x;
    event.y = y;
    event.first = first;
    event.second = second;
    event.slope = slope;
    event.intercept = intercept;
    event.kind = kind;
    event.horizontal = horizontal;
    event.sequence = m_eventCount++;
    m_queue.insert(&event);
    return &event;
}

ZmTree* ZmScanLine::newEntry(ZmPOrder* event)
{
    ZmTree& entry = m_entryStore.emplace_back();
    entry.event = event;
    return &entry;
}

// The sort key of the status tree: for the start event of a sloping segment its x at height y, for
// anything else the event's fixed x. With slope 0.5 and intercept 0, the key at y = 20 is 10.
float ZmScanLine::xAt(const ZmPOrder* event, float y)
{
    if (event->kind == 0 && !event->horizontal) {
        return event->slope * y + event->intercept;
    }
    return event->x;
}

// Inserts into an unbalanced search tree and returns its root; equal keys go to the right. Keys
// are computed afresh at height y rather than stored, so the search relies on the tree order
// matching the left-to-right order at that height, which sweepCrossing maintains by exchanging
// crossed segments. The entry must come without links.
ZmTree* ZmScanLine::addIntoScan(ZmTree* root, ZmTree* entry, float y)
{
    if (root == nullptr) {
        return entry;
    }
    const float x = xAt(entry->event, y);
    ZmTree* node = root;
    for (;;) {
        ZmTree*& child = x < xAt(node->event, y) ? node->left : node->right;
        if (child == nullptr) {
            child = entry;
            entry->parent = node;
            return root;
        }
        node = child;
    }
}

// Unlinks an entry without changing the order of the others and returns the root, which may be
// new. Below the root the left child moves up and the right subtree is hung under the left
// subtree's rightmost node: removing 5 with left child 3, whose right child is 4, and right child
// 8 puts 3 in its place and 8 under 4. At the root the same is done mirrored.
ZmTree* ZmScanLine::dltFromScan(ZmTree* root, ZmTree* entry)
{
    // An entry without a parent that is not the root is already out of the tree.
    if (entry->parent == nullptr && entry != root) {
        return root;
    }
    ZmTree* replacement = nullptr;
    if (entry->parent != nullptr) {
        replacement = entry->left != nullptr ? entry->left : entry->right;
        if (entry->left != nullptr && entry->right != nullptr) {
            ZmTree* rightmost = entry->left;
            while (rightmost->right != nullptr) {
                rightmost = rightmost->right;
            }
            rightmost->right = entry->right;
            entry->right->parent = rightmost;
        }
        ZmTree* parent = entry->parent;
        if (parent->left == entry) {
            parent->left = replacement;
        } else {
            parent->right = replacement;
        }
        if (replacement != nullptr) {
            replacement->parent = parent;
        }
    } else {
        replacement = entry->right != nullptr ? entry->right : entry->left;
        if (entry->left != nullptr && entry->right != nullptr) {
            ZmTree* leftmost = entry->right;
            while (leftmost->left != nullptr) {
                leftmost = leftmost->left;
            }
            leftmost->left = entry->left;
            entry->left->parent = leftmost;
        }
        if (replacement != nullptr) {
            replacement->parent = nullptr;
        }
        root = replacement;
    }
    // Cleared links mark the entry as out of the tree, which the test at the top depends on. The
    // entry itself stays in the store.
    entry->left = nullptr;
    entry->right = nullptr;
    entry->parent = nullptr;
    return root;
}

// The previous entry in tree order: the rightmost node of the left subtree or, without one, the
// first ancestor reached from its right side. Null at the left end.
ZmTree* ZmScanLine::get_left(ZmTree* entry)
{
    if (entry == nullptr) {
        return nullptr;
    }
    if (entry->left != nullptr) {
        ZmTree* node = entry->left;
        while (node->right != nullptr) {
            node = node->right;
        }
        return node;
    }
    ZmTree* node = entry;
    ZmTree* parent = entry->parent;
    while (parent != nullptr && parent->left == node) {
        node = parent;
        parent = parent->parent;
    }
    return parent;
}

// Mirror of get_left: the leftmost node of the right subtree, or the first ancestor reached from
// its left side.
ZmTree* ZmScanLine::get_right(ZmTree* entry)
{
    if (entry == nullptr) {
        return nullptr;
    }
    if (entry->right != nullptr) {
        ZmTree* node = entry->right;
        while (node->left != nullptr) {
            node = node->left;
        }
        return node;
    }
    ZmTree* node = entry;
    ZmTree* parent = entry->parent;
    while (parent != nullptr && parent->right == node) {
        node = parent;
        parent = parent->parent;
    }
    return parent;
}

// The tree also holds placeholders for pending crossings, which are no segments and must be
// stepped over to find the real neighbour. The two skip entries let sweepCrossing look past the
// crossing pair itself.
ZmTree* ZmScanLine::segmentLeftOf(ZmTree* entry, const ZmTree* skipA, const ZmTree* skipB)
{
    ZmTree* node = get_left(entry);
    while (node != nullptr && (node->event->kind != 0 || node == skipA || node == skipB)) {
        node = get_left(node);
    }
    return node;
}

ZmTree* ZmScanLine::segmentRightOf(ZmTree* entry, const ZmTree* skipA, const ZmTree* skipB)
{
    ZmTree* node = get_right(entry);
    while (node != nullptr && (node->event->kind != 0 || node == skipA || node == skipB)) {
        node = get_right(node);
    }
    return node;
}

// Runs the sweep once; later calls return the first outcome. False means refused or cut short, but
// after a cut the crossings found so far are still turned into points.
bool ZmScanLine::FindIntersection()
{
    if (m_ran) {
        return m_complete;
    }
    m_ran = true;
    if (m_refused) {
        return false;
    }
    try {
        m_crossingCount = 0;
        m_pairs.reserve(m_lines.size());
        m_crossPoints.reserve(m_lines.size());
        m_segmentEntry.assign(m_lines.size(), nullptr);
        m_crossingsOf.assign(m_lines.size(), {});
        // Each kept segment queues two events, so fewer than two means there is nothing to sweep.
        // The first event is a start and only seeds the tree, as it has no neighbours to test yet.
        if (m_queue.size() >= 2) {
            auto it = m_queue.begin();
            ZmPOrder* first = *it;
            m_root = newEntry(first);
            m_segmentEntry[first->first] = m_root;
            // Crossing events added on the way sort after the current one or are never taken.
            for (++it; it != m_queue.end() && !m_cutShort; ++it) {
                ZmPOrder* event = *it;
                if (event->kind == 0) {
                    sweepStart(event);
                } else if (event->kind == 1) {
                    sweepEnd(event);
                } else {
                    sweepCrossing(event);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        QV_LOG("ZmScanLine: out of memory after %d crossings; the sweep stops there",
               m_crossingCount);
        m_cutShort = true;
    }
    try {
        OperateInterPoint();
    } catch (const std::bad_alloc&) {
        QV_LOG("ZmScanLine: out of memory while listing the points; no result");
        // A half-built list would look like a result, so it is dropped entirely.
        m_points.clear();
        m_pointCells.clear();
        m_cutShort = true;
    }
    m_complete = !m_cutShort;
    return m_complete;
}

// A new segment can first meet the segments next to it, so only those two are tested. A crossing
// found on the left puts a placeholder into the tree, which segmentRightOf steps over.
void ZmScanLine::sweepStart(ZmPOrder* event)
{
    ZmTree* entry = newEntry(event);
    m_segmentEntry[event->first] = entry;
    m_root = addIntoScan(m_root, entry, event->y);
    if (ZmTree* left = segmentLeftOf(entry, nullptr, nullptr)) {
        checkInte(left->event, event, event->x, event->y);
    }
    if (ZmTree* right = segmentRightOf(entry, nullptr, nullptr)) {
        checkInte(event, right->event, event->x, event->y);
    }
}

void ZmScanLine::sweepEnd(ZmPOrder* event)
{
    const int s = event->first;
    if (ZmTree* entry = m_segmentEntry[s]) {
        // Removing the segment makes its neighbours adjacent, so they are tested against each
        // other. They must be looked up first, since dltFromScan clears the links.
        ZmTree* left = segmentLeftOf(entry, nullptr, nullptr);
        ZmTree* right = segmentRightOf(entry, nullptr, nullptr);
        if (left != nullptr && right != nullptr) {
            checkInte(left->event, right->event, event->x, event->y);
        }
        m_root = dltFromScan(m_root, entry);
        m_segmentEntry[s] = nullptr;
    }
    // Every crossing is listed under both its segments, so it passes here twice: the first end
    // moves it from recorded to one ended, the second to both ended. Only then is its placeholder
    // removed, which clears crossings whose own event was never taken; for the others
    // removePending finds nothing.
    for (int c : m_crossingsOf[s]) {
        float& state = m_pairs[c].v[2];
        if (state == kStateRecorded) {
            state = kStateOneEnded;
        } else if (state == kStateOneEnded) {
            state = kStateBothEnded;
            removePending(static_cast<int>(m_pairs[c].v[0]), static_cast<int>(m_pairs[c].v[1]));
        }
    }
}

// The event names the left segment of the pair first, so the outer neighbours are sought left of a
// and right of b.
void ZmScanLine::sweepCrossing(ZmPOrder* event)
{
    const int a = event->first;
    const int b = event->second;
    ZmTree* entryA = m_segmentEntry[a];
    ZmTree* entryB = m_segmentEntry[b];
    ZmTree* left = entryA != nullptr ? segmentLeftOf(entryA, entryA, entryB) : nullptr;
    ZmTree* right = entryB != nullptr ? segmentRightOf(entryB, entryA, entryB) : nullptr;
    // Past the crossing the two change places in the status.
    if (entryA != nullptr && entryB != nullptr) {
        // The entries keep their places in the tree and exchange events instead. From here on
        // entryA carries b's event and entryB carries a's, so the tests below pair the left
        // neighbour with b and the right one with a. If either segment has already left the
        // status, nothing is exchanged.
        std::swap(entryA->event, entryB->event);
        m_segmentEntry[a] = entryB;
        m_segmentEntry[b] = entryA;
    }
    if (left != nullptr) {
        checkInte(left->event, entryA->event, event->x, event->y);
    }
    if (right != nullptr) {
        checkInte(entryB->event, right->event, event->x, event->y);
    }
    removePending(a, b);
}

// A missing key is normal, because both the crossing's event and the end of its segments ask for
// the removal. The pair stays in m_recordedPairs and is not reported again.
void ZmScanLine::removePending(int a, int b)
{
    const auto found = m_pendingEntry.find(pairKey(a, b));
    if (found == m_pendingEntry.end()) {
        return;
    }
    m_root = dltFromScan(m_root, found->second);
    m_pendingEntry.erase(found);
}

// Tests two neighbouring segments and, for a new crossing, records the pair and its point, queues
// the event and adds a placeholder to the tree.
void ZmScanLine::checkInte(ZmPOrder* left, ZmPOrder* right, float eventX, float eventY)
{
    const int a = left->first;
    const int b = right->first;
    const uint64_t key = pairKey(a, b);
    // Two segments can become neighbours more than once during the sweep; the recorded key keeps
    // their crossing from being listed again.
    if (a == b || m_recordedPairs.count(key) != 0) {
        return;
    }
    float x = 0;
    float y = 0;
    // A crossing of nearly parallel segments can fall outside the float range: no crossing.
    if (!intePt(a, b, eventX, eventY, &x, &y) || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    // Tested only once a further crossing is found, so a sweep with exactly maxCrossings is still
    // complete. With a limit of 100 the 101st sets the flag, and the main loop stops after the
    // current event.
    if (static_cast<size_t>(m_crossingCount) >= m_limits.maxCrossings) {
        QV_LOG("ZmScanLine: more than %zu crossings; the sweep stops there", m_limits.maxCrossings);
        m_cutShort = true;
        return;
    }
    // Segment numbers are stored as floats and cast back in sweepEnd; a float holds whole numbers
    // exactly only up to 16777216, which bounds how far the segment limit may be raised.
    ZmVectorFloat pair;
    pair.v[0] = static_cast<float>(a);
    pair.v[1] = static_cast<float>(b);
    pair.v[2] = kStateRecorded;
    // Adding 0 turns -0 into 0, so that a crossing on an axis is listed as 0.
    ZmVectorFloat point;
    point.v[0] = x + 0.0f;
    point.v[1] = y + 0.0f;
    m_pairs.push_back(pair);
    m_crossPoints.push_back(point);
    m_recordedPairs.insert(key);
    // The count is the index of the entries just pushed to m_pairs and m_crossPoints, so it is
    // raised only after both segments have noted it.
    m_crossingsOf[a].push_back(m_crossingCount);
    m_crossingsOf[b].push_back(m_crossingCount);
    m_crossingCount++;

    // The crossing event names the segment that is further left where the pair was found.
    const bool leftFirst = xAt(right, eventY) > xAt(left, eventY);
    ZmPOrder* crossing =
        addIntoOrdered(x, y, -1, -1, false, leftFirst ? a : b, leftFirst ? b : a, 2);
    ZmTree* pending = newEntry(crossing);
    m_root = addIntoScan(m_root, pending, eventY);
    m_pendingEntry[key] = pending;
}

// Two segments cross when the ends of each lie on different sides of the other's line; a product
// of 0, an end on the line, counts as a crossing. The ends come from the events and so include the
// tolerance. For (0, 10) to (10, 0) and (10, 10) to (0, 0), d1 is 100 and d2 is -100, d3 is -100
// and d4 is 100; the gradients -1 and 1 then give the point (5, 5).
bool ZmScanLine::intePt(int a, int b, float eventX, float eventY, float* x, float* y) const
{
    const ZmPOrder* a1 = m_startEvent[a];
    const ZmPOrder* a2 = m_endEvent[a];
    const ZmPOrder* b1 = m_startEvent[b];
    const ZmPOrder* b2 = m_endEvent[b];
    const float d1 = cross(b2->x - a1->x, b2->y - a1->y, b1->x - a1->x, b1->y - a1->y);
    const float d2 = cross(b2->x - a2->x, b2->y - a2->y, b1->x - a2->x, b1->y - a2->y);
    if (d1 * d2 > 0) {
        return false;
    }
    const float d3 = cross(a1->x - b2->x, a1->y - b2->y, a2->x - b2->x, a2->y - b2->y);
    // b1's side of A's line, from the values at hand.
    const float d4 = d3 + d1 - d2;
    if (d3 * d4 > 0) {
        return false;
    }
    // The gradients below are y over x, the reverse of the slope in buildSegments, so here
    // vertical segments need their own branches to avoid dividing by zero.
    const bool aVertical = a1->x == a2->x;
    const bool bVertical = b1->x == b2->x;
    if (aVertical) {
        *x = a2->x;
        // Two vertical segments share no single point, so the height of the current event is
        // taken.
        if (bVertical) {
            *y = eventY;
        } else {
            const float gB = (b2->y - b1->y) / (b2->x - b1->x);
            *y = b1->y + (*x - b1->x) * gB;
        }
        return true;
    }
    const float gA = (a2->y - a1->y) / (a2->x - a1->x);
    if (bVertical) {
        *x = b2->x;
        *y = a1->y + (*x - a1->x) * gA;
        return true;
    }
    const float gB = (b2->y - b1->y) / (b2->x - b1->x);
    // Equal gradients would divide by zero; the event's x is used instead, and y follows from A's
    // line.
    if (gA == gB) {
        *x = eventX;
    } else {
        *x = (b1->y - a1->y + gA * a1->x - gB * b1->x) / (gA - gB);
    }
    *y = a1->y + (*x - a1->x) * gA;
    return true;
}
