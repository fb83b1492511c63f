#pragma once
// ZmScanLine: the crossing points of a set of segments, found by a sweep, turned into the grid
// points of a table. The result lists every crossing (near misses included: each segment is
// extended by the tolerance), then the ends of every segment that crosses something, then the
// corners of the grid those points span that no listed point covers. Points that come close
// merge into the first one listed.
//
// The sweep line is horizontal and runs from the largest y down. Its status is an unbalanced
// binary tree, ordered by each segment's x at the sweep's current y; a horizontal segment sorts
// at its left extended end. A segment's or a pair's entry is found through an index, and every
// walk of the tree is a loop over child and parent links, so a degenerate tree of any depth
// costs time, never the call stack.
//
// Cost: O(n log n) for the queue, O(depth) per status insertion and neighbour search (depth
// reaches n for segments arriving in x order), near-constant per result point. Inputs beyond
// the limits below are refused or cut short rather than allowed to run away.
//
// One object serves one thread from construction to destruction; separate objects share
// nothing.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One point of input or output. On input, kind is the caller's flag of a segment end (any
// value). In the result, crossings carry 3 (flags 1 and 2: flag 2 marks a crossing), completed
// grid corners 4, and merged points the bitwise OR of what merged.
struct ZmPoint {
    uint8_t kind = 1;
    float x = 0;
    float y = 0;
};

// One input segment; the ends may come in either order. The two working values are the
// caller's and never read here.
struct ZmLine {
    ZmPoint first;
    ZmPoint second;
    float work1 = -1;
    float work2 = -1;
};

// Bounds on one sweep, each with its reason: the pair records keep segment indices as floats,
// exact only below 2^24; a ruled page crosses itself some ten thousand times, while each
// crossing costs a few hundred bytes of queue, tree and records; grid completion tries every
// distinct x value with every distinct y value and may add a point for each.
struct ZmScanLineLimits {
    size_t maxSegments = size_t(1) << 24;
    size_t maxCrossings = size_t(1) << 20;
    uint64_t maxGridCandidates = uint64_t(1) << 22;
};

// --- The sweep's own records ---

// A segment as the sweep sees it: both ends extended by the tolerance, its line written as
// x = slope * y + intercept, and the unextended input ends. A horizontal segment stores slope -1
// and intercept -y, and says so in its own flag: a slanted line may have those values too.
struct ZmSLine {
    ZmPoint extendedFirst;
    ZmPoint extendedSecond;
    float intercept = 0;
    float slope = 0;
    bool horizontal = false;
    ZmPoint inputFirst;
    ZmPoint inputSecond;
};

// One event of the queue. Start events (kind 0) carry the segment's slope and intercept, end (1)
// and crossing (2) events -1 and -1. A start or end names its segment in both index fields; a
// crossing names the left segment (at the y where it was found) first. sequence keeps equal
// events in the order they were added.
struct ZmPOrder {
    float x = 0;
    float y = 0;
    int first = 0;
    int second = 0;
    float slope = -1;
    float intercept = -1;
    int kind = 0;
    bool horizontal = false;
    uint64_t sequence = 0;
};

// One entry of the status tree: a segment (holding its start event) or a pending crossing
// (holding the crossing event).
struct ZmTree {
    ZmTree* left = nullptr;
    ZmTree* right = nullptr;
    ZmTree* parent = nullptr;
    ZmPOrder* event = nullptr;
};

// Four floats: a crossing's (first index, second index, state) or its (x, y).
struct ZmVectorFloat {
    float v[4] = {0, 0, 0, 0};
};

class ZmScanLine {
public:
    // Kinds of the result points the sweep makes.
    static constexpr uint8_t kKindCrossing = 3;
    static constexpr uint8_t kKindGridCorner = 4;
    // States of a recorded crossing, kept in its pair record: recorded, one segment ended, both
    // ended.
    static constexpr float kStateRecorded = 6;
    static constexpr float kStateOneEnded = 7;
    static constexpr float kStateBothEnded = 9;

    // Builds the sweep's segments and event queue. Segments with a coordinate that is not a
    // finite number, or whose line cannot be written in finite numbers, are dropped. A negative
    // tolerance, more segments than the limit allows or a failed allocation make a refused
    // sweep: FindIntersection then answers false with an empty result.
    ZmScanLine(const std::vector<ZmLine>& lines, int m_wucha);
    // The same under other bounds; each is capped at its default.
    ZmScanLine(const std::vector<ZmLine>& lines, int m_wucha, const ZmScanLineLimits& limits);
    ZmScanLine(const ZmScanLine&) = delete;
    ZmScanLine& operator=(const ZmScanLine&) = delete;
    ~ZmScanLine();

    // Runs the sweep once and builds the result (later calls only answer again). True when the
    // whole input was swept and the grid completed; false for a refused sweep, and for one cut
    // short by a limit or an allocation failure, whose result then holds what was found so far.
    bool FindIntersection();
    // The result, owned by the sweep and valid until it is destroyed; copy what you keep.
    const std::vector<ZmPoint>& GetAllPoint() const { return m_points; }

private:
    // Events and status entries returned below live in the sweep's stores and are released with
    // it; callers never free them.
    using EventOrder = bool (*)(const ZmPOrder*, const ZmPOrder*);

    void buildSegments(const std::vector<ZmLine>& lines);
    ZmPOrder* addIntoOrdered(float x, float y, float slope, float intercept, bool horizontal,
                             int first, int second, int kind);
    ZmTree* newEntry(ZmPOrder* event);
    ZmTree* addIntoScan(ZmTree* root, ZmTree* entry, float y);
    ZmTree* dltFromScan(ZmTree* root, ZmTree* entry);
    static ZmTree* get_left(ZmTree* entry);
    static ZmTree* get_right(ZmTree* entry);
    // The nearest segment entry before (after) entry in order, skipping crossing entries and
    // the two entries given.
    static ZmTree* segmentLeftOf(ZmTree* entry, const ZmTree* skipA, const ZmTree* skipB);
    static ZmTree* segmentRightOf(ZmTree* entry, const ZmTree* skipA, const ZmTree* skipB);
    static float xAt(const ZmPOrder* event, float y);

    void sweepStart(ZmPOrder* event);
    void sweepEnd(ZmPOrder* event);
    void sweepCrossing(ZmPOrder* event);
    void checkInte(ZmPOrder* left, ZmPOrder* right, float eventX, float eventY);
    bool intePt(int a, int b, float eventX, float eventY, float* x, float* y) const;
    void removePending(int a, int b);

    void OperateInterPoint();
    void InsertPoint(ZmPoint point);
    static bool isPointMaxEqual(ZmPoint p, ZmPoint q);
    void indexPoint(size_t index);
    bool anyPointWithin4(float x, float y) const;

    int m_wucha = 0;
    ZmScanLineLimits m_limits;
    bool m_refused = false;
    bool m_ran = false;
    bool m_complete = false;
    bool m_cutShort = false;

    std::vector<ZmSLine> m_lines;
    // Where each segment's events and status entry are; null once the entry has left the tree.
    std::vector<ZmPOrder*> m_startEvent;
    std::vector<ZmPOrder*> m_endEvent;
    std::vector<ZmTree*> m_segmentEntry;

    // The event queue: y descending, then x ascending, then start, crossing, end, then the
    // order of adding. Iterating while adding is safe and reaches every later event.
    std::set<ZmPOrder*, EventOrder> m_queue;
    uint64_t m_eventCount = 0;
    ZmTree* m_root = nullptr;

    // The recorded crossings: pairs (first, second, state) and points (x, y), indexed alike.
    int m_crossingCount = 0;
    std::vector<ZmVectorFloat> m_pairs;
    std::vector<ZmVectorFloat> m_crossPoints;
    std::unordered_set<uint64_t> m_recordedPairs;
    std::unordered_map<uint64_t, ZmTree*> m_pendingEntry;
    std::vector<std::vector<int>> m_crossingsOf;

    // Every event record and status entry made; released together with the sweep.
    std::deque<ZmPOrder> m_eventStore;
    std::deque<ZmTree> m_entryStore;

    std::vector<ZmPoint> m_points;
    // The result points by cell of a coarse grid, for the nearness tests.
    std::unordered_map<uint64_t, std::vector<size_t>> m_pointCells;
};
