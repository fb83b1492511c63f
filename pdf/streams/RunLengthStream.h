#pragma once
// RunLengthDecode (ISO 32000-1, 7.4.5): a length byte L followed by L + 1 literal bytes
// (L < 128) or by one byte repeated 257 - L times (L > 128); 128 ends the data.
#include "pdf/streams/FilterStream.h"

class RunLengthStream : public FilterStream {
public:
    // Takes strA over (deleted with this filter).
    explicit RunLengthStream(Stream* strA);
    ~RunLengthStream() override;

    StreamKind getKind() override { return strRunLength; }
    void reset() override;
    int getChar() override
    {
        if (bufPtr >= bufEnd && !fillBuf()) {
            return EOF;
        }
        return *bufPtr++ & 0xff;
    }
    int lookChar() override
    {
        if (bufPtr >= bufEnd && !fillBuf()) {
            return EOF;
        }
        return *bufPtr & 0xff;
    }
    // Whole runs are copied at once.
    int getBlock(char* blk, int size) override;
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

private:
    // Decodes the next run into buf; false at the end of the data.
    bool fillBuf();

    char buf[128]; // one run: never longer than 128 bytes
    char* bufPtr;
    char* bufEnd;
    bool eof;
};
