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
        const size_t head = m_words.size();
        m_words.resize(head + kRowHeadWords);
        uint32_t spans = 0;
        size_t coverBytes = 0;
        typename Scanline::const_iterator span = sl.begin();
        for (unsigned i = 0; i < count; ++i, ++span) {
            const int len = span->len;
            if (blank(span->covers, len)) {
                continue;
            }
            // A negative length is a solid span: one cover for all its pixels.
            const int pixels = len < 0 ? -len : len;
            m_words.push_back(uint32_t(int32_t(span->x)));
            m_words.push_back(uint32_t(int32_t(len)));
            coverBytes += len < 0 ? 1 : size_t(len);
            widen(span->x, span->x + pixels - 1, sl.y());
            ++spans;
        }
        if (spans == 0) {
            m_words.resize(head);
            return;
        }
        // The covers follow the spans, in their order, padded to a whole word.
        const size_t coverStart = m_words.size();
        m_words.resize(coverStart + (coverBytes + 3) / 4, 0);
        auto* covers = reinterpret_cast<unsigned char*>(m_words.data() + coverStart);
        span = sl.begin();
        for (unsigned i = 0; i < count; ++i, ++span) {
            const int len = span->len;
            if (!blank(span->covers, len)) {
                const size_t n = len < 0 ? 1 : size_t(len);
                std::copy(span->covers, span->covers + n, covers);
                covers += n;
            }
        }
        m_words[head] = uint32_t(int32_t(sl.y()));
        m_words[head + 1] = spans;
        m_words[head + 2] = uint32_t(m_words.size() - head);
        ++m_rowCount;
    }

    // True when there is a scanline to sweep; the next sweep starts at the first.
    bool rewind_scanlines()
    {
        m_cursor = 0;
        return m_rowCount > 0;
    }

    template <class Scanline> bool sweep_scanline(Scanline& sl)
    {
        sl.reset_spans();
        if (m_cursor >= m_words.size()) {
            return false;
        }
        const uint32_t* row = m_words.data() + m_cursor;
        m_cursor += row[2];
        const uint32_t spans = row[1];
        const uint32_t* span = row + kRowHeadWords;
        const unsigned char* covers = reinterpret_cast<const unsigned char*>(span + 2 * spans);
        for (uint32_t i = 0; i < spans; ++i, span += 2) {
            const int x = int32_t(span[0]) + m_shiftX;
            const int len = int32_t(span[1]);
            if (len < 0) {
                sl.add_span(x, unsigned(-len), *covers++);
            } else {
                sl.add_cells(x, unsigned(len), covers);
                covers += len;
            }
        }
        sl.finalize(int32_t(row[0]) + m_shiftY);
        return true;
    }

    // A run of pixels of one scanline: len pixels from x with a cover each, or, when len is
    // negative, -len pixels under one cover.
    struct Span {
        int x;
        int len;
    };

    // Calls row(y, spanCount, span, covers) for every recorded scanline in increasing y, at the
    // recorded place (no shift): span(i) is the row's i-th Span, and covers holds the covers of
    // its spans one after the other. For painters that read the coverage in place rather than
    // through a scanline.
    template <class RowVisitor> void forEachRow(RowVisitor&& row) const
    {
        for (size_t at = 0; at < m_words.size();) {
            const uint32_t* head = m_words.data() + at;
            const uint32_t* spans = head + kRowHeadWords;
            const uint32_t count = head[1];
            const auto span = [spans](uint32_t i) {
                return Span{int32_t(spans[2 * i]), int32_t(spans[2 * i + 1])};
            };
            row(int32_t(head[0]), count, span,
                reinterpret_cast<const unsigned char*>(spans + 2 * count));
            at += head[2];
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

    // Pixels of a dense raster row are blended in groups of this many.
    static constexpr int kRasterGroup = 4;
    // Largest dense raster kept: a glyph of any size the glyph cache keeps (an em of 256
    // pixels) fits; a shape spread far wider (a hostile outline) keeps its spans only.
    static constexpr size_t kMaxRasterBytes = size_t(128) << 10;

    // Also keeps the covers as a dense raster of the recorded box, one byte per pixel, so that
    // a painter blends a group of pixels at once where the spans make it branch per pixel and
    // per span. Nothing is kept for an empty coverage or one whose raster would pass
    // kMaxRasterBytes. Recording again (prepare) drops it.
    void keepRaster();
    // The raster's rows, from the recorded min_y to max_y, rasterStride() bytes apart, each
    // starting at the recorded min_x: the covers, 0 where no span lies, and 0 up to the stride
    // (the box's width rounded up to whole groups). Null when none is kept. Owned by the
    // coverage; not moved by setShift.
    const unsigned char* raster() const { return m_raster.empty() ? nullptr : m_raster.data(); }
    int rasterStride() const { return m_rasterStride; }

    bool empty() const { return m_rowCount == 0; }
    int min_x() const { return m_minX + m_shiftX; }
    int min_y() const { return m_minY + m_shiftY; }
    int max_x() const { return m_maxX + m_shiftX; }
    int max_y() const { return m_maxY + m_shiftY; }
    // Bytes used, for measurements and budgets; after compact, also the bytes held.
    size_t byteSize() const { return m_words.size() * sizeof(uint32_t) + m_raster.size(); }
    // Gives back the storage set aside beyond what is used, for a coverage that is kept.
    void compact();
    // The same scanlines, spans and covers.
    bool sameAs(const ScanlineCoverage& other) const { return m_words == other.m_words; }

private:
    // Each scanline is one record of words, so that a kept shape is one block read in order:
    // y, the span count, the record's length in words; x and length of each span; then the
    // covers of the spans, packed, padded to a word.
    static constexpr size_t kRowHeadWords = 3;

    static bool blank(const unsigned char* covers, int len)
    {
        const int n = len < 0 ? 1 : len;
        return std::all_of(covers, covers + n, [](unsigned char c) { return c == 0; });
    }
    void widen(int x1, int x2, int y);

    std::vector<uint32_t> m_words;
    std::vector<unsigned char> m_raster;
    int m_rasterStride = 0;
    size_t m_rowCount = 0;
    int m_minX = 0;
    int m_minY = 0;
    int m_maxX = -1;
    int m_maxY = -1;
    size_t m_cursor = 0; // the word of the next scanline to sweep
    int m_shiftX = 0;
    int m_shiftY = 0;
};
