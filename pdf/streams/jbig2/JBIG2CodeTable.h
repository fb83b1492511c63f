#pragma once
// A user Huffman table sent in a code-table segment. Owns the table (freed with gfree).
#include "pdf/streams/jbig2/JBIG2HuffmanTables.h"
#include "pdf/streams/jbig2/JBIG2Segment.h"

class JBIG2CodeTable : public JBIG2Segment {
public:
    JBIG2CodeTable(unsigned int segNumA, JBIG2HuffmanTable* tableA)
        : JBIG2Segment(segNumA), table(tableA)
    { }
    ~JBIG2CodeTable() override;

    JBIG2SegmentType getType() override { return jbig2SegCodeTable; }
    // Not owned by the caller.
    JBIG2HuffmanTable* getHuffTable() { return table; }

private:
    JBIG2HuffmanTable* table;
};
