// The advances of a composite font: the descendant's DW, W, DW2 and W2 entries, and their
// look-up by CID.
#include <cstdlib>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/objects/GfxCIDFont.h"

namespace {

// A W or W2 array may name the same large sub-array again and again by reference; the
// exceptions stored are bounded so that a small file cannot claim gigabytes.
constexpr int kMaxWidthExceps = 1 << 18;
// CIDs are stored as unsigned 32-bit values.
constexpr long long kMaxCIDValue = 0xFFFFFFFFLL;

int compareWidthExcep(const void* a, const void* b)
{
    CID fa = static_cast<const GfxFontCIDWidthExcep*>(a)->first;
    CID fb = static_cast<const GfxFontCIDWidthExcep*>(b)->first;
    return fa < fb ? -1 : fa > fb ? 1 : 0;
}

int compareWidthExcepV(const void* a, const void* b)
{
    CID fa = static_cast<const GfxFontCIDWidthExcepV*>(a)->first;
    CID fb = static_cast<const GfxFontCIDWidthExcepV*>(b)->first;
    return fa < fb ? -1 : fa > fb ? 1 : 0;
}

// Storage for more records: sizes are multiples of 16, and at least double the old size so
// that a W array of many sub-arrays does not copy the records once per sub-array.
template <class T> T* reserve(T* records, int count, int* size, int more)
{
    if (count + more <= *size) {
        return records;
    }
    long long want = static_cast<long long>(count) + more;
    if (want < 2LL * *size) {
        want = 2LL * *size;
    }
    if (want > kMaxWidthExceps) {
        want = kMaxWidthExceps;
    }
    int newSize = static_cast<int>(((want + 15) / 16) * 16);
    *size = newSize;
    return static_cast<T*>(greallocn(records, newSize, sizeof(T)));
}

// The CID range first..last when both are CIDs and the range does not run backwards.
bool cidRange(long long first, long long last)
{
    return first >= 0 && last >= first && last <= kMaxCIDValue;
}

// Index of the last record whose first CID is not above cid and whose range holds it; -1.
template <class T> int findRecord(const T* records, int n, CID cid)
{
    if (n == 0 || cid < records[0].first) {
        return -1;
    }
    int lo = 0;
    int hi = n - 1;
    while (lo < hi) {
        int mid = lo + (hi - lo + 1) / 2;
        if (records[mid].first <= cid) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return cid <= records[lo].last ? lo : -1;
}

} // namespace

void GfxCIDFont::readWidths(Dict* desFontDict)
{
    Object obj;
    if (desFontDict->lookup("DW", &obj)->isInt()) {
        defWidth = obj.getInt() * 0.001;
    }
    obj.free();

    int size = 0;
    if (desFontDict->lookup("W", &obj)->isArray()) {
        int n = obj.arrayGetLength();
        int i = 0;
        while (i + 1 < n && nExceps < kMaxWidthExceps) {
            Object obj1, obj2;
            obj.arrayGet(i, &obj1);
            obj.arrayGet(i + 1, &obj2);
            if (obj1.isInt() && obj2.isArray()) {
                long long first = obj1.getInt();
                int m = obj2.arrayGetLength();
                if (m > kMaxWidthExceps - nExceps) {
                    m = kMaxWidthExceps - nExceps;
                }
                exceps = reserve(exceps, nExceps, &size, m);
                for (int j = 0; j < m; ++j) {
                    Object w;
                    if (obj2.arrayGet(j, &w)->isNum() && cidRange(first + j, first + j)) {
                        GfxFontCIDWidthExcep& e = exceps[nExceps++];
                        e.first = e.last = static_cast<CID>(first + j);
                        e.width = w.getNum() * 0.001;
                    } else {
                        error(errSyntaxError, -1, "Bad widths array in Type 0 font");
                    }
                    w.free();
                }
                i += 2;
            } else if (obj1.isInt() && obj2.isInt() && i + 2 < n) {
                Object w;
                if (obj.arrayGet(i + 2, &w)->isNum()) {
                    if (cidRange(obj1.getInt(), obj2.getInt())) {
                        exceps = reserve(exceps, nExceps, &size, 1);
                        GfxFontCIDWidthExcep& e = exceps[nExceps++];
                        e.first = static_cast<CID>(obj1.getInt());
                        e.last = static_cast<CID>(obj2.getInt());
                        e.width = w.getNum() * 0.001;
                    }
                } else {
                    error(errSyntaxError, -1, "Bad widths array in Type 0 font");
                }
                w.free();
                i += 3;
            } else {
                error(errSyntaxError, -1, "Bad widths array in Type 0 font");
                ++i;
            }
            obj1.free();
            obj2.free();
        }
        if (nExceps > 1) {
            std::qsort(exceps, nExceps, sizeof(GfxFontCIDWidthExcep), &compareWidthExcep);
        }
    }
    obj.free();
}

void GfxCIDFont::readVerticalWidths(Dict* desFontDict)
{
    Object obj;
    if (desFontDict->lookup("DW2", &obj)->isArray() && obj.arrayGetLength() == 2) {
        Object a, b;
        if (obj.arrayGet(0, &a)->isNum() && obj.arrayGet(1, &b)->isNum()) {
            defVY = a.getNum() * 0.001;
            defHeight = b.getNum() * 0.001;
        }
        a.free();
        b.free();
    }
    obj.free();

    int size = 0;
    if (desFontDict->lookup("W2", &obj)->isArray()) {
        int n = obj.arrayGetLength();
        int i = 0;
        while (i + 1 < n && nExcepsV < kMaxWidthExceps) {
            Object obj1, obj2;
            obj.arrayGet(i, &obj1);
            obj.arrayGet(i + 1, &obj2);
            if (obj1.isInt() && obj2.isArray()) {
                long long cid = obj1.getInt();
                int m = obj2.arrayGetLength();
                for (int j = 0; j + 2 < m && nExcepsV < kMaxWidthExceps; j += 3) {
                    Object h, vx, vy;
                    obj2.arrayGet(j, &h);
                    obj2.arrayGet(j + 1, &vx);
                    obj2.arrayGet(j + 2, &vy);
                    if (h.isNum() && vx.isNum() && vy.isNum()) {
                        if (cidRange(cid, cid)) {
                            excepsV = reserve(excepsV, nExcepsV, &size, 1);
                            GfxFontCIDWidthExcepV& e = excepsV[nExcepsV++];
                            e.first = e.last = static_cast<CID>(cid);
                            e.height = h.getNum() * 0.001;
                            e.vx = vx.getNum() * 0.001;
                            e.vy = vy.getNum() * 0.001;
                        }
                        ++cid;
                    } else {
                        error(errSyntaxError, -1, "Bad widths (W2) array in Type 0 font");
                    }
                    h.free();
                    vx.free();
                    vy.free();
                }
                i += 2;
            } else if (obj1.isInt() && obj2.isInt() && i + 4 < n) {
                Object h, vx, vy;
                obj.arrayGet(i + 2, &h);
                obj.arrayGet(i + 3, &vx);
                obj.arrayGet(i + 4, &vy);
                if (h.isNum() && vx.isNum() && vy.isNum()) {
                    if (cidRange(obj1.getInt(), obj2.getInt())) {
                        excepsV = reserve(excepsV, nExcepsV, &size, 1);
                        GfxFontCIDWidthExcepV& e = excepsV[nExcepsV++];
                        e.first = static_cast<CID>(obj1.getInt());
                        e.last = static_cast<CID>(obj2.getInt());
                        e.height = h.getNum() * 0.001;
                        e.vx = vx.getNum() * 0.001;
                        e.vy = vy.getNum() * 0.001;
                    }
                } else {
                    error(errSyntaxError, -1, "Bad widths (W2) array in Type 0 font");
                }
                h.free();
                vx.free();
                vy.free();
                i += 5;
            } else {
                error(errSyntaxError, -1, "Bad widths (W2) array in Type 0 font");
                ++i;
            }
            obj1.free();
            obj2.free();
        }
        if (nExcepsV > 1) {
            std::qsort(excepsV, nExcepsV, sizeof(GfxFontCIDWidthExcepV), &compareWidthExcepV);
        }
    }
    obj.free();
}

double GfxCIDFont::getWidth(CID cid)
{
    int i = findRecord(exceps, nExceps, cid);
    return i >= 0 ? exceps[i].width : defWidth;
}

const GfxFontCIDWidthExcepV* GfxCIDFont::findExcepV(CID cid)
{
    int i = findRecord(excepsV, nExcepsV, cid);
    return i >= 0 ? &excepsV[i] : nullptr;
}
