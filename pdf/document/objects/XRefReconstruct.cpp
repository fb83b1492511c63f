// Rebuilding the cross-reference table of a damaged file by scanning it line by line, and the
// "endstream" positions that the scan records for the parser.
//
// Files whose cross-reference data is a stream have no "trailer" keyword and keep most objects
// inside object streams, so after the line scan every object found is read once, in file order:
// the last cross-reference stream's dictionary serves as trailer, the objects of every object
// stream are indexed (an object outside a stream wins over a compressed copy of the same
// number), and when no trailer names a Root the last catalog found stands in for it.
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Dict.h"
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

bool XRef::growForScan(long long num)
{
    if (num < size) {
        return true;
    }
    long long newSize = (num + 256) & ~255LL;
    // Object numbers beyond what a file of this size can hold are not believed.
    if (newSize > maxObjects) {
        return false;
    }
    int oldSize = size;
    entries = static_cast<XRefEntry*>(
        greallocn(entries, static_cast<int>(newSize), static_cast<int>(sizeof(XRefEntry))));
    for (int i = oldSize; i < newSize; ++i) {
        entries[i].offset = kUnsetOffset;
        entries[i].gen = 0;
        entries[i].type = xrefEntryFree;
    }
    size = static_cast<int>(newSize);
    return true;
}

bool XRef::constructXRef()
{
    gfree(entries);
    entries = nullptr;
    size = 0;
    last = -1;
    streamEndsLen = 0;
    releaseObjStrCache();
    foundObjStrs.clear();
    reconstructed = true;
    str->reset();

    bool gotRoot = false;
    bool gotLine = false;
    // Where the trailer with a Root was found, and the last trailer without one (kept for its
    // other entries when a catalog has to stand in for the Root).
    unsigned int trailerPos = 0;
    Object rootlessTrailer;
    unsigned int rootlessTrailerPos = 0;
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
                    trailerPos = pos;
                    gotRoot = true;
                } else {
                    rootlessTrailer.free();
                    obj.copy(&rootlessTrailer);
                    rootlessTrailerPos = pos;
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
            if (!growForScan(num)) {
                continue;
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
        rootlessTrailer.free();
        ok = false;
        return false;
    }

    Object xrefStmDict, rootlessStm;
    unsigned int xrefStmPos = 0;
    unsigned int rootlessStmPos = 0;
    std::vector<Ref> catalogs;
    scanFoundObjects(&xrefStmDict, &xrefStmPos, &rootlessStm, &rootlessStmPos, &catalogs);
    if (rootlessStm.isDict() &&
        (!rootlessTrailer.isDict() ||
         static_cast<unsigned long long>(start) + rootlessStmPos > rootlessTrailerPos)) {
        rootlessTrailer.free();
        rootlessStm.copy(&rootlessTrailer);
    }
    rootlessStm.free();

    // The later of the last "trailer" and the last cross-reference stream that name a Root.
    if (xrefStmDict.isDict()) {
        if (!gotRoot || static_cast<unsigned long long>(start) + xrefStmPos > trailerPos) {
            Object root;
            xrefStmDict.dictLookupNF("Root", &root);
            rootNum = root.getRefNum();
            rootGen = root.getRefGen();
            root.free();
            trailerDict.free();
            xrefStmDict.copy(&trailerDict);
            gotRoot = true;
        }
    }
    xrefStmDict.free();

    if (!gotRoot) {
        // No trailer names a Root: the last object that reads as a catalog stands in for it.
        for (auto it = catalogs.rbegin(); it != catalogs.rend() && !gotRoot; ++it) {
            Object cat;
            if (fetch(it->num, it->gen, &cat)->isDict("Catalog")) {
                rootNum = it->num;
                rootGen = it->gen;
                gotRoot = true;
            }
            cat.free();
        }
        if (gotRoot) {
            // A trailer of the last rootless one's entries (its Info, its ID) and that Root.
            trailerDict.free();
            trailerDict.initDict(this);
            if (rootlessTrailer.isDict()) {
                Dict* d = rootlessTrailer.getDict();
                for (int i = 0; i < d->getLength(); ++i) {
                    if (std::strcmp(d->getKey(i), "Root")) {
                        Object val;
                        trailerDict.dictAdd(copyString(d->getKey(i)), d->getValNF(i, &val));
                    }
                }
            }
            Object root;
            root.initRef(rootNum, rootGen);
            trailerDict.dictAdd(copyString("Root"), &root);
        }
    }
    rootlessTrailer.free();

    if (gotRoot) {
        ok = true;
        return true;
    }
    error(errSyntaxError, -1, "Couldn't find trailer dictionary");
    ok = false;
    return false;
}

void XRef::scanFoundObjects(Object* xrefStmDict, unsigned int* xrefStmPos, Object* rootless,
                            unsigned int* rootlessPos, std::vector<Ref>* catalogs)
{
    // The objects outside streams, in file order.
    std::vector<std::pair<unsigned int, int>> found;
    for (int i = 0; i < size; ++i) {
        if (entries[i].type == xrefEntryUncompressed) {
            found.emplace_back(entries[i].offset, i);
        }
    }
    std::sort(found.begin(), found.end());

    for (const auto& f : found) {
        int num = f.second;
        int gen = entries[num].gen;
        Stream* sub = makeStreamAt(f.first, false, 0);
        if (!sub) {
            continue;
        }
        // Only the dictionary matters here: without streams the parser neither resolves a
        // Length (which may live in an object stream not indexed yet) nor sets up filters.
        Parser parser(this, new Lexer(this, sub), false);
        Object obj1, obj2, obj3;
        parser.getObj(&obj1, 1);
        parser.getObj(&obj2, 1);
        parser.getObj(&obj3, 1);
        bool headerOk = obj1.isInt() && obj1.getInt() == num && obj2.isInt() &&
                        obj2.getInt() == gen && obj3.isCmd("obj");
        obj1.free();
        obj2.free();
        obj3.free();
        if (!headerOk) {
            continue;
        }
        Object obj, type, root;
        parser.getObj(&obj);
        if (obj.isDict()) {
            obj.dictLookupNF("Type", &type);
            if (type.isName("Catalog")) {
                catalogs->push_back({num, gen});
            } else if (type.isName("XRef")) {
                if (obj.dictLookupNF("Root", &root)->isRef()) {
                    xrefStmDict->free();
                    obj.copy(xrefStmDict);
                    *xrefStmPos = f.first;
                } else {
                    rootless->free();
                    obj.copy(rootless);
                    *rootlessPos = f.first;
                }
            } else if (type.isName("ObjStm") && gen == 0) {
                foundObjStrs.push_back(num);
                indexObjectStream(num, catalogs);
            }
        }
        root.free();
        type.free();
        obj.free();
    }
}

void XRef::indexObjectStream(int objStrNum, std::vector<Ref>* catalogs)
{
    ObjectStream* objStr = getObjectStream(objStrNum, 0);
    if (!objStr) {
        return;
    }
    for (int i = 0; i < objStr->getNumObjects(); ++i) {
        int num = objStr->getObjNum(i);
        if (num < 1 || !growForScan(num)) {
            continue;
        }
        XRefEntry* e = &entries[num];
        // An object outside a stream wins; of two streams, the later in the file.
        if (e->type == xrefEntryUncompressed) {
            continue;
        }
        e->offset = static_cast<unsigned int>(objStrNum);
        e->gen = i;
        e->type = xrefEntryCompressed;
        if (num > last) {
            last = num;
        }
        Object obj;
        if (objStr->getObject(i, num, &obj)->isDict("Catalog")) {
            catalogs->push_back({num, 0});
        }
        obj.free();
    }
    objStr->decRefCnt();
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
