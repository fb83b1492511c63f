#pragma once
// A look-ahead window of bufSize bytes over a source stream (the JPEG 2000 decoder looks a few
// bytes ahead through one). Owns its source.
#include "pdf/streams/FilterStream.h"

class BufStream : public FilterStream {
public:
    BufStream(Stream* strA, int bufSizeA);
    ~BufStream() override;

    StreamKind getKind() override { return strOther; }
    void reset() override;
    int getChar() override;
    int lookChar() override { return buf[0]; }
    // The value idx bytes ahead (0 <= idx < the window size), or -1.
    int lookChar(int idx);
    GString* getPSFilter(int, const char*) override { return nullptr; }
    bool isBinary(bool = true) override { return str->isBinary(true); }

private:
    int* buf;
    int bufSize;
};
