#pragma once
// Passes its source's bytes through, at most `length` of them (no limit when below 0).
#include "pdf/streams/FilterStream.h"

class FixedLengthEncoder : public FilterStream {
public:
    // The source is deleted with this encoder only when it is itself an encoder, so a chain of
    // encoders is freed from its top while the stream being encoded stays with its owner.
    FixedLengthEncoder(Stream* strA, int lengthA);
    ~FixedLengthEncoder() override;

    StreamKind getKind() override { return strOther; }
    void reset() override;
    int getChar() override;
    int lookChar() override;
    GString* getPSFilter(int, const char*) override { return nullptr; }
    bool isBinary(bool last = true) override;
    bool isEncoder() override { return true; }

private:
    int length;
    int count;
};
