#pragma once
// Passes its source's bytes through, at most `length` of them (no limit when below 0).
#include "pdf/streams/encoders/EncoderStream.h"

class FixedLengthEncoder : public EncoderStream {
public:
    FixedLengthEncoder(Stream* strA, int lengthA);

    void reset() override;
    int getChar() override;
    int lookChar() override;
    bool isBinary(bool last = true) override;

private:
    int length;
    int count;
};
