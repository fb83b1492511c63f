#include "pdf/document/objects/Parser.h"

#include <memory>
#include <new>
#include <vector>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/BaseStream.h"
#include "pdf/streams/MemStream.h"

namespace {

// Streams whose Length is being resolved on this thread. A Length that refers back, directly or
// through other streams and object streams, to a stream still being made would otherwise recurse
// without end; it fails like a Length that is not an integer.
struct PendingStream {
    XRef* xref;
    int num;
    int gen;
};

thread_local std::vector<PendingStream> tPendingStreams;

// Legitimate files nest at most two stream makes (a Length kept in an object stream); a longer
// chain of distinct streams is refused before it can exhaust the stack.
const size_t kMaxPendingStreams = 32;

class PendingStreamScope {
public:
    PendingStreamScope(XRef* xref, int num, int gen)
    {
        for (const PendingStream& p : tPendingStreams) {
            if (p.xref == xref && p.num == num && p.gen == gen) {
                return;
            }
        }
        if (tPendingStreams.size() >= kMaxPendingStreams) {
            return;
        }
        tPendingStreams.push_back({xref, num, gen});
        entered = true;
    }
    ~PendingStreamScope()
    {
        if (entered) {
            tPendingStreams.pop_back();
        }
    }
    PendingStreamScope(const PendingStreamScope&) = delete;
    PendingStreamScope& operator=(const PendingStreamScope&) = delete;

    // False when this stream is already being made further up, or the chain is too long.
    bool ok() const { return entered; }

private:
    bool entered = false;
};

// The one place where a string or stream of an encrypted document meets its decryption filter.
// Takes str over; answers the new outermost stream.
Stream* wrapDecryption(Stream* str, unsigned char* fileKey, CryptAlgorithm encAlgorithm,
                       int keyLength, int objNum, int objGen)
{
    return new DecryptStream(str, fileKey, encAlgorithm, keyLength, objNum, objGen);
}

// The decrypted bytes of an encrypted string, as a new string owned by the caller.
GString* decryptString(GString* s, unsigned char* fileKey, CryptAlgorithm encAlgorithm,
                       int keyLength, int objNum, int objGen)
{
    Object none;
    none.initNull();
    std::unique_ptr<Stream> str(wrapDecryption(
        new MemStream(s->getCString(), 0, static_cast<unsigned int>(s->getLength()), &none),
        fileKey, encAlgorithm, keyLength, objNum, objGen));
    std::unique_ptr<GString> out(new GString());
    str->reset();
    int c;
    while ((c = str->getChar()) != EOF) {
        out->append(static_cast<char>(c));
    }
    str->close();
    return out.release();
}

} // namespace

Parser::Parser(XRef* xrefA, Lexer* lexerA, int allowStreamsA)
    : xref(xrefA), lexer(lexerA), allowStreams(allowStreamsA != 0), inlineImg(0)
{
    lexer->getObj(&buf1);
    lexer->getObj(&buf2);
}

Parser::~Parser()
{
    buf1.free();
    buf2.free();
    delete lexer;
}

Stream* Parser::getStream()
{
    return lexer->getStream();
}

unsigned int Parser::getPos()
{
    return static_cast<unsigned int>(lexer->getPos());
}

Object* Parser::getObj(Object* obj, int simpleOnly, unsigned char* fileKey,
                       CryptAlgorithm encAlgorithm, int keyLength, int objNum, int objGen,
                       int recursion)
{
    // Refill after the data of an inline image, which the content scanner read directly.
    if (inlineImg == 2) {
        buf1.free();
        buf2.free();
        lexer->getObj(&buf1);
        lexer->getObj(&buf2);
        inlineImg = 0;
    }

    if (!simpleOnly && recursion < kRecursionLimit && buf1.isCmd("[")) {
        shift();
        obj->initArray(xref);
        try {
            while (!buf1.isCmd("]") && !buf1.isEOF()) {
                Object elem;
                getObj(&elem, 0, fileKey, encAlgorithm, keyLength, objNum, objGen, recursion + 1);
                obj->arrayAdd(&elem);
            }
        } catch (...) {
            obj->free();
            throw;
        }
        if (buf1.isEOF()) {
            error(errSyntaxError, lexer->getPos(), "End of file inside array");
        }
        shift();
        return obj;
    }

    if (!simpleOnly && recursion < kRecursionLimit && buf1.isCmd("<<")) {
        shift();
        obj->initDict(xref);
        try {
            while (!buf1.isCmd(">>") && !buf1.isEOF()) {
                if (!buf1.isName()) {
                    error(errSyntaxError, lexer->getPos(), "Dictionary key must be a name object");
                    shift();
                    continue;
                }
                char* key = copyString(buf1.getName());
                try {
                    shift();
                } catch (...) {
                    gfree(key);
                    throw;
                }
                if (buf1.isEOF() || buf1.isError()) {
                    gfree(key);
                    break;
                }
                Object val;
                try {
                    getObj(&val, 0, fileKey, encAlgorithm, keyLength, objNum, objGen,
                           recursion + 1);
                } catch (...) {
                    gfree(key);
                    throw;
                }
                obj->dictAdd(key, &val);
            }
        } catch (...) {
            obj->free();
            throw;
        }
        if (buf1.isEOF()) {
            error(errSyntaxError, lexer->getPos(), "End of file inside dictionary");
        }
        if (allowStreams && buf2.isCmd("stream")) {
            Stream* str;
            try {
                str = makeStream(obj, fileKey, encAlgorithm, keyLength, objNum, objGen,
                                 recursion + 1);
            } catch (...) {
                obj->free();
                throw;
            }
            if (str) {
                // The stream took the dictionary over; obj now holds the stream instead.
                obj->initStream(str);
            } else {
                obj->free();
                obj->initError();
            }
        } else {
            shift();
        }
        return obj;
    }

    if (buf1.isInt()) {
        int num = buf1.getInt();
        shift();
        if (buf1.isInt() && buf2.isCmd("R")) {
            obj->initRef(num, buf1.getInt());
            shift();
            shift();
        } else {
            obj->initInt(num);
        }
        return obj;
    }

    if (buf1.isString() && fileKey) {
        obj->initString(
            decryptString(buf1.getString(), fileKey, encAlgorithm, keyLength, objNum, objGen));
        shift();
        return obj;
    }

    buf1.copy(obj);
    shift();
    return obj;
}

Stream* Parser::makeStream(Object* dict, unsigned char* fileKey, CryptAlgorithm encAlgorithm,
                           int keyLength, int objNum, int objGen, int recursion)
{
    // The data start right after the end of the line holding "stream".
    lexer->skipToNextLine();
    Stream* curStr = lexer->getStream();
    if (!curStr) {
        return nullptr;
    }
    unsigned int pos = curStr->getPos();

    PendingStreamScope pending(xref, objNum, objGen);
    Object obj;
    if (pending.ok()) {
        dict->dictLookup("Length", &obj, recursion);
    } else {
        obj.initNull();
    }
    if (!obj.isInt()) {
        error(errSyntaxError, lexer->getPos(), "Bad 'Length' attribute in stream");
        obj.free();
        return nullptr;
    }
    unsigned int length = static_cast<unsigned int>(obj.getInt());
    obj.free();

    // After a reconstruction the recorded "endstream" positions are more reliable than Length.
    unsigned int endPos;
    if (xref && xref->getStreamEnd(pos, &endPos)) {
        length = endPos - pos;
    }

    BaseStream* baseStr = curStr->getBaseStream();
    lexer->setPos(pos + length);

    // Bring the token after the data into buf1.
    shift();
    shift();
    if (buf1.isCmd("endstream")) {
        shift();
    } else {
        error(errSyntaxError, lexer->getPos(), "Missing 'endstream'");
        // A Length a little short of the real data is common; take in some more.
        length += 5000;
    }

    // The base stream takes the dictionary over (dict's bits stay valid for addFilters).
    Stream* str = baseStr->makeSubStream(pos, true, length, dict);
    if (!str) {
        return nullptr;
    }
    try {
        if (fileKey) {
            str = wrapDecryption(str, fileKey, encAlgorithm, keyLength, objNum, objGen);
        }
        return str->addFilters(dict);
    } catch (...) {
        // The dictionary belongs to the stream now; hand back a fresh reference so that the
        // caller's free() balances the delete below.
        dict->getDict()->incRef();
        delete str;
        throw;
    }
}

void Parser::shift()
{
    if (inlineImg > 0) {
        if (inlineImg < 2) {
            ++inlineImg;
        } else {
            inlineImg = 0;
        }
    } else if (buf2.isCmd("ID")) {
        // The white-space byte after "ID"; the image data follow it.
        lexer->getChar();
        inlineImg = 1;
    }
    buf1.free();
    buf1 = buf2;
    if (inlineImg > 0) {
        buf2.initNull();
    } else {
        buf2 = Object(); // buf1 owns the value now; buf2 must not free it if the read throws
        lexer->getObj(&buf2);
    }
}
