#pragma once
// Anti-aliased coverage of a shape in device pixels, row by row, as agg's scanline storage
// holds it, but with one cover byte per solid span where agg's storage keeps one per pixel (a
// page-sized rectangle at 300 dpi costs agg 13 MB, this a few hundred kilobytes). The canvas
// keeps its clip in one.
//
// It is an agg scanline renderer (prepare, render) that records every scanline swept into it,
// and an agg scanline generator (rewind_scanlines, sweep_scanline, min_x ... max_y) that the
// boolean algebra and the scanline renderers read back. Scanlines are recorded in the order
// they arrive, which is increasing y for every agg sweep.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class ScanlineCoverage {
public:
    // Empties the coverage.
    void prepare();

    // Spans whose covers are all 0 are left out, and so is a scanline left without spans: agg's
    // intersections keep pixels whose cover has faded to nothing, and a clip made only of them
    // must count as empty.
    template <class Scanline> void render(const Scanline& sl)
    {
        const unsigned count = sl.num_spans();
        Row row{sl.y(), uint32_t(m_spans.size()), 0};
        typename Scanline::const_iterator span = sl.begin();
        for (unsigned i = 0; i < count; ++i, ++span) {
            const int len = span->len;
            // A negative length is a solid span: one cover for all its pixels.
            const int pixels = len < 0 ? -len : len;
            const int covers = len < 0 ? 1 : len;
            if (std::all_of(span->covers, span->covers + covers,
                            [](unsigned char c) { return c == 0; })) {
                continue;
            }
            m_spans.push_back(Span{int32_t(span->x), int32_t(len), uint32_t(m_covers.size())});
            m_covers.insert(m_covers.end(), span->covers, span->covers + covers);
            widen(span->x, span->x + pixels - 1, sl.y());
            ++row.spanCount;
        }
        if (row.spanCount > 0) {
            m_rows.push_back(row);
        }
    }

    // True when there is a scanline to sweep; the next sweep starts at the first.
    bool rewind_scanlines()
    {
        m_cursor = 0;
        return !m_rows.empty();
    }

    template <class Scanline> bool sweep_scanline(Scanline& sl)
    {
        sl.reset_spans();
        if (m_cursor >= m_rows.size()) {
            return false;
        }
        const Row& row = m_rows[m_cursor++];
        for (uint32_t i = 0; i < row.spanCount; ++i) {
            const Span& span = m_spans[row.firstSpan + i];
            const unsigned char* covers = m_covers.data() + span.cover;
            if (span.len < 0) {
                sl.add_span(span.x + m_shiftX, unsigned(-span.len), *covers);
            } else {
                sl.add_cells(span.x + m_shiftX, unsigned(span.len), covers);
            }
        }
        sl.finalize(row.y + m_shiftY);
        return true;
    }

    // A run of pixels of one scanline.
    struct Span {
        int32_t x;
        int32_t len;    // pixels; negative for a solid span
        uint32_t cover; // index of its first cover
        bool operator==(const Span&) const = default;
    };

    // Calls row(y, spans, count, covers) for every recorded scanline in increasing y, at the
    // recorded place (no shift); a span's cover index counts into covers. For painters that
    // read the coverage in place rather than through a scanline.
    template <class RowVisitor> void forEachRow(RowVisitor&& row) const
    {
        for (const Row& r : m_rows) {
            row(r.y, m_spans.data() + r.firstSpan, r.spanCount, m_covers.data());
        }
    }

    // Later sweeps and bounds are moved by (dx, dy) whole pixels, so that one recorded shape
    // (a glyph) is painted at many places. The caller keeps the sum of the shifts and the
    // recorded coordinates within the int range (device coordinates are bounded).
    void setShift(int dx, int dy)
    {
        m_shiftX = dx;
        m_shiftY = dy;
    }

    bool empty() const { return m_rows.empty(); }
    int min_x() const { return m_minX + m_shiftX; }
    int min_y() const { return m_minY + m_shiftY; }
    int max_x() const { return m_maxX + m_shiftX; }
    int max_y() const { return m_maxY + m_shiftY; }
    // Bytes used, for measurements and budgets; after compact, also the bytes held.
    size_t byteSize() const
    {
        return m_rows.size() * sizeof(Row) + m_spans.size() * sizeof(Span) + m_covers.size();
    }
    // Gives back the storage set aside beyond what is used, for a coverage that is kept.
    void compact();
    // The same scanlines, spans and covers.
    bool sameAs(const ScanlineCoverage& other) const
    {
        return m_rows == other.m_rows && m_spans == other.m_spans && m_covers == other.m_covers;
    }

private:
    struct Row {
        int32_t y;
        uint32_t firstSpan;
        uint32_t spanCount;
        bool operator==(const Row&) const = default;
    };

    void widen(int x1, int x2, int y);

    std::vector<Row> m_rows;
    std::vector<Span> m_spans;
    std::vector<unsigned char> m_covers;
    int m_minX = 0;
    int m_minY = 0;
    int m_maxX = -1;
    int m_maxY = -1;
    size_t m_cursor = 0;
    int m_shiftX = 0;
    int m_shiftY = 0;
};
