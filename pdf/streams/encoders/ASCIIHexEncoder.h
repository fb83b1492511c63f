#pragma once
// Writes each source byte as two lower-case hex digits, 64 digits to a line, then '>'.
#include "pdf/streams/FilterStream.h"

class ASCIIHexEncoder : public FilterStream {
public:
    // The source is deleted with this encoder only when it is itself an encoder.
    explicit ASCIIHexEncoder(Stream* strA);
    ~ASCIIHexEncoder() override;

    StreamKind getKind() override { return strOther; }
    void reset() override;
    int getChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr++ & 0xff); }
    int lookChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr & 0xff); }
    GString* getPSFilter(int, const char*) override { return nullptr; }
    bool isBinary(bool) override { return false; }
    bool isEncoder() override { return true; }

private:
    bool fillBuf();

    char buf[4];
    char* bufPtr;
    char* bufEnd;
    int lineLen;
    bool eof;
};
