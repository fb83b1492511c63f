#pragma once
// A stream that holds raw data: the file, a buffer in memory, or data embedded in another stream.
#include "pdf/streams/Stream.h"

class BaseStream : public Stream {
public:
    // Takes dictA over as it is (no copy, no reference added); null means no dictionary.
    BaseStream(Object* dictA);
    ~BaseStream() override;

    bool isBinary(bool last = true) override { return last; }
    BaseStream* getBaseStream() override { return this; }
    Stream* getUndecodedStream() override { return this; }
    Dict* getDict() override;

    // A new base stream (count 1, owned by the caller) over the same data from startA,
    // limited to lengthA bytes when limitedA is set. It takes dictA over; when the answer is null
    // the dictionary stays with the caller.
    virtual Stream* makeSubStream(unsigned int startA, bool limitedA, unsigned int lengthA,
                                  Object* dictA) = 0;
    // Owned by the stream; null when there is none.
    virtual GString* getFileName() { return nullptr; }
    virtual unsigned int getStart() = 0;
    // Moves the start forward by delta bytes and drops buffered data.
    virtual void moveStart(int delta) = 0;

protected:
    Object dict;
};
