#include "pdf/document/objects/XRef.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/RecentlyUsedList.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/ObjectStream.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/fonts/objects/GfxFontCache.h"
#include "pdf/streams/BaseStream.h"

namespace {

// How far from the end of the file "startxref" is looked for.
const int kStartXrefSearchLen = 1024;

const unsigned int kDefaultPermFlags = 0xfffc;

// Widths of a cross-reference stream's fields above this cannot hold a 64-bit value.
const unsigned int kMaxFieldWidth = 8;

} // namespace

XRef::XRef()
{
    initFields();
}

namespace {

// Trailer dictionaries are a level or two deep; anything deeper is not worth copying.
constexpr int kMaxDetachedCopyDepth = 16;

// A copy of src bound to xref that shares nothing with it; src is only read. Streams (which a
// trailer never holds) and what lies deeper than the bound become null.
void copyDetached(Object* src, Object* dst, XRef* xref, int depth)
{
    switch (src->getType()) {
    case objBool:
        dst->initBool(src->getBool());
        break;
    case objInt:
        dst->initInt(src->getInt());
        break;
    case objReal:
        dst->initReal(src->getReal());
        break;
    case objString:
        dst->initString(src->getString()->copy());
        break;
    case objName:
        dst->initName(src->getName());
        break;
    case objRef:
        dst->initRef(src->getRef().num, src->getRef().gen);
        break;
    case objArray:
        if (depth >= kMaxDetachedCopyDepth) {
            dst->initNull();
            break;
        }
        dst->initArray(xref);
        for (int i = 0; i < src->getArray()->getLength(); ++i) {
            Object elem;
            copyDetached(src->getArray()->peekNF(i), &elem, xref, depth + 1);
            dst->arrayAdd(&elem);
        }
        break;
    case objDict:
        if (depth >= kMaxDetachedCopyDepth) {
            dst->initNull();
            break;
        }
        dst->initDict(xref);
        for (int i = 0; i < src->getDict()->getLength(); ++i) {
            Object val;
            copyDetached(src->getDict()->peekValNF(i), &val, xref, depth + 1);
            dst->dictAdd(copyString(src->getDict()->getKey(i)), &val);
        }
        break;
    default:
        dst->initNull();
        break;
    }
}

} // namespace

XRef::XRef(BaseStream* strA, XRef* parsed)
{
    initFields();
    str = strA;
    start = parsed->start;
    size = parsed->size;
    if (size > 0) {
        entries = static_cast<XRefEntry*>(gmallocn(size, sizeof(XRefEntry)));
        std::memcpy(entries, parsed->entries, static_cast<size_t>(size) * sizeof(XRefEntry));
    }
    last = parsed->last;
    rootNum = parsed->rootNum;
    rootGen = parsed->rootGen;
    ok = parsed->ok;
    errCode = parsed->errCode;
    lastXRefPos = parsed->lastXRefPos;
    if (parsed->streamEndsLen > 0) {
        streamEnds =
            static_cast<unsigned int*>(gmallocn(parsed->streamEndsLen, sizeof(unsigned int)));
        std::memcpy(streamEnds, parsed->streamEnds,
                    static_cast<size_t>(parsed->streamEndsLen) * sizeof(unsigned int));
        streamEndsLen = streamEndsSize = parsed->streamEndsLen;
    }
    reconstructed = parsed->reconstructed;
    foundObjStrs = parsed->foundObjStrs;
    maxObjects = parsed->maxObjects;
    fileEnd = parsed->fileEnd;
    copyDetached(&parsed->trailerDict, &trailerDict, this, 0);
    encrypted = parsed->encrypted;
    permFlags = parsed->permFlags;
    ownerPasswordOk = parsed->ownerPasswordOk;
    std::memcpy(fileKey, parsed->fileKey, sizeof fileKey);
    keyLength = parsed->keyLength;
    encVersion = parsed->encVersion;
    encAlgorithm = parsed->encAlgorithm;
}

XRef::XRef(BaseStream* strA, int repair)
{
    initFields();
    str = strA;
    start = str->getStart();

    // The file's end bounds every table read from it.
    str->setPos(0, -1);
    fileEnd = str->getPos();
    maxObjects = fileEnd > static_cast<unsigned int>(kMinObjectsBound)
                     ? static_cast<int>(std::min<unsigned int>(fileEnd, kMaxObjects))
                     : kMinObjectsBound;

    if (repair) {
        if (!constructXRef()) {
            ok = false;
            errCode = PDFDoc::kErrDamaged;
            return;
        }
    } else {
        unsigned int pos = getStartXref();
        if (pos == 0) {
            ok = false;
            errCode = PDFDoc::kErrDamaged;
            return;
        }
        while (readXRef(&pos)) {
        }
        if (!ok) {
            errCode = PDFDoc::kErrDamaged;
            return;
        }
        Object obj;
        if (trailerDict.isDict() && trailerDict.dictLookupNF("Root", &obj)->isRef()) {
            rootNum = obj.getRefNum();
            rootGen = obj.getRefGen();
            obj.free();
        } else {
            obj.free();
            if (!constructXRef()) {
                errCode = PDFDoc::kErrDamaged;
                return;
            }
        }
    }
    // The trailer was parsed by parsers bound to this table, so references inside it resolve.
}

void XRef::initFields()
{
    str = nullptr;
    start = 0;
    entries = nullptr;
    size = 0;
    last = -1;
    rootNum = -1;
    rootGen = -1;
    ok = true;
    errCode = 0;
    trailerDict = Object();
    lastXRefPos = 0;
    streamEnds = nullptr;
    streamEndsLen = 0;
    streamEndsSize = 0;
    for (ObjectStream*& cached : objStrs) {
        cached = nullptr;
    }
    reconstructed = false;
    maxObjects = kMinObjectsBound;
    fileEnd = 0;
    encrypted = false;
    permFlags = static_cast<int>(kDefaultPermFlags);
    ownerPasswordOk = false;
    std::memset(fileKey, 0, sizeof(fileKey));
    keyLength = 0;
    encVersion = 0;
    encAlgorithm = cryptRC4;
}

XRef::~XRef()
{
    // The renderer's keep goes first: its faces may hold font programs read through the table.
    delete rendererKeep;
    delete fontCache;
    gfree(entries);
    trailerDict.free();
    gfree(streamEnds);
    releaseObjStrCache();
}

//------------------------------------------------------------------------
// Locating and reading the tables
//------------------------------------------------------------------------

void XRef::setRendererKeep(XRefKeep* keep)
{
    if (keep != rendererKeep) {
        delete rendererKeep;
        rendererKeep = keep;
    }
}

GfxFontCache* XRef::getFontCache()
{
    if (!fontCache) {
        fontCache = new GfxFontCache();
    }
    return fontCache;
}

unsigned int XRef::strToUnsigned(const char* s)
{
    unsigned int x = 0;
    for (const char* p = s; *p >= '0' && *p <= '9'; ++p) {
        unsigned int d = static_cast<unsigned int>(*p - '0');
        if (x > (UINT_MAX - d) / 10) {
            break;
        }
        x = x * 10 + d;
    }
    return x;
}

unsigned int XRef::getStartXref()
{
    char buf[kStartXrefSearchLen + 1];
    str->setPos(kStartXrefSearchLen, -1);
    int n = 0;
    while (n < kStartXrefSearchLen) {
        int c = str->getChar();
        if (c == EOF) {
            break;
        }
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    if (n < 9) {
        return 0;
    }
    int i;
    for (i = n - 9; i >= 0; --i) {
        if (!std::memcmp(&buf[i], "startxref", 9)) {
            break;
        }
    }
    if (i < 0) {
        return 0;
    }
    const char* p = &buf[i + 9];
    while (Lexer::isSpace(static_cast<unsigned char>(*p)) && *p) {
        ++p;
    }
    lastXRefPos = strToUnsigned(p);
    return lastXRefPos;
}

bool XRef::markVisited(unsigned int pos)
{
    return visitedXRefPos.insert(pos).second;
}

Stream* XRef::makeStreamAt(unsigned int offset, bool limited, unsigned int length)
{
    unsigned long long abs = static_cast<unsigned long long>(start) + offset;
    if (abs > UINT_MAX) {
        return nullptr;
    }
    return str->makeSubStream(static_cast<unsigned int>(abs), limited, length, nullptr);
}

bool XRef::readXRef(unsigned int* pos)
{
    markVisited(*pos);
    Stream* sub = makeStreamAt(*pos, false, 0);
    if (!sub) {
        ok = false;
        return false;
    }
    // Bound to this table so that the trailer's references resolve once the table stands.
    Parser parser(this, new Lexer(this, sub), true);
    Object obj;
    bool more = false;
    parser.getObj(&obj, 1);
    if (obj.isInt()) {
        obj.free();
        parser.getObj(&obj, 1);
        if (!obj.isInt()) {
            obj.free();
            ok = false;
            return false;
        }
        obj.free();
        parser.getObj(&obj, 1);
        if (!obj.isCmd("obj")) {
            obj.free();
            ok = false;
            return false;
        }
        obj.free();
        parser.getObj(&obj);
        if (!obj.isStream()) {
            obj.free();
            ok = false;
            return false;
        }
        more = readXRefStream(obj.getStream(), pos);
        obj.free();
    } else if (obj.isCmd("xref")) {
        obj.free();
        more = readXRefTable(&parser, pos);
    } else {
        obj.free();
        ok = false;
        return false;
    }
    return more;
}

bool XRef::growTo(long long needed)
{
    if (needed <= size) {
        return true;
    }
    if (needed > maxObjects) {
        return false;
    }
    long long newSize = size > 0 ? 2LL * size : 1024;
    while (newSize < needed) {
        newSize *= 2;
    }
    if (newSize > maxObjects) {
        newSize = maxObjects;
    }
    entries = static_cast<XRefEntry*>(
        greallocn(entries, static_cast<int>(newSize), static_cast<int>(sizeof(XRefEntry))));
    for (int i = size; i < newSize; ++i) {
        entries[i].offset = kUnsetOffset;
        entries[i].gen = 0;
        entries[i].type = xrefEntryFree;
    }
    size = static_cast<int>(newSize);
    return true;
}

bool XRef::readXRefTable(Parser* parser, unsigned int* pos)
{
    Object obj, obj2;
    bool more = false;

    while (true) {
        parser->getObj(&obj, 1);
        if (obj.isCmd("trailer")) {
            obj.free();
            break;
        }
        if (!obj.isInt()) {
            goto err;
        }
        {
            int first = obj.getInt();
            obj.free();
            if (!parser->getObj(&obj, 1)->isInt()) {
                goto err;
            }
            int n = obj.getInt();
            obj.free();
            if (first < 0 || n < 0 || first > INT_MAX - n) {
                goto err;
            }
            // Slots grow as entries are actually read, so a count larger than the data costs
            // nothing; the table's bound still refuses object numbers no file of this size holds.
            for (int k = 0; k < n; ++k) {
                int i = first + k;
                if (!growTo(static_cast<long long>(i) + 1)) {
                    goto err;
                }
                XRefEntry entry;
                if (!parser->getObj(&obj, 1)->isInt()) {
                    goto err;
                }
                entry.offset = static_cast<unsigned int>(obj.getInt());
                obj.free();
                if (!parser->getObj(&obj, 1)->isInt()) {
                    goto err;
                }
                entry.gen = obj.getInt();
                obj.free();
                parser->getObj(&obj, 1);
                if (obj.isCmd("n")) {
                    entry.type = xrefEntryUncompressed;
                } else if (obj.isCmd("f")) {
                    entry.type = xrefEntryFree;
                } else {
                    goto err;
                }
                obj.free();
                if (entries[i].offset == kUnsetOffset) {
                    entries[i] = entry;
                    if (i > last) {
                        last = i;
                    }
                    // Some writers number the first subsection from 1 although its first entry is
                    // the head of the free list, object 0.
                    if (i == 1 && first == 1 && entry.offset == 0 && entry.gen == 65535 &&
                        entry.type == xrefEntryFree) {
                        if (entries[0].offset == kUnsetOffset) {
                            entries[0] = entry;
                        }
                        entries[1].offset = kUnsetOffset;
                        entries[1].gen = 0;
                        entries[1].type = xrefEntryFree;
                        first = 0;
                    }
                }
            }
        }
    }

    if (!parser->getObj(&obj)->isDict()) {
        goto err;
    }

    obj.dictLookupNF("Prev", &obj2);
    if (obj2.isInt() || obj2.isRef()) {
        unsigned int prev =
            static_cast<unsigned int>(obj2.isInt() ? obj2.getInt() : obj2.getRefNum());
        if (visitedXRefPos.count(prev)) {
            error(errSyntaxWarning, -1, "Infinite loop in xref table");
            more = false;
        } else {
            *pos = prev;
            more = true;
        }
    }
    obj2.free();

    if (trailerDict.isNone()) {
        obj.copy(&trailerDict);
    }

    if (obj.dictLookup("XRefStm", &obj2)->isInt()) {
        unsigned int stmPos = static_cast<unsigned int>(obj2.getInt());
        // A stream position already read (the table itself, or a loop) adds nothing.
        if (!visitedXRefPos.count(stmPos)) {
            readXRef(&stmPos);
            if (!ok) {
                obj2.free();
                goto err;
            }
        }
    }
    obj2.free();
    obj.free();
    return more;

err:
    obj.free();
    ok = false;
    return false;
}

bool XRef::readXRefStream(Stream* xrefStr, unsigned int* pos)
{
    Dict* dict = xrefStr->getDict();
    Object obj, obj2;
    int w[3];
    bool more = false;

    if (!dict) {
        ok = false;
        return false;
    }
    if (!dict->lookupNF("Size", &obj)->isInt() || obj.getInt() < 0) {
        goto err;
    }
    {
        int newSize = obj.getInt();
        obj.free();
        if (newSize > size) {
            // Refused rather than allocated: no file of this size holds that many objects.
            if (newSize > maxObjects) {
                goto err;
            }
            int oldSize = size;
            entries = static_cast<XRefEntry*>(
                greallocn(entries, newSize, static_cast<int>(sizeof(XRefEntry))));
            for (int i = oldSize; i < newSize; ++i) {
                entries[i].offset = kUnsetOffset;
                entries[i].gen = 0;
                entries[i].type = xrefEntryFree;
            }
            size = newSize;
        }

        if (!dict->lookupNF("W", &obj)->isArray() || obj.arrayGetLength() < 3) {
            goto err;
        }
        for (int i = 0; i < 3; ++i) {
            if (!obj.arrayGet(i, &obj2)->isInt()) {
                obj2.free();
                goto err;
            }
            w[i] = obj2.getInt();
            obj2.free();
            if (static_cast<unsigned int>(w[i]) > kMaxFieldWidth) {
                goto err;
            }
        }
        obj.free();

        xrefStr->reset();
        dict->lookupNF("Index", &obj);
        if (obj.isArray()) {
            for (int i = 0; i + 1 < obj.arrayGetLength(); i += 2) {
                if (!obj.arrayGet(i, &obj2)->isInt()) {
                    obj2.free();
                    goto err;
                }
                int first = obj2.getInt();
                obj2.free();
                if (!obj.arrayGet(i + 1, &obj2)->isInt()) {
                    obj2.free();
                    goto err;
                }
                int n = obj2.getInt();
                obj2.free();
                if (first < 0 || n < 0 || !readXRefStreamSection(xrefStr, w, first, n)) {
                    goto err;
                }
            }
        } else {
            if (!readXRefStreamSection(xrefStr, w, 0, newSize)) {
                goto err;
            }
        }
        obj.free();
        xrefStr->close();
    }

    dict->lookupNF("Prev", &obj);
    if (obj.isInt()) {
        unsigned int prev = static_cast<unsigned int>(obj.getInt());
        if (visitedXRefPos.count(prev)) {
            error(errSyntaxWarning, -1, "Infinite loop in xref table");
        } else {
            *pos = prev;
            more = true;
        }
    }
    obj.free();

    if (trailerDict.isNone()) {
        trailerDict.initDict(dict);
    }
    return more;

err:
    obj.free();
    ok = false;
    return false;
}

bool XRef::readXRefStreamSection(Stream* xrefStr, const int* w, int first, int n)
{
    if (first > INT_MAX - n) {
        return false;
    }
    for (int k = 0; k < n; ++k) {
        int i = first + k;
        unsigned int field[3];
        for (int f = 0; f < 3; ++f) {
            if (w[f] == 0) {
                field[f] = f == 0 ? 1 : 0;
                continue;
            }
            unsigned int v = 0;
            for (int j = 0; j < w[f]; ++j) {
                int c = xrefStr->getChar();
                if (c == EOF) {
                    return false;
                }
                // Wider fields keep their low 32 bits.
                v = (v << 8) | static_cast<unsigned int>(c);
            }
            field[f] = v;
        }
        // Slots grow only for entries that are present, so a count beyond the data costs nothing.
        if (!growTo(static_cast<long long>(i) + 1)) {
            return false;
        }
        if (entries[i].offset == kUnsetOffset) {
            if (field[0] > 2) {
                return false;
            }
            entries[i].offset = field[1];
            entries[i].gen = static_cast<int>(field[2]);
            entries[i].type = static_cast<XRefEntryType>(field[0]);
            if (i > last) {
                last = i;
            }
        }
    }
    return true;
}

//------------------------------------------------------------------------
// Fetching objects
//------------------------------------------------------------------------

Object* XRef::fetch(int num, int gen, Object* obj, int recursion)
{
    if (num < 0 || num >= size) {
        return obj->initNull();
    }
    XRefEntry* e = &entries[num];
    switch (e->type) {
    case xrefEntryUncompressed: {
        if (e->gen != gen) {
            return obj->initNull();
        }
        Stream* sub = makeStreamAt(e->offset, false, 0);
        if (!sub) {
            return obj->initNull();
        }
        Parser parser(this, new Lexer(this, sub), true);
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
            return obj->initNull();
        }
        return parser.getObj(obj, 0, encrypted ? fileKey : nullptr, encAlgorithm, keyLength, num,
                             gen, recursion);
    }
    case xrefEntryCompressed: {
        unsigned int strNum = e->offset;
        int index = e->gen;
        if (strNum >= static_cast<unsigned int>(size) ||
            entries[strNum].type != xrefEntryUncompressed) {
            error(errSyntaxError, -1, "Invalid object stream");
            return obj->initNull();
        }
        ObjectStream* objStr = getObjectStream(static_cast<int>(strNum), recursion);
        if (!objStr) {
            return obj->initNull();
        }
        objStr->getObject(index, num, obj);
        objStr->decRefCnt();
        return obj;
    }
    default:
        return obj->initNull();
    }
}

ObjectStream* XRef::getObjectStream(int objStrNum, int recursion)
{
    ObjectStream* objStr =
        recentlyUsedFind(objStrs, kObjStrCacheSize,
                         [objStrNum](ObjectStream* s) { return s->getObjStrNum() == objStrNum; });
    if (objStr) {
        return objStr;
    }
    // An object stream whose construction needs one of its own objects (its Length, say)
    // cannot supply it.
    if (std::find(objStrsInProgress.begin(), objStrsInProgress.end(), objStrNum) !=
        objStrsInProgress.end()) {
        return nullptr;
    }
    objStrsInProgress.push_back(objStrNum);
    try {
        objStr = new ObjectStream(this, objStrNum, recursion);
    } catch (...) {
        objStrsInProgress.pop_back();
        throw;
    }
    objStrsInProgress.pop_back();
    if (!objStr->isOk()) {
        objStr->decRefCnt();
        return nullptr;
    }
    recentlyUsedAdd(objStrs, kObjStrCacheSize, objStr);
    // Older streams go while the list holds more than its memory bound; the newest stays.
    size_t total = 0;
    for (int i = 0; i < kObjStrCacheSize && objStrs[i]; ++i) {
        total += objStrs[i]->getMemSize();
        if (i > 0 && total > kObjStrCacheMaxBytes) {
            for (int j = i; j < kObjStrCacheSize && objStrs[j]; ++j) {
                objStrs[j]->decRefCnt();
                objStrs[j] = nullptr;
            }
            break;
        }
    }
    return objStr;
}

void XRef::releaseObjStrCache()
{
    recentlyUsedRelease(objStrs, kObjStrCacheSize);
    for (ObjectStream*& cached : objStrs) {
        cached = nullptr;
    }
}

int XRef::getCachedObjStrCount()
{
    int n = 0;
    for (ObjectStream* cached : objStrs) {
        n += cached ? 1 : 0;
    }
    return n;
}

Object* XRef::getDocInfo(Object* obj)
{
    return trailerDict.isDict() ? trailerDict.dictLookup("Info", obj, 0) : obj->initNull();
}

Object* XRef::getDocInfoNF(Object* obj)
{
    return trailerDict.isDict() ? trailerDict.dictLookupNF("Info", obj) : obj->initNull();
}

//------------------------------------------------------------------------
// Decryption settings
//------------------------------------------------------------------------

void XRef::setEncryption(int permFlagsA, bool ownerPasswordOkA, unsigned char* fileKeyA,
                         int keyLengthA, int encVersionA, CryptAlgorithm encAlgorithmA)
{
    encrypted = true;
    permFlags = permFlagsA;
    ownerPasswordOk = ownerPasswordOkA;
    keyLength = std::clamp(keyLengthA, 0, 32);
    if (keyLength > 0) {
        std::memcpy(fileKey, fileKeyA, static_cast<size_t>(keyLength));
    }
    encVersion = encVersionA;
    encAlgorithm = encAlgorithmA;
    // Streams decoded so far were read without the key.
    releaseObjStrCache();
    if (reconstructed) {
        std::vector<Ref> catalogs;
        for (int objStrNum : foundObjStrs) {
            indexObjectStream(objStrNum, &catalogs);
        }
    }
}

bool XRef::okToPrint(int ignoreOwnerPW)
{
    return (!ignoreOwnerPW && ownerPasswordOk) || (permFlags & 0x4);
}

bool XRef::okToChange(int ignoreOwnerPW)
{
    return (!ignoreOwnerPW && ownerPasswordOk) || (permFlags & 0x8);
}

bool XRef::okToCopy(int ignoreOwnerPW)
{
    return (!ignoreOwnerPW && ownerPasswordOk) || (permFlags & 0x10);
}

bool XRef::okToAddNotes(int ignoreOwnerPW)
{
    return (!ignoreOwnerPW && ownerPasswordOk) || (permFlags & 0x20);
}
