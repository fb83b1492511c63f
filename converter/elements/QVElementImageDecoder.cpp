// Image XObjects to RGBA (ISO 32000-1, 8.9.5 image dictionaries, 8.9.6 masked images, 11.6.5.3
// soft-mask images).
#include "converter/elements/QVElementImageDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "foundation/images/QVImageLimits.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/color/spaces/GfxDeviceCMYKColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"
#include "pdf/scan/color/spaces/GfxICCBasedColorSpace.h"
#include "pdf/scan/export/XPDFImageDictEntries.h"
#include "pdf/streams/ImageStream.h"
#include "pdf/streams/Stream.h"

namespace {

// A "Mask" array holds at most two values per component; colour spaces have at most
// gfxColorMaxComps components, and the array is read no further than this.
constexpr int kMaxKeyEntries = 64;

struct Params {
    int width = 0;
    int height = 0;
    int bits = 0;
    bool imageMask = false;
};

// Size and depth of an image or mask stream; false when missing or unusable.
bool readParams(Stream* str, Params* p)
{
    Dict* dict = str->getDict();
    if (!dict || !xpdfImageDictInt(dict, "Width", "W", &p->width) ||
        !xpdfImageDictInt(dict, "Height", "H", &p->height)) {
        return false;
    }
    p->imageMask = xpdfImageDictBool(dict, "ImageMask", "IM");
    int streamBits = 0;
    StreamColorSpaceMode mode = streamCSNone;
    if (str->getKind() == strJPX) {
        str->getImageParams(&streamBits, &mode);
    }
    if (streamBits > 0) {
        // JPEG 2000 data carries its own depth, whatever BitsPerComponent says (ISO 32000-1,
        // 8.9.5.1): its samples arrive at that depth.
        p->bits = streamBits;
    } else if (!xpdfImageDictInt(dict, "BitsPerComponent", "BPC", &p->bits)) {
        // A stencil mask is 1 bit deep.
        p->bits = p->imageMask ? 1 : 0;
    }
    size_t bytes = 0;
    return (p->bits == 1 || p->bits == 2 || p->bits == 4 || p->bits == 8 || p->bits == 16) &&
           qvImageBufferSize(p->width, p->height, 4, &bytes);
}

// The colour space the image's own dictionary gives it; owned by the caller.
GfxColorSpace* resolveSpace(Stream* str, int bits)
{
    Dict* dict = str->getDict();
    Object cs;
    xpdfImageDictEntry(dict, "ColorSpace", "CS", &cs);
    GfxColorSpace* space = nullptr;
    bool iccWithoutN = false;
    if (cs.isArray() && cs.getArray()->getLength() >= 2) {
        Object family, stream;
        cs.getArray()->get(0, &family);
        if (family.isName("ICCBased") && cs.getArray()->get(1, &stream)->isStream()) {
            Object n;
            if (!stream.streamGetDict()->lookup("N", &n)->isInt()) {
                // The alternate's components, or one gray component without an alternate.
                iccWithoutN = true;
                Object alternate;
                if (!stream.streamGetDict()->lookup("Alternate", &alternate)->isNull()) {
                    space = GfxColorSpace::parse(&alternate);
                }
                alternate.free();
                if (!space) {
                    space = new GfxDeviceGrayColorSpace();
                }
            }
            n.free();
        }
        stream.free();
        family.free();
    }
    if (!iccWithoutN && !cs.isNull()) {
        space = GfxColorSpace::parse(&cs);
    }
    cs.free();
    if (!space) {
        int streamBits = 0;
        StreamColorSpaceMode mode = streamCSNone;
        str->getImageParams(&streamBits, &mode);
        if (mode == streamCSDeviceCMYK) {
            space = new GfxDeviceCMYKColorSpace();
        } else if (mode == streamCSDeviceRGB || (mode != streamCSDeviceGray && bits != 1)) {
            space = new GfxDeviceRGBColorSpace();
        } else {
            space = new GfxDeviceGrayColorSpace();
        }
    }
    return space;
}

// Reads height rows of width × comps samples of `bits` bits each and hands each row's samples,
// at full precision, to row(y, values). Rows the data does not hold arrive as zeros; data that
// gives not even the first row (a filter that cannot read it) gives false.
template <class RowFunction> bool readRows(Stream* str, const Params& p, int comps, RowFunction row)
{
    const uint64_t samples = uint64_t(p.width) * uint64_t(comps);
    const uint64_t rowBytes = (samples * uint64_t(p.bits) + 7) / 8;
    if (comps < 1 || rowBytes > uint64_t(INT_MAX / 2)) {
        return false;
    }
    // One 8-bit "component" per byte: the packed row exactly as stored.
    ImageStream reader(str, int(rowBytes), 1, 8);
    reader.reset();
    std::vector<uint16_t> values(size_t(samples), 0);
    bool ended = false;
    bool firstRowRead = false;
    for (int y = 0; y < p.height; ++y) {
        const unsigned char* line = ended ? nullptr : reader.getLine();
        firstRowRead = firstRowRead || line != nullptr;
        if (!line) {
            ended = true;
            std::fill(values.begin(), values.end(), 0);
        } else if (p.bits == 8) {
            std::copy(line, line + samples, values.begin());
        } else if (p.bits == 16) {
            for (uint64_t i = 0; i < samples; ++i) {
                values[size_t(i)] = uint16_t((line[2 * i] << 8) | line[2 * i + 1]);
            }
        } else {
            const unsigned mask = (1u << p.bits) - 1;
            for (uint64_t i = 0; i < samples; ++i) {
                const uint64_t bit = i * uint64_t(p.bits);
                const unsigned shift = unsigned(8 - p.bits - int(bit & 7));
                values[size_t(i)] = uint16_t((line[bit >> 3] >> shift) & mask);
            }
        }
        row(y, values.data());
    }
    str->close();
    return firstRowRead || p.height == 0;
}

// A picture of one or three bytes a pixel.
struct Layer {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> px;
};

// The image through its colour map to R, G, B; with keyAlpha, 0 where every component lies in
// the "Mask" array's range and 255 elsewhere.
bool decodeColour(Stream* str, GfxColorSpace* space, const Params& p, Layer* out,
                  std::vector<unsigned char>* keyAlpha)
{
    Dict* dict = str->getDict();
    Object decode;
    xpdfImageDictEntry(dict, "Decode", "D", &decode);
    GfxImageColorMap map(p.bits, &decode, space ? space->copy() : resolveSpace(str, p.bits));
    decode.free();
    if (!map.isOk()) {
        return false;
    }
    const int comps = map.getNumPixelComps();
    int keys[kMaxKeyEntries] = {};
    if (keyAlpha) {
        Object mask;
        if (dict->lookup("Mask", &mask)->isArray()) {
            const int n = std::min(mask.getArray()->getLength(), kMaxKeyEntries);
            for (int i = 0; i < n; ++i) {
                Object v;
                if (mask.getArray()->get(i, &v)->isInt()) {
                    keys[i] = v.getInt();
                }
                v.free();
            }
        }
        mask.free();
        keyAlpha->assign(size_t(p.width) * size_t(p.height), 255);
    }
    out->width = p.width;
    out->height = p.height;
    out->px.assign(size_t(p.width) * size_t(p.height) * 3, 0);
    std::vector<unsigned char> index(size_t(p.width) * size_t(comps));
    const bool keyed = keyAlpha && 2 * comps <= kMaxKeyEntries;
    return readRows(str, p, comps, [&](int y, const uint16_t* values) {
        for (size_t i = 0; i < index.size(); ++i) {
            index[i] = static_cast<unsigned char>(p.bits == 16 ? values[i] >> 8 : values[i]);
        }
        map.getRGBByteLine(index.data(), out->px.data() + size_t(y) * size_t(p.width) * 3, p.width);
        if (!keyed) {
            return;
        }
        unsigned char* alpha = keyAlpha->data() + size_t(y) * size_t(p.width);
        for (int x = 0; x < p.width; ++x) {
            bool inside = true;
            for (int c = 0; c < comps && inside; ++c) {
                const int v = values[size_t(x) * size_t(comps) + size_t(c)];
                inside = keys[2 * c] <= v && v <= keys[2 * c + 1];
            }
            alpha[x] = inside ? 0 : 255;
        }
    });
}

// A soft mask's gray values.
bool decodeSoftMask(Stream* str, const Params& p, Layer* out)
{
    Dict* dict = str->getDict();
    Object obj;
    GfxColorSpace* space = nullptr;
    if (!xpdfImageDictEntry(dict, "ColorSpace", "CS", &obj)->isNull()) {
        space = GfxColorSpace::parse(&obj);
    }
    obj.free();
    if (!space) {
        space = new GfxDeviceGrayColorSpace();
    }
    xpdfImageDictEntry(dict, "Decode", "D", &obj);
    GfxImageColorMap map(p.bits, &obj, space);
    obj.free();
    if (!map.isOk()) {
        return false;
    }
    const int comps = map.getNumPixelComps();
    out->width = p.width;
    out->height = p.height;
    out->px.assign(size_t(p.width) * size_t(p.height), 0);
    std::vector<unsigned char> index(size_t(p.width) * size_t(comps));
    return readRows(str, p, comps, [&](int y, const uint16_t* values) {
        for (size_t i = 0; i < index.size(); ++i) {
            index[i] = static_cast<unsigned char>(p.bits == 16 ? values[i] >> 8 : values[i]);
        }
        map.getGrayByteLine(index.data(), out->px.data() + size_t(y) * size_t(p.width), p.width);
    });
}

// A stencil: 255 where the mask paints (sample 0 after its Decode), 0 elsewhere.
bool decodeStencil(Stream* str, const Params& p, Layer* out)
{
    if (p.bits != 1) {
        return false;
    }
    Object decode;
    xpdfImageDictEntry(str->getDict(), "Decode", "D", &decode);
    bool invert = false;
    if (decode.isArray() && decode.getArray()->getLength() >= 1) {
        Object first;
        invert = decode.getArray()->get(0, &first)->isNum() && first.getNum() == 1;
        first.free();
    }
    decode.free();
    out->width = p.width;
    out->height = p.height;
    out->px.assign(size_t(p.width) * size_t(p.height), 0);
    return readRows(str, p, 1, [&](int y, const uint16_t* values) {
        unsigned char* row = out->px.data() + size_t(y) * size_t(p.width);
        for (int x = 0; x < p.width; ++x) {
            row[x] = (values[x] != 0) == invert ? 255 : 0;
        }
    });
}

// The picture and the alpha layer combined at the larger of their sizes, each sampled at the
// nearest pixel (the mask may have another resolution than the image).
bool compose(const Layer& colour, const Layer* alpha, QVElementImage* out)
{
    const int width = alpha ? std::max(colour.width, alpha->width) : colour.width;
    const int height = alpha ? std::max(colour.height, alpha->height) : colour.height;
    size_t bytes = 0;
    if (!qvImageBufferSize(width, height, 4, &bytes)) {
        return false;
    }
    out->width = width;
    out->height = height;
    out->rgba.assign(bytes, 255);
    for (int y = 0; y < height; ++y) {
        const size_t cy = size_t(int64_t(y) * colour.height / height);
        const size_t ay = alpha ? size_t(int64_t(y) * alpha->height / height) : 0;
        unsigned char* dst = out->rgba.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, dst += 4) {
            const size_t cx = size_t(int64_t(x) * colour.width / width);
            std::memcpy(dst, colour.px.data() + (cy * size_t(colour.width) + cx) * 3, 3);
            if (alpha) {
                const size_t ax = size_t(int64_t(x) * alpha->width / width);
                dst[3] = alpha->px[ay * size_t(alpha->width) + ax];
            }
        }
    }
    return true;
}

bool decodeImage(Stream* str, GfxColorSpace* space, QVElementImage* out)
{
    Params p;
    if (!str || !str->getDict() || !readParams(str, &p)) {
        return false;
    }
    if (p.imageMask) {
        // A stencil mask on its own: what it paints black on white.
        Layer stencil;
        if (!decodeStencil(str, p, &stencil)) {
            return false;
        }
        Layer colour{p.width, p.height, {}};
        colour.px.resize(stencil.px.size() * 3);
        for (size_t i = 0; i < stencil.px.size(); ++i) {
            std::memset(colour.px.data() + 3 * i, stencil.px[i] ? 0 : 255, 3);
        }
        return compose(colour, nullptr, out);
    }
    Dict* dict = str->getDict();
    Object smask, mask;
    dict->lookup("SMask", &smask);
    dict->lookup("Mask", &mask);
    std::vector<unsigned char> keyAlpha;
    Layer colour;
    bool ok = decodeColour(str, space, p, &colour, mask.isArray() ? &keyAlpha : nullptr);
    Layer alpha;
    bool haveAlpha = false;
    if (ok && smask.isStream()) {
        // A mask that cannot be read leaves the image unmasked.
        Params mp;
        haveAlpha =
            readParams(smask.getStream(), &mp) && decodeSoftMask(smask.getStream(), mp, &alpha);
    } else if (ok && mask.isStream()) {
        Params mp;
        haveAlpha =
            readParams(mask.getStream(), &mp) && decodeStencil(mask.getStream(), mp, &alpha);
    } else if (ok && mask.isArray()) {
        alpha.width = colour.width;
        alpha.height = colour.height;
        alpha.px.swap(keyAlpha);
        haveAlpha = true;
    }
    smask.free();
    mask.free();
    return ok && compose(colour, haveAlpha ? &alpha : nullptr, out);
}

// Colours a JPEG reader shows as they are: gray, RGB, or an ICC profile over either (drawn
// through its alternate, as the reader shows the samples).
bool shownAsStored(GfxColorSpace* space)
{
    GfxColorSpaceMode mode = space->getMode();
    if (mode == csICCBased) {
        GfxColorSpace* alternate = static_cast<GfxICCBasedColorSpace*>(space)->getAlt();
        mode = alternate ? alternate->getMode() : csPattern;
    }
    return mode == csDeviceGray || mode == csDeviceRGB;
}

// Whether the decode parameters ask for a colour transform of their own (DCTDecode's
// ColorTransform), which a JPEG reader would not know of.
bool hasColorTransform(Dict* dict)
{
    Object parms;
    xpdfImageDictEntry(dict, "DecodeParms", "DP", &parms);
    bool found = false;
    auto check = [&found](Object* entry) {
        Object transform;
        found = found || (entry->isDict() &&
                          !entry->getDict()->lookup("ColorTransform", &transform)->isNull());
        transform.free();
    };
    if (parms.isArray()) {
        for (int i = 0; i < parms.getArray()->getLength(); ++i) {
            Object entry;
            parms.getArray()->get(i, &entry);
            check(&entry);
            entry.free();
        }
    } else {
        check(&parms);
    }
    parms.free();
    return found;
}

} // namespace

QVElementDataFormat QVElementImageDecoder::DataFormat(Stream* stream)
{
    if (stream && stream->getKind() == strDCT) {
        return QVElementDataFormat::JPEG;
    }
    if (stream && stream->getKind() == strJPX) {
        return QVElementDataFormat::JPEG2000;
    }
    return QVElementDataFormat::Raw;
}

bool QVElementImageDecoder::HasMaskEntry(Stream* stream)
{
    Dict* dict = stream ? stream->getDict() : nullptr;
    if (!dict) {
        return false;
    }
    Object obj;
    bool has = !dict->lookupNF("SMask", &obj)->isNull();
    obj.free();
    has = has || !dict->lookupNF("Mask", &obj)->isNull();
    obj.free();
    return has;
}

bool QVElementImageDecoder::Decode(Stream* stream, GfxColorSpace* space, QVElementImage* out)
{
    // The reader's allocator throws on sizes it cannot hold; that image is then left out.
    try {
        return decodeImage(stream, space, out);
    } catch (GMemException&) {
        return false;
    } catch (std::bad_alloc&) {
        return false;
    }
}

bool QVElementImageDecoder::KeepsJPEGBytes(Stream* stream, GfxColorSpace* space)
{
    Dict* dict = stream ? stream->getDict() : nullptr;
    if (!dict || stream->getKind() != strDCT || HasMaskEntry(stream) ||
        xpdfImageDictBool(dict, "ImageMask", "IM") || hasColorTransform(dict)) {
        return false;
    }
    Object decode;
    const bool decodes = !xpdfImageDictEntry(dict, "Decode", "D", &decode)->isNull();
    decode.free();
    if (decodes) {
        return false;
    }
    if (space) {
        return shownAsStored(space);
    }
    try {
        GfxColorSpace* own = resolveSpace(stream, 8);
        const bool shown = shownAsStored(own);
        delete own;
        return shown;
    } catch (GMemException&) {
        return false;
    } catch (std::bad_alloc&) {
        return false;
    }
}
