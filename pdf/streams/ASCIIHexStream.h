#pragma once
// ASCIIHexDecode (ISO 32000-1, 7.4.2): pairs of hexadecimal digits, white space ignored, '>'
// ends the data. A final odd digit is completed by a zero.
#include "pdf/streams/FilterStream.h"

class ASCIIHexStream : public FilterStream {
public:
    // Takes strA over (deleted with this filter).
    explicit ASCIIHexStream(Stream* strA);
    ~ASCIIHexStream() override;

    StreamKind getKind() override { return strASCIIHex; }
    void reset() override;
    int getChar() override
    {
        int c = lookChar();
        buf = EOF;
        return c;
    }
    int lookChar() override;
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

private:
    int buf; // decoded byte waiting to be taken, or -1
    bool eof;
};
