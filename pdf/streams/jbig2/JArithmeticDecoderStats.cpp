#include "pdf/streams/jbig2/JArithmeticDecoderStats.h"

#include <cstring>

#include "pdf/document/base/gmem.h"

JArithmeticDecoderStats::JArithmeticDecoderStats(int entryCountA)
{
    entryCount = entryCountA > 0 ? entryCountA : 0;
    entries = entryCount > 0 ? static_cast<unsigned char*>(gmallocn(entryCount, 1)) : nullptr;
    reset();
}

JArithmeticDecoderStats::~JArithmeticDecoderStats()
{
    gfree(entries);
}

JArithmeticDecoderStats* JArithmeticDecoderStats::copy()
{
    JArithmeticDecoderStats* stats = new JArithmeticDecoderStats(entryCount);
    if (entryCount > 0) {
        std::memcpy(stats->entries, entries, static_cast<size_t>(entryCount));
    }
    return stats;
}

void JArithmeticDecoderStats::reset()
{
    if (entryCount > 0) {
        std::memset(entries, 0, static_cast<size_t>(entryCount));
    }
}

void JArithmeticDecoderStats::copyFrom(JArithmeticDecoderStats* other)
{
    // Sizes always match in use; a mismatch copies only what both hold rather than overrun.
    int n = entryCount < other->entryCount ? entryCount : other->entryCount;
    if (n > 0) {
        std::memcpy(entries, other->entries, static_cast<size_t>(n));
    }
}

void JArithmeticDecoderStats::setEntry(unsigned int context, int stateIndex, int mps)
{
    if (context < static_cast<unsigned int>(entryCount)) {
        entries[context] = static_cast<unsigned char>((stateIndex << 1) + mps);
    }
}
