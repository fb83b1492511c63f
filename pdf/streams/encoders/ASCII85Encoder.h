#pragma once
// Writes the source in base 85 (ISO 32000-1, 7.4.3): 'z' for four zero bytes, 65 characters to a
// line, a short final group as its first k + 1 digits, then "~>".
#include "pdf/streams/encoders/EncoderStream.h"

class ASCII85Encoder : public EncoderStream {
public:
    explicit ASCII85Encoder(Stream* strA);

    void reset() override;
    int getChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr++ & 0xff); }
    int lookChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? EOF : (*bufPtr & 0xff); }
    bool isBinary(bool) override { return false; }

private:
    bool fillBuf();
    void put(char c);

    // Five digits, each possibly followed by a newline, then "~>" and a newline of its own.
    char buf[16];
    char* bufPtr;
    char* bufEnd;
    int lineLen;
    bool eof;
};
