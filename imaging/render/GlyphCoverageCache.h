#pragma once
// The glyph coverage a document keeps: one ScanlineCoverage per glyph size, glyph index and
// sub-pixel position, recorded once and painted wherever that glyph lands again. A text page
// looks it up for every glyph it shows, so the lookup is made of small arrays read in turn:
// the sizes of the latest glyphs (the usual case) or a table of sizes, then a block of slots
// for 64 neighbouring glyph indices and every position.
//
// A size is a face (any address that stands for it), the glyph-units-to-device matrix without
// its translation, and the anti-aliasing: two showings with equal sizes have equal coverage at
// equal positions.
//
// Ownership: the cache owns the coverages; a pointer it answers is borrowed and valid until
// the next keep or clear. Used by one thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "imaging/canvas/ScanlineCoverage.h"

class GlyphCoverageCache {
public:
    // Bytes kept at most: the coverages, their slots and sizes. A text page at 300 dpi shows a
    // few hundred glyph images of one to two kilobytes each, at a few positions and sizes; a
    // document of many glyphs (CJK) or sizes starts again past this rather than growing.
    static constexpr size_t kMaxBytes = size_t(16) << 20;
    // Positions of a glyph within a pixel: a slot for each.
    static constexpr unsigned kPositions = 16;
    // Glyph indices kept: what a font program can number (16 bits).
    static constexpr unsigned kMaxIndex = 65536;

    struct Size {
        const void* face;
        double linear[4];
        bool antiAlias;
        bool operator==(const Size&) const = default;
    };

    GlyphCoverageCache() = default;
    GlyphCoverageCache(const GlyphCoverageCache&) = delete;
    GlyphCoverageCache& operator=(const GlyphCoverageCache&) = delete;

    // The coverage kept for glyph index at position (below kPositions) of size; null when none
    // is kept. Borrowed.
    ScanlineCoverage* find(const Size& size, unsigned index, unsigned position);
    // Keeps coverage for glyph index at position of size and answers it (borrowed). When the
    // bytes would pass kMaxBytes everything kept goes first. Null, coverage dropped, for an
    // index from kMaxIndex or a position from kPositions.
    ScanlineCoverage* keep(const Size& size, unsigned index, unsigned position,
                           ScanlineCoverage&& coverage);
    // Drops every coverage (a face they name has gone).
    void clear();
    size_t bytes() const { return bytes_; }

private:
    static constexpr unsigned kBlockGlyphs = 16;
    struct Block {
        ScanlineCoverage* slots[kBlockGlyphs * kPositions] = {};
    };
    struct Slots {
        std::vector<std::unique_ptr<Block>> blocks; // by index / kBlockGlyphs
    };
    struct SizeHash {
        size_t operator()(const Size& size) const;
    };

    Slots* slotsFor(const Size& size);
    // Puts size first among the recent ones.
    void remember(const Size& size, Slots* slots);

    std::unordered_map<Size, std::unique_ptr<Slots>, SizeHash> sizes_;
    // The sizes of the latest lookups and their slots, the latest first (null slots: none):
    // most glyphs follow one of their size, and a line goes back and forth between a few
    // (roman, italic, fixed width).
    static constexpr size_t kRecentSizes = 4;
    struct Recent {
        Size size{};
        Slots* slots = nullptr;
    };
    Recent recent_[kRecentSizes];
    std::deque<ScanlineCoverage> coverages_;
    size_t bytes_ = 0;
};
