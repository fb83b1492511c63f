#include "pdf/document/objects/ObjectStream.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/EmbedStream.h"
#include "pdf/streams/MemStream.h"

namespace {

// The shortest header pair is one digit, a blank, one digit and a separator.
const int kMinHeaderPairBytes = 4;

// Parsed values (dictionary slots, keys, strings) take about twice the text they come from.
const size_t kParsedBytesPerTextByte = 2;
// The decoded text kept for later parsing is read in blocks of this size...
const int kReadChunk = 16384;
// ...up to this much: an object stream decoding to more is refused, as a bomb.
const size_t kMaxKeptBytes = size_t(256) << 20;

// Reads what is left of the lexer's current stream, so that the host stream stands at the end of
// this window. The lexer may already have let go of the window when it reached its end.
void drainWindow(Lexer* lexer)
{
    if (Stream* s = lexer->getStream()) {
        while (s->getChar() != EOF) {
        }
    }
}

} // namespace

ObjectStream::ObjectStream(XRef* xref, int objStrNumA, int recursion)
    : objStrNum(objStrNumA), nObjects(0), objs(nullptr), objNums(nullptr), ok(false),
      memSize(sizeof(ObjectStream)), refCnt(1)
{
    Object objStr, obj1;
    int* offsets = nullptr;
    int first;

    if (!xref->fetch(objStrNum, 0, &objStr, recursion)->isStream()) {
        goto done;
    }
    if (!objStr.streamGetDict()->lookup("N", &obj1, recursion)->isInt() || obj1.getInt() <= 0) {
        obj1.free();
        goto done;
    }
    nObjects = obj1.getInt();
    obj1.free();
    if (!objStr.streamGetDict()->lookup("First", &obj1, recursion)->isInt() || obj1.getInt() < 0) {
        obj1.free();
        nObjects = 0;
        goto done;
    }
    first = obj1.getInt();
    obj1.free();
    if (nObjects > kMaxObjects) {
        error(errSyntaxError, -1, "Too many objects in an object stream");
        nObjects = 0;
        goto done;
    }
    // A header of First bytes cannot list more pairs than this; refuse before sizing from N.
    if (nObjects > first / kMinHeaderPairBytes + 1) {
        nObjects = 0;
        goto done;
    }

    objNums = static_cast<int*>(gmallocn(nObjects, static_cast<int>(sizeof(int))));
    offsets = static_cast<int*>(gmallocn(nObjects, static_cast<int>(sizeof(int))));

    objStr.streamReset();
    {
        Stream* window =
            new EmbedStream(objStr.getStream(), nullptr, true, static_cast<unsigned int>(first));
        Lexer* lexer = new Lexer(xref, window);
        Parser* parser = new Parser(xref, lexer, false);
        bool headerOk = true;
        for (int i = 0; i < nObjects && headerOk; ++i) {
            Object num, off;
            parser->getObj(&num, 1);
            parser->getObj(&off, 1);
            if (!num.isInt() || !off.isInt() || num.getInt() < 0 || off.getInt() < 0 ||
                (i > 0 && off.getInt() < offsets[i - 1])) {
                headerOk = false;
            } else {
                objNums[i] = num.getInt();
                offsets[i] = off.getInt();
            }
            num.free();
            off.free();
        }
        drainWindow(lexer);
        delete parser;
        if (!headerOk) {
            gfree(objNums);
            objNums = nullptr;
            nObjects = 0;
            goto done;
        }
    }

    // The objects' text is kept and each object parsed when first asked for: opening a document
    // walks its page tree through every object stream, wanting a few objects of each.
    {
        // Offsets count from First, where the header ends; the last object runs to the end.
        // Sized by what the stream really holds, not by the offsets it claims.
        char chunk[kReadChunk];
        int n;
        while ((n = objStr.streamGetBlock(chunk, kReadChunk)) > 0) {
            if (text.size() + size_t(n) > kMaxKeptBytes) {
                error(errSyntaxError, -1, "Object stream too large");
                gfree(objNums);
                objNums = nullptr;
                nObjects = 0;
                goto done;
            }
            text.insert(text.end(), chunk, chunk + n);
        }
    }
    objs = new Object[nObjects];
    parsed.assign(static_cast<size_t>(nObjects), false);
    objXref = xref;
    // The last object's length is not known; its offset stands for the text before it.
    memSize += static_cast<size_t>(nObjects) * (sizeof(Object) + sizeof(int)) +
               kParsedBytesPerTextByte *
                   (static_cast<size_t>(first) + static_cast<size_t>(offsets[nObjects - 1]));
    starts = offsets;
    offsets = nullptr;
    ok = true;

done:
    gfree(offsets);
    objStr.free();
}

ObjectStream::~ObjectStream()
{
    gfree(starts);
    if (objs) {
        for (int i = 0; i < nObjects; ++i) {
            objs[i].free();
        }
        delete[] objs;
    }
    gfree(objNums);
}

Object* ObjectStream::getObject(int objIdx, int objNum, Object* obj)
{
    if (objIdx < 0 || objIdx >= nObjects || !objs || objNum != objNums[objIdx]) {
        return obj->initNull();
    }
    if (!parsed[size_t(objIdx)]) {
        parseObject(objIdx);
    }
    return objs[objIdx].copy(obj);
}

void ObjectStream::parseObject(int objIdx)
{
    parsed[size_t(objIdx)] = true;
    // The object's window: from its offset to the next one's, the last to the end; a window
    // past the kept text is empty, as reading past the stream's end was.
    const size_t size = text.size();
    const size_t from = std::min(static_cast<size_t>(starts[objIdx]), size);
    size_t to = size;
    if (objIdx < nObjects - 1) {
        to = std::min(static_cast<size_t>(starts[objIdx + 1]), size);
    }
    to = std::max(to, from);
    Object none;
    none.initNull();
    Stream* window = new MemStream(text.data(), static_cast<unsigned int>(from),
                                   static_cast<unsigned int>(to - from), &none);
    Lexer* lexer = new Lexer(objXref, window);
    Parser* parser = new Parser(objXref, lexer, false);
    parser->getObj(&objs[objIdx]);
    delete parser;
}
