#pragma once
// RunLengthDecode's format (ISO 32000-1, 7.4.5) written out: runs of 2-128 equal bytes as
// 257 - n and the byte, everything else as literals of up to 128 bytes. No end-of-data byte.
#include "pdf/streams/FilterStream.h"

class RunLengthEncoder : public FilterStream {
public:
    // The source is deleted with this encoder only when it is itself an encoder.
    explicit RunLengthEncoder(Stream* strA);
    ~RunLengthEncoder() override;

    StreamKind getKind() override { return strOther; }
    void reset() override;
    int getChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr++ & 0xff); }
    int lookChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr & 0xff); }
    GString* getPSFilter(int, const char*) override { return nullptr; }
    bool isBinary(bool) override { return true; }
    bool isEncoder() override { return true; }

private:
    bool fillBuf();

    // The length byte and up to 128 data bytes; bytes read ahead for the next group follow.
    char buf[131];
    char* bufPtr;
    char* bufEnd;
    char* nextEnd;
    bool eof;
};
