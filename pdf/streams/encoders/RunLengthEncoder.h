#pragma once
// RunLengthDecode's format (ISO 32000-1, 7.4.5) written out: runs of 2-128 equal bytes as
// 257 - n and the byte, everything else as literals of up to 128 bytes. No end-of-data byte.
#include "pdf/streams/encoders/EncoderStream.h"

class RunLengthEncoder : public EncoderStream {
public:
    explicit RunLengthEncoder(Stream* strA);

    void reset() override;
    int getChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr++ & 0xff); }
    int lookChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr & 0xff); }
    bool isBinary(bool) override { return true; }

private:
    bool fillBuf();

    // The length byte and up to 128 data bytes; bytes read ahead for the next group follow.
    char buf[131];
    char* bufPtr;
    char* bufEnd;
    char* nextEnd;
    bool eof;
};
