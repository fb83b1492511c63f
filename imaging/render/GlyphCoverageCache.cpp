/*
 * Resolves a size to its slots through a short list of recent sizes and then a hash table, and
 * indexes a block by glyph and position. keep stores the coverage in a deque, points the slot at
 * it and counts the bytes, dropping everything first when its estimate passes the limit. The
 * recent list and the slots hold raw pointers, so clear empties all containers together.
 */
#include "imaging/render/GlyphCoverageCache.h"

#include <algorithm>
#include <bit>
#include <iterator>

size_t GlyphCoverageCache::SizeHash::operator()(const Size& size) const
{
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(size.face));
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x9E3779B97F4A7C15ull; };
    for (double v : size.linear) {
        // 0 and -0 are equal sizes and must hash alike.
        mix(v == 0 ? 0 : std::bit_cast<uint64_t>(v));
    }
    mix(size.antiAlias ? 1 : 0);
    // Multiplying carries information only upwards, so the high bits are folded down to reach the
    // low ones.
    return size_t(h ^ (h >> 29));
}

GlyphCoverageCache::Slots* GlyphCoverageCache::slotsFor(const Size& size)
{
    for (size_t i = 0; i < kRecentSizes && recent_[i].slots != nullptr; ++i) {
        if (recent_[i].size == size) {
            Slots* slots = recent_[i].slots;
            if (i > 0) {
                remember(size, slots);
            }
            return slots;
        }
    }
    const auto found = sizes_.find(size);
    if (found == sizes_.end()) {
        return nullptr;
    }
    remember(size, found->second.get());
    return found->second.get();
}

void GlyphCoverageCache::remember(const Size& size, Slots* slots)
{
    // What moves up is size itself when it is already recent, else the oldest.
    size_t at = kRecentSizes - 1;
    for (size_t i = 0; i < kRecentSizes; ++i) {
        if (recent_[i].slots == slots || recent_[i].slots == nullptr) {
            at = i;
            break;
        }
    }
    // With A B C D held, a hit on C gives C A B D, and a new E gives E A B C.
    for (; at > 0; --at) {
        recent_[at] = recent_[at - 1];
    }
    recent_[0] = Recent{size, slots};
}

ScanlineCoverage* GlyphCoverageCache::find(const Size& size, unsigned index, unsigned position)
{
    Slots* slots = slotsFor(size);
    // Index 65 at position 5 is in block 4, slot 1 * 16 + 5 = 21.
    const size_t block = index / kBlockGlyphs;
    if (slots == nullptr || block >= slots->blocks.size() || !slots->blocks[block] ||
        position >= kPositions) {
        return nullptr;
    }
    return slots->blocks[block]->slots[(index % kBlockGlyphs) * kPositions + position];
}

ScanlineCoverage* GlyphCoverageCache::keep(const Size& size, unsigned index, unsigned position,
                                           ScanlineCoverage&& coverage)
{
    if (index >= kMaxIndex || position >= kPositions) {
        return nullptr;
    }
    coverage.compact();
    const size_t block = index / kBlockGlyphs;
    // What keeping may add: the coverage, and at most a size with blocks up to this one.
    const size_t most = coverage.byteSize() + sizeof(ScanlineCoverage) + sizeof(Block) +
                        sizeof(Slots) + sizeof(Size) + (block + 1) * sizeof(void*);
    // Decided before slots are looked up, because clear would leave that pointer dangling.
    if (bytes_ + most > kMaxBytes) {
        clear();
    }
    Slots* slots = slotsFor(size);
    if (slots == nullptr) {
        // The unique_ptr keeps the Slots at one address when the table rehashes, which recent_
        // relies on.
        slots = sizes_.emplace(size, std::make_unique<Slots>()).first->second.get();
        bytes_ += sizeof(Slots) + sizeof(Size);
        remember(size, slots);
    }
    if (block >= slots->blocks.size()) {
        bytes_ += (block + 1 - slots->blocks.size()) * sizeof(void*);
        slots->blocks.resize(block + 1);
    }
    if (!slots->blocks[block]) {
        slots->blocks[block] = std::make_unique<Block>();
        bytes_ += sizeof(Block);
    }
    ScanlineCoverage*& slot =
        slots->blocks[block]->slots[(index % kBlockGlyphs) * kPositions + position];
    // Counted before the move below, which may empty coverage.
    bytes_ += coverage.byteSize() + sizeof(ScanlineCoverage);
    // Appending to a deque leaves its elements in place, so pointers in other slots stay valid; a
    // growing vector would break them.
    coverages_.push_back(std::move(coverage));
    slot = &coverages_.back();
    return slot;
}

void GlyphCoverageCache::clear()
{
    sizes_.clear();
    std::fill(std::begin(recent_), std::end(recent_), Recent{});
    coverages_.clear();
    bytes_ = 0;
}
