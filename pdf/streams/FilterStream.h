#pragma once
// Base of the decoding filters (and of decryption): reads from a source stream. Each concrete
// filter deletes its source in its own destructor.
#include "pdf/streams/Stream.h"

class FilterStream : public Stream {
public:
    FilterStream(Stream* strA);
    ~FilterStream() override;

    void close() override;
    unsigned int getPos() override;
    // Refused: a filter cannot be repositioned.
    void setPos(unsigned int pos, int dir = 0) override;
    BaseStream* getBaseStream() override;
    Stream* getUndecodedStream() override;
    Dict* getDict() override;
    Stream* getNextStream() override { return str; }
    // Lets go of the source without deleting it (a chain taken down above a stream that
    // somebody else still holds).
    void detachSource() { str = nullptr; }

protected:
    Stream* str;
};
