#pragma once
// A base stream over an open file. Several FileStreams share one file handle (the document's);
// reset() remembers where the handle was and close() (or the destructor) puts it back, so a
// stream can be read while the parser is in the middle of the file. The file is never closed here.
#include "pdf/streams/BaseStream.h"

class FileStream : public BaseStream {
public:
    static const int kBufSize = 256;

    // fA is not owned. Takes dictA over (null for none).
    FileStream(FILE* fA, unsigned int startA, bool limitedA, unsigned int lengthA, Object* dictA);
    ~FileStream() override;

    Stream* makeSubStream(unsigned int startA, bool limitedA, unsigned int lengthA,
                          Object* dictA) override;
    StreamKind getKind() override { return strFile; }
    void reset() override;
    void close() override;
    int getChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr++ & 0xff); }
    int lookChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr & 0xff); }
    int getBlock(char* blk, int size) override;
    unsigned int getPos() override { return bufPos + static_cast<unsigned int>(bufPtr - buf); }
    void setPos(unsigned int pos, int dir = 0) override;
    unsigned int getStart() override { return start; }
    void moveStart(int delta) override;

private:
    bool fillBuf();

    FILE* f;
    unsigned int start;
    bool limited;
    unsigned int length;
    char buf[kBufSize];
    char* bufPtr;
    char* bufEnd;
    unsigned int bufPos;
    unsigned int savePos;
    bool saved;
};
