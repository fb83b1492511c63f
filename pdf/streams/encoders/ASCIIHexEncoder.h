#pragma once
// Writes each source byte as two lower-case hex digits, 64 digits to a line, then '>'.
#include "pdf/streams/encoders/EncoderStream.h"

class ASCIIHexEncoder : public EncoderStream {
public:
    explicit ASCIIHexEncoder(Stream* strA);

    void reset() override;
    int getChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr++ & 0xff); }
    int lookChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr & 0xff); }
    bool isBinary(bool) override { return false; }

private:
    bool fillBuf();

    char buf[4];
    char* bufPtr;
    char* bufEnd;
    int lineLen;
    bool eof;
};
