#pragma once
// A base stream reading on from another stream's current position (inline image data, the
// objects of an object stream). It cannot be rewound or repositioned and does not own its host.
#include "pdf/streams/BaseStream.h"

class EmbedStream : public BaseStream {
public:
    // strA is not owned. Takes dictA over (null for none). When limitedA is set, at most
    // lengthA bytes are delivered.
    EmbedStream(Stream* strA, Object* dictA, bool limitedA, unsigned int lengthA);
    ~EmbedStream() override;

    // Refused: answers null and leaves dictA with the caller.
    Stream* makeSubStream(unsigned int startA, bool limitedA, unsigned int lengthA,
                          Object* dictA) override;
    StreamKind getKind() override { return str->getKind(); }
    void reset() override { }
    int getChar() override;
    int lookChar() override;
    int getBlock(char* blk, int size) override;
    unsigned int getPos() override { return str->getPos(); }
    void setPos(unsigned int pos, int dir = 0) override;
    unsigned int getStart() override;
    void moveStart(int delta) override;

private:
    Stream* str;
    bool limited;
    unsigned int length;
};
