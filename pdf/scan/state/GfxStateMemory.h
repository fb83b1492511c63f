#pragma once
// The heap bytes held at once by the graphics states of one page and by the clip paths they
// share, for the interpreter's memory budget (GfxPageLimits). The interpreter owns it; a state
// told to count into it (GfxState::countMemoryIn) and every state made from that one add their
// bytes when made and take them back when deleted.

struct GfxStateMemory {
    long long bytes = 0;
};
