#pragma once
// ASCII85Decode (ISO 32000-1, 7.4.3): groups of five base-85 digits give four bytes, 'z' stands
// for four zero bytes, '~' ends the data; a final short group gives one byte less than its
// digits.
#include "pdf/streams/FilterStream.h"

class ASCII85Stream : public FilterStream {
public:
    // Takes strA over (deleted with this filter).
    explicit ASCII85Stream(Stream* strA);
    ~ASCII85Stream() override;

    StreamKind getKind() override { return strASCII85; }
    void reset() override;
    int getChar() override
    {
        int ch = lookChar();
        if (ch != EOF) {
            ++index;
        }
        return ch;
    }
    int lookChar() override;
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

private:
    int c[5];  // digits of the current group
    int b[4];  // its decoded bytes
    int index; // next byte of b to deliver
    int n;     // number of valid bytes in b
    bool eof;
};
