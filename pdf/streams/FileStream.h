#pragma once
// A base stream over an open file. Several FileStreams share one file handle (the document's);
// they read with positioned reads on its descriptor, so the handle's own position is never
// moved and a stream can be read while the parser is in the middle of the file. The file is
// never closed here. The handle must be a real file (one with a descriptor).
//
// Each stream keeps a window of the file: a seek that lands inside the window (the lexer going
// back a few bytes, an object read again) costs no system call.
#include "pdf/streams/BaseStream.h"

class FileStream : public BaseStream {
public:
    // One read of the file fills this much of the window: the size of a file-system block,
    // large enough that a page's objects cost few reads, small enough to keep per stream.
    static const int kBufSize = 4096;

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
    // Points the stream at pos, keeping the window when pos lies inside it.
    void seekTo(unsigned int pos);

    FILE* f;
    int fd;
    unsigned int start;
    bool limited;
    unsigned int length;
    char buf[kBufSize];
    char* bufPtr;
    char* bufEnd;
    // File position of buf[0].
    unsigned int bufPos;
};
