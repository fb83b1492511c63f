#pragma once
// The base of the encoding filters: they pull raw bytes from their source and deliver encoded
// ones. A chain of encoders is freed from its top; the stream being encoded stays its owner's.
#include "pdf/streams/FilterStream.h"

class EncoderStream : public FilterStream {
public:
    // The source is deleted with this encoder only when it is itself an encoder.
    explicit EncoderStream(Stream* strA);
    ~EncoderStream() override;

    StreamKind getKind() override { return strOther; }
    GString* getPSFilter(int, const char*) override { return nullptr; }
    bool isEncoder() override { return true; }
};
