#pragma once
// A table of adaptive contexts of the MQ decoder: per context, the probability state index (0 to
// 46) times 2 plus the more probable symbol. Owned by whoever created it.

class JArithmeticDecoderStats {
public:
    // entryCountA contexts, every one at state 0 with MPS 0.
    explicit JArithmeticDecoderStats(int entryCountA);
    ~JArithmeticDecoderStats();

    JArithmeticDecoderStats(const JArithmeticDecoderStats&) = delete;
    JArithmeticDecoderStats& operator=(const JArithmeticDecoderStats&) = delete;

    // A new table of the same size and entries, owned by the caller.
    JArithmeticDecoderStats* copy();
    // Every context back to state 0, MPS 0.
    void reset();
    // Takes the entries of another table (as many as both hold).
    void copyFrom(JArithmeticDecoderStats* other);
    void setEntry(unsigned int context, int stateIndex, int mps);
    int getEntryCount() const { return entryCount; }

private:
    int entryCount;
    unsigned char* entries; // state index * 2 + MPS, one per context

    friend class JArithmeticDecoder;
};
