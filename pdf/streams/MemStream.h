#pragma once
// A base stream over bytes in memory. The buffer is neither copied nor freed: its creator keeps
// it alive at least as long as the stream.
#include "pdf/streams/BaseStream.h"

class MemStream : public BaseStream {
public:
    // lengthA bytes of bufA from startA. Takes dictA over (null for none).
    MemStream(char* bufA, unsigned int startA, unsigned int lengthA, Object* dictA);
    ~MemStream() override;

    // A start outside this stream's data gives an empty stream at its end.
    Stream* makeSubStream(unsigned int startA, bool limitedA, unsigned int lengthA,
                          Object* dictA) override;
    StreamKind getKind() override { return strOther; }
    void reset() override;
    void close() override { }
    int getChar() override { return bufPtr < bufEnd ? (*bufPtr++ & 0xff) : EOF; }
    int lookChar() override { return bufPtr < bufEnd ? (*bufPtr & 0xff) : EOF; }
    int getBlock(char* blk, int size) override;
    // Offset from the buffer's first byte (not from the start).
    unsigned int getPos() override { return static_cast<unsigned int>(bufPtr - buf); }
    void setPos(unsigned int pos, int dir = 0) override;
    unsigned int getStart() override { return start; }
    void moveStart(int delta) override;

private:
    char* buf;
    unsigned int start;
    unsigned int length;
    char* bufEnd;
    char* bufPtr;
};
