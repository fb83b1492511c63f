#pragma once
// A filter that is always at the end of its data. It stands in for a filter that cannot be built,
// so that stream reads as empty from there on; it still owns (and deletes) its source.
#include "pdf/streams/FilterStream.h"

class EOFStream : public FilterStream {
public:
    EOFStream(Stream* strA);
    ~EOFStream() override;

    StreamKind getKind() override { return strOther; }
    void reset() override { }
    int getChar() override { return EOF; }
    int lookChar() override { return EOF; }
    int getBlock(char*, int) override { return 0; }
    GString* getPSFilter(int, const char*) override { return nullptr; }
    bool isBinary(bool = true) override { return false; }
};
