#include "pdf/fonts/fofi/FoFiTrueType.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/GHash.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiTrueTypeTables.h"
#include "pdf/fonts/fofi/FoFiType1C.h"
#include "pdf/fonts/fofi/UTF16.h"

FoFiTrueType* FoFiTrueType::make(const char* fileA, int lenA)
{
    return parsedOrNull(new FoFiTrueType(fileA, lenA, false));
}

FoFiTrueType* FoFiTrueType::load(const char* fileName)
{
    int lenA = 0;
    char* fileA = readFile(fileName, &lenA);
    if (!fileA) {
        return nullptr;
    }
    return parsedOrNull(new FoFiTrueType(fileA, lenA, true));
}

FoFiTrueType* FoFiTrueType::parsedOrNull(FoFiTrueType* ff)
{
    // An allocation failure passes on to the caller, without the half-built parser.
    try {
        ff->parse();
    } catch (...) {
        delete ff;
        throw;
    }
    if (!ff->parsedOk) {
        delete ff;
        return nullptr;
    }
    return ff;
}

FoFiTrueType::FoFiTrueType(const char* fileA, int lenA, bool freeFileDataA)
    : FoFiBase(fileA, lenA, freeFileDataA), tables(nullptr), nTables(0), cmaps(nullptr), nCmaps(0),
      nGlyphs(0), locaFmt(0), bbox{0, 0, 0, 0}, nameToGID(nullptr), openTypeCFF(false),
      parsedOk(false), name(nullptr), fontStart(0)
{ }

FoFiTrueType::~FoFiTrueType()
{
    delete name;
    gfree(tables);
    gfree(cmaps);
    delete nameToGID;
}

const char* FoFiTrueType::getName()
{
    return name ? name->getCString() : nullptr;
}

int FoFiTrueType::seekTable(const char* tag) const
{
    unsigned int t = trueTypeTag(tag);
    for (int i = 0; i < nTables; ++i) {
        if (tables[i].tag == t) {
            return i;
        }
    }
    return -1;
}

void FoFiTrueType::parse()
{
    parsedOk = true;
    unsigned int magic = getU32BE(0, &parsedOk);
    if (!parsedOk) {
        return;
    }
    if (magic == trueTypeTag("ttcf")) {
        unsigned int first = getU32BE(12, &parsedOk);
        if (!parsedOk || first > static_cast<unsigned int>(INT_MAX)) {
            parsedOk = false;
            return;
        }
        fontStart = static_cast<int>(first);
    }
    unsigned int version = getU32BE(fontStart, &parsedOk);
    openTypeCFF = parsedOk && version == trueTypeTag("OTTO");

    // Table directory: entries that do not lie inside the data are dropped.
    int count = getU16BE(fontStart + 4, &parsedOk);
    if (!parsedOk) {
        return;
    }
    tables = static_cast<TrueTypeTable*>(gmallocn(std::max(count, 1), sizeof(TrueTypeTable)));
    for (int i = 0; i < count; ++i) {
        int pos = fontStart + 12 + 16 * i;
        TrueTypeTable t;
        t.tag = getU32BE(pos, &parsedOk);
        t.checksum = getU32BE(pos + 4, &parsedOk);
        unsigned int off = getU32BE(pos + 8, &parsedOk);
        unsigned int len = getU32BE(pos + 12, &parsedOk);
        if (!parsedOk) {
            return;
        }
        if (static_cast<unsigned long long>(off) + len > static_cast<unsigned long long>(length)) {
            continue;
        }
        t.offset = t.sourceOffset = static_cast<int>(off);
        t.len = static_cast<int>(len);
        tables[nTables++] = t;
    }

    if (seekTable("head") < 0 || seekTable("hhea") < 0 || seekTable("maxp") < 0 ||
        seekTable("hmtx") < 0 ||
        (openTypeCFF ? seekTable("CFF ") < 0 : (seekTable("loca") < 0 || seekTable("glyf") < 0))) {
        parsedOk = false;
        return;
    }

    int cmapIdx = seekTable("cmap");
    if (cmapIdx >= 0) {
        int pos = tables[cmapIdx].offset;
        int n = getU16BE(pos + 2, &parsedOk);
        if (!parsedOk) {
            return;
        }
        cmaps = static_cast<TrueTypeCmapInfo*>(gmallocn(std::max(n, 1), sizeof(TrueTypeCmapInfo)));
        for (int i = 0; i < n; ++i) {
            int rec = pos + 4 + 8 * i;
            TrueTypeCmapInfo c;
            c.platform = getU16BE(rec, &parsedOk);
            c.encoding = getU16BE(rec + 2, &parsedOk);
            unsigned int sub = getU32BE(rec + 4, &parsedOk);
            if (!parsedOk) {
                return;
            }
            long long at = static_cast<long long>(pos) + sub;
            if (at > INT_MAX - 4) {
                parsedOk = false;
                return;
            }
            c.offset = static_cast<int>(at);
            c.fmt = getU16BE(c.offset, &parsedOk);
            c.len = getU16BE(c.offset + 2, &parsedOk);
            if (!parsedOk) {
                return;
            }
            cmaps[nCmaps++] = c;
        }
    }

    nGlyphs = getU16BE(tables[seekTable("maxp")].offset + 4, &parsedOk);
    int head = tables[seekTable("head")].offset;
    bbox[0] = getS16BE(head + 36, &parsedOk);
    bbox[1] = getS16BE(head + 38, &parsedOk);
    bbox[2] = getS16BE(head + 40, &parsedOk);
    bbox[3] = getS16BE(head + 42, &parsedOk);
    locaFmt = getS16BE(head + 50, &parsedOk);
    if (!parsedOk) {
        return;
    }

    readNameTable();
    if (!parsedOk) {
        return;
    }

    if (openTypeCFF) {
        readPostTable();
        return;
    }

    // 'loca' must hold nGlyphs + 1 offsets into the data; a short table lowers the count.
    const TrueTypeTable& loca = tables[seekTable("loca")];
    int entrySize = locaFmt ? 4 : 2;
    int entries = loca.len / entrySize;
    if (entries < nGlyphs + 1) {
        nGlyphs = std::max(entries - 1, 0);
    }
    for (int i = 0; i <= nGlyphs && entries > 0; ++i) {
        long long off = locaFmt ? static_cast<long long>(getU32BE(loca.offset + 4 * i, &parsedOk))
                                : getU16BE(loca.offset + 2 * i, &parsedOk);
        if (!parsedOk || off < 0 || off > length) {
            parsedOk = false;
            return;
        }
    }

    readPostTable();
}

void FoFiTrueType::readNameTable()
{
    int idx = seekTable("name");
    if (idx < 0) {
        return;
    }
    int pos = tables[idx].offset;
    getS16BE(pos, &parsedOk); // format
    int nRecords = getS16BE(pos + 2, &parsedOk);
    int stringOffset = getS16BE(pos + 4, &parsedOk);
    if (!parsedOk) {
        return;
    }
    for (int k = 0; k < nRecords; ++k) {
        int rec = pos + 6 + 12 * k;
        int platform = getS16BE(rec, &parsedOk);
        int encoding = getS16BE(rec + 2, &parsedOk);
        int language = getS16BE(rec + 4, &parsedOk);
        int nameID = getS16BE(rec + 6, &parsedOk);
        int len = getS16BE(rec + 8, &parsedOk);
        int off = getS16BE(rec + 10, &parsedOk);
        if (!parsedOk) {
            return;
        }
        if (language != 1033 || (nameID != 1 && nameID != 4 && nameID != 6)) {
            continue;
        }
        QV_LOG("FoFiTrueType::nameRecord.uNameID:%d", nameID);
        int start = pos + stringOffset + off;
        int size = std::max(len, 1);
        bool unicode = (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10)) ||
                       (platform == 0 && encoding < 5);
        GString* value;
        if (unicode) {
            int nUnits = (size + 1) / 2;
            std::vector<unsigned short> units(static_cast<size_t>(nUnits));
            for (int i = 0; i < nUnits; ++i) {
                units[static_cast<size_t>(i)] =
                    static_cast<unsigned short>(getU16BE(start + 2 * i, &parsedOk));
            }
            if (!parsedOk) {
                return;
            }
            std::vector<char> utf8(static_cast<size_t>(3 * nUnits + 1));
            UTF16::toUTF8(units.data(), nUnits, utf8.data());
            QV_LOG("FoFiTrueType::name.utf8:%s", utf8.data());
            value = new GString(utf8.data());
        } else {
            // Bytes in another encoding are taken as they stand; a record pointing outside the
            // font is skipped rather than failing the whole font.
            if (!checkRegion(start, size)) {
                continue;
            }
            const char* bytes = reinterpret_cast<const char*>(data + start);
            value = new GString(bytes, static_cast<int>(strnlen(bytes, static_cast<size_t>(size))));
        }
        delete name;
        name = value;
        if (nameID == 4) {
            break;
        }
    }
}

void FoFiTrueType::readPostTable()
{
    int idx = seekTable("post");
    if (idx < 0) {
        return;
    }
    int pos = tables[idx].offset;
    bool ok = true;
    unsigned int version = getU32BE(pos, &ok);
    if (!ok) {
        return;
    }
    GHash* hash = new GHash(true);
    if (version == 0x00010000) {
        for (int i = 0; i < 258; ++i) {
            hash->replace(new GString(macGlyphNames[i]), i);
        }
    } else if (version == 0x00020000) {
        int count = getU16BE(pos + 32, &ok);
        int n = std::min(count, nGlyphs);
        // The Pascal strings follow the whole index array; their starts are found once.
        std::vector<int> strings;
        int stringPos = pos + 34 + 2 * count;
        for (int i = 0; ok && i < n; ++i) {
            int nameIdx = getU16BE(pos + 34 + 2 * i, &ok);
            if (!ok) {
                break;
            }
            if (nameIdx < 258) {
                hash->replace(new GString(macGlyphNames[nameIdx]), i);
                continue;
            }
            size_t want = static_cast<size_t>(nameIdx - 258);
            while (strings.size() <= want) {
                int len = getU8(stringPos, &ok);
                if (!ok || !checkRegion(stringPos + 1, len)) {
                    ok = false;
                    break;
                }
                strings.push_back(stringPos);
                stringPos += 1 + len;
            }
            if (!ok) {
                break;
            }
            int at = strings[want];
            hash->replace(new GString(reinterpret_cast<const char*>(data + at + 1), data[at]), i);
        }
    } else if (version == 0x00025000 || version == 0x00028000) {
        // 2.5 is written 0x00025000 by the format's own convention; 0x00028000 is 2.5 in 16.16.
        for (int i = 0; ok && i < nGlyphs; ++i) {
            int j = i + getS8(pos + 32 + i, &ok);
            if (ok && j >= 0 && j < 258) {
                hash->replace(new GString(macGlyphNames[j]), i);
            }
        }
    }
    if (!ok) {
        delete hash;
        return;
    }
    nameToGID = hash;
}

int FoFiTrueType::findCmap(int platform, int encoding) const
{
    for (int i = 0; i < nCmaps; ++i) {
        if (cmaps[i].platform == platform && cmaps[i].encoding == encoding) {
            return i;
        }
    }
    return -1;
}

int FoFiTrueType::mapCodeToGID(int i, unsigned int code) const
{
    if (i < 0 || i >= nCmaps) {
        return 0;
    }
    bool ok = true;
    const TrueTypeCmapInfo& c = cmaps[i];
    int pos = c.offset;
    switch (c.fmt) {
    case 0:
        if (code >= static_cast<unsigned int>(std::max(c.len - 6, 0))) {
            return 0;
        }
        return getU8(pos + 6 + static_cast<int>(code), &ok);
    case 4: {
        if (code > 0xffff) {
            return 0;
        }
        int segCount = getU16BE(pos + 6, &ok) / 2;
        if (!ok || segCount == 0) {
            return 0;
        }
        // The first segment whose end code reaches the code.
        int lo = 0, hi = segCount - 1;
        if (static_cast<unsigned int>(getU16BE(pos + 14 + 2 * hi, &ok)) < code || !ok) {
            return 0;
        }
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (static_cast<unsigned int>(getU16BE(pos + 14 + 2 * mid, &ok)) < code) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
            if (!ok) {
                return 0;
            }
        }
        int startPos = pos + 16 + 2 * segCount + 2 * lo;
        unsigned int start = getU16BE(startPos, &ok);
        int delta = getU16BE(startPos + 2 * segCount, &ok);
        int rangePos = startPos + 4 * segCount;
        int rangeOffset = getU16BE(rangePos, &ok);
        if (!ok || code < start) {
            return 0;
        }
        if (rangeOffset == 0) {
            return static_cast<int>((code + static_cast<unsigned int>(delta)) & 0xffff);
        }
        long long at = static_cast<long long>(rangePos) + rangeOffset + 2LL * (code - start);
        if (at > INT_MAX) {
            return 0;
        }
        int gid = getU16BE(static_cast<int>(at), &ok);
        if (!ok || gid == 0) {
            return 0;
        }
        return (gid + delta) & 0xffff;
    }
    case 6: {
        unsigned int first = getU16BE(pos + 6, &ok);
        unsigned int count = getU16BE(pos + 8, &ok);
        if (!ok || code < first || code - first >= count) {
            return 0;
        }
        int gid = getU16BE(pos + 10 + 2 * static_cast<int>(code - first), &ok);
        return ok ? gid : 0;
    }
    default:
        return 0;
    }
}

int FoFiTrueType::mapNameToGID(const char* nameA) const
{
    if (!nameToGID || !nameA) {
        return 0;
    }
    return nameToGID->lookupInt(nameA);
}

bool FoFiTrueType::getCFFBlock(const char** start, int* len) const
{
    if (!openTypeCFF) {
        return false;
    }
    int i = seekTable("CFF ");
    if (i < 0 || !checkRegion(tables[i].offset, tables[i].len)) {
        return false;
    }
    *start = reinterpret_cast<const char*>(data + tables[i].offset);
    *len = tables[i].len;
    return true;
}

std::unique_ptr<FoFiType1C> FoFiTrueType::makeCFFParser() const
{
    const char* start;
    int len;
    if (!getCFFBlock(&start, &len)) {
        return nullptr;
    }
    return std::unique_ptr<FoFiType1C>(FoFiType1C::make(start, len));
}

int* FoFiTrueType::getCIDToGIDMap(int* nCIDs)
{
    *nCIDs = 0;
    std::unique_ptr<FoFiType1C> ff = makeCFFParser();
    return ff ? ff->getCIDToGIDMap(nCIDs) : nullptr;
}

void FoFiTrueType::getFontMatrix(double* mat)
{
    if (std::unique_ptr<FoFiType1C> ff = makeCFFParser()) {
        ff->getFontMatrix(mat);
    }
}

int FoFiTrueType::getEmbeddingRights() const
{
    int i = seekTable("OS/2");
    if (i < 0) {
        return 4;
    }
    bool ok = true;
    int fsType = getU16BE(tables[i].offset + 8, &ok);
    if (!ok) {
        return 4;
    }
    if (fsType & 0x0008) {
        return 2;
    }
    if (fsType & 0x0004) {
        return 1;
    }
    if (fsType & 0x0002) {
        return 0;
    }
    return 3;
}

unsigned int FoFiTrueType::computeTableChecksum(const unsigned char* tableData,
                                                int tableLength) const
{
    unsigned int sum = 0;
    int i = 0;
    for (; i + 4 <= tableLength; i += 4) {
        sum += (static_cast<unsigned int>(tableData[i]) << 24) |
               (static_cast<unsigned int>(tableData[i + 1]) << 16) |
               (static_cast<unsigned int>(tableData[i + 2]) << 8) | tableData[i + 3];
    }
    unsigned int word = 0;
    for (int k = 0; k < 4; ++k) {
        word <<= 8;
        if (i + k < tableLength) {
            word |= tableData[i + k];
        }
    }
    return sum + (i < tableLength ? word : 0);
}

double FoFiTrueType::getVersion() const
{
    bool ok = true;
    unsigned int v = getU32BE(fontStart, &ok);
    return ok ? static_cast<int>(v) / 65536.0 : 0;
}
