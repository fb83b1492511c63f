#pragma once
// Turns the bytes of one stream, or of a sequence of content streams read back to back, into
// tokens delivered as Objects: numbers, strings, names, booleans, null, and bare keywords as
// "Cmd" objects. Names, numbers and keywords end at a stream boundary (they end on look-ahead);
// white space, comments and strings run on into the next stream.
#include "pdf/document/objects/Object.h"

class Array;
class Stream;
class XRef;

class Lexer {
public:
    static const int kTokBufSize = 128;

    // Reads one stream, taking over the caller's reference to it; resets it.
    Lexer(XRef* xref, Stream* str);
    // A stream object (the caller keeps its own reference), or an array of streams (or references
    // to streams) read in order; the array is not owned and must outlive the lexer.
    Lexer(XRef* xref, Object* obj);
    ~Lexer();

    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // The next token into obj; answers obj, which the caller frees.
    Object* getObj(Object* obj);
    // Consumes up to and including the next LF, CR or CR LF; answers the last byte read or -1.
    int skipToNextLine();

    // The current stream (not owned by the caller), or null when all are read.
    Stream* getStream() { return curStr.isNone() ? nullptr : curStr.getStream(); }
    // The current stream's position, or -1 when there is none.
    int getPos() { return curStr.isNone() ? -1 : static_cast<int>(curStr.streamGetPos()); }
    void setPos(unsigned int pos, int dir = 0)
    {
        if (!curStr.isNone()) {
            curStr.streamSetPos(pos, dir);
        }
    }

    // The next byte, moving on to the next stream at the end of the current one; -1 after the last.
    int getChar();
    // The current stream's next byte without consuming it; -1 at its end (the next stream is not
    // looked into).
    int lookChar();

    // True for NUL, TAB, LF, FF, CR and space.
    static bool isSpace(int c);

private:
    // Makes element strPtr (or the next one that is a stream) the current stream, reset.
    void openCurrentStream();
    Object* getNumber(int c, Object* obj);
    Object* getLiteralString(Object* obj);
    Object* getName(Object* obj);
    Object* getHexString(Object* obj);
    Object* getKeyword(int c, Object* obj);

    Array* streams;
    int strPtr;
    Object curStr;
    bool freeArray;
    char tokBuf[kTokBufSize];
};
