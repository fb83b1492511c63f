// Rebuilding the cross-reference table of a damaged file by scanning it line by line, and the
// "endstream" positions that the scan records for the parser.
#include <climits>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/ObjectStream.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/BaseStream.h"

namespace {

const int kLineBufSize = 256;
const int kStreamEndsGrowth = 64;

// Reads decimal digits at *p into *value, moving *p past them. False when there are none or the
// value would pass limit (the digits are still consumed).
bool readDigits(const char** p, long long limit, long long* value)
{
    long long v = 0;
    bool inRange = true;
    const char* q = *p;
    if (*q < '0' || *q > '9') {
        return false;
    }
    for (; *q >= '0' && *q <= '9'; ++q) {
        if (inRange) {
            v = v * 10 + (*q - '0');
            if (v > limit) {
                inRange = false;
            }
        }
    }
    *p = q;
    *value = v;
    return inRange;
}

// Consumes white space; false when there was none.
bool skipSpace(const char** p)
{
    const char* q = *p;
    while (*q && Lexer::isSpace(static_cast<unsigned char>(*q))) {
        ++q;
    }
    bool any = q != *p;
    *p = q;
    return any;
}

} // namespace

bool XRef::constructXRef()
{
    gfree(entries);
    entries = nullptr;
    size = 0;
    last = -1;
    streamEndsLen = 0;
    delete objStr;
    objStr = nullptr;
    str->reset();

    bool gotRoot = false;
    bool gotLine = false;
    char buf[kLineBufSize];
    while (true) {
        unsigned int pos = str->getPos();
        if (!str->getLine(buf, kLineBufSize)) {
            break;
        }
        gotLine = true;
        const char* p = buf;
        // Leading blanks are allowed before every keyword, "trailer" included.
        skipSpace(&p);

        if (!std::strncmp(p, "trailer", 7)) {
            unsigned long long dictPos =
                static_cast<unsigned long long>(pos) + static_cast<unsigned long long>(p - buf) + 7;
            if (dictPos > UINT_MAX) {
                continue;
            }
            Stream* sub = str->makeSubStream(static_cast<unsigned int>(dictPos), false, 0, nullptr);
            if (!sub) {
                continue;
            }
            Parser* parser = new Parser(this, new Lexer(this, sub), false);
            Object obj, root;
            parser->getObj(&obj);
            if (obj.isDict()) {
                if (obj.dictLookupNF("Root", &root)->isRef()) {
                    rootNum = root.getRefNum();
                    rootGen = root.getRefGen();
                    trailerDict.free();
                    obj.copy(&trailerDict);
                    gotRoot = true;
                }
                root.free();
            }
            obj.free();
            delete parser;
            // The sub-stream moved the shared file position; the scan goes on where it was.
            str->setPos(str->getPos());
        } else if (*p >= '0' && *p <= '9') {
            long long num;
            long long gen;
            if (!readDigits(&p, INT_MAX, &num) || num < 1) {
                continue;
            }
            if (!skipSpace(&p)) {
                continue;
            }
            if (!readDigits(&p, INT_MAX, &gen)) {
                continue;
            }
            if (!skipSpace(&p)) {
                continue;
            }
            if (std::strncmp(p, "obj", 3)) {
                continue;
            }
            if (num >= size) {
                long long newSize = (num + 256) & ~255LL;
                // Object numbers beyond what a file of this size can hold are not believed.
                if (newSize > maxObjects) {
                    continue;
                }
                int oldSize = size;
                entries = static_cast<XRefEntry*>(greallocn(entries, static_cast<int>(newSize),
                                                            static_cast<int>(sizeof(XRefEntry))));
                for (int i = oldSize; i < newSize; ++i) {
                    entries[i].offset = kUnsetOffset;
                    entries[i].gen = 0;
                    entries[i].type = xrefEntryFree;
                }
                size = static_cast<int>(newSize);
            }
            XRefEntry* e = &entries[num];
            if (e->type == xrefEntryFree || gen >= e->gen) {
                e->offset = pos - start;
                e->gen = static_cast<int>(gen);
                e->type = xrefEntryUncompressed;
                if (num > last) {
                    last = static_cast<int>(num);
                }
            }
        } else if (!std::strncmp(p, "endstream", 9)) {
            if (streamEndsLen == streamEndsSize) {
                if (streamEndsSize > INT_MAX - kStreamEndsGrowth) {
                    continue;
                }
                streamEndsSize += kStreamEndsGrowth;
                streamEnds = static_cast<unsigned int*>(
                    greallocn(streamEnds, streamEndsSize, static_cast<int>(sizeof(unsigned int))));
            }
            streamEnds[streamEndsLen++] = pos;
        }
    }

    if (!gotLine) {
        ok = false;
        return false;
    }
    if (gotRoot) {
        ok = true;
        return true;
    }
    error(errSyntaxError, -1, "Couldn't find trailer dictionary");
    ok = false;
    return false;
}

bool XRef::getStreamEnd(unsigned int streamStart, unsigned int* streamEnd)
{
    if (streamEndsLen == 0 || streamStart > streamEnds[streamEndsLen - 1]) {
        return false;
    }
    int a = -1;
    int b = streamEndsLen - 1;
    // Invariant: streamEnds[a] < streamStart <= streamEnds[b].
    while (b - a > 1) {
        int m = a + (b - a) / 2;
        if (streamStart <= streamEnds[m]) {
            b = m;
        } else {
            a = m;
        }
    }
    *streamEnd = streamEnds[b];
    return true;
}
