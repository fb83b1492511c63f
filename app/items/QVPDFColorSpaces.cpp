/*
 * Turns a PDF colour space object into a QVColorSpace tree owned by the caller. A name goes to
 * ColorSpaceFromName; an array goes to fromArray, which chooses a parser by the first element.
 * Spaces built on another space come back into fromArray with a greater depth, which ends
 * self-nesting. The calibrated and Lab parsers keep defaults for parameters they cannot read,
 * while the ICC parser falls back to a simpler space. Objects filled by a lookup are freed by hand
 * on every path out, so a new early return must free them as well.
 */
#include "app/items/QVPDFColorSpaces.h"

#include <cmath>
#include <cstring>

#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/Stream.h"

namespace {

std::unique_ptr<QVColorSpace> makeSpace(QVColorModel model, int components)
{
    // Fields not set here keep the defaults of QVColorSpace, and the parsers rely on those when a
    // parameter is missing.
    auto space = std::make_unique<QVColorSpace>();
    space->model = model;
    space->components = components;
    return space;
}

// Reads exactly count numbers of the array under key into out; an array of another length,
// or with a value that is not a finite number, leaves out as it was.
void readNumbers(Object* dict, const char* key, double* out, int count)
{
    Object array;
    dict->dictLookup(key, &array);
    if (array.isArray() && array.arrayGetLength() == count) {
        // Nine is the largest count asked for (Matrix); a larger count would overrun this buffer.
        // Values are gathered here first so that one bad element, as in [0.9 /X 1], leaves the
        // whole default in place instead of a mixture.
        double values[9];
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            Object item;
            array.arrayGet(i, &item);
            ok = item.isNum() && std::isfinite(item.getNum());
            values[i] = ok ? item.getNum() : 0;
            item.free();
        }
        if (ok) {
            std::memcpy(out, values, sizeof(double) * size_t(count));
        }
    }
    array.free();
}

// The dictionary at element 1 of a calibrated or Lab space, or null.
bool paramsDict(Object* array, Object* dict)
{
    // On false the dict holds nothing to free, so callers free it only after true.
    if (array->arrayGetLength() < 2) {
        return false;
    }
    array->arrayGet(1, dict);
    if (!dict->isDict()) {
        dict->free();
        return false;
    }
    return true;
}

// Reads the stream to its end or up to limit bytes. A block that would pass the limit is dropped
// whole and complete stays false; a stream of exactly limit bytes still counts as complete.
std::vector<uint8_t> streamBytes(Stream* stream, size_t limit, bool* complete)
{
    std::vector<uint8_t> bytes;
    *complete = false;
    stream->reset();
    char block[4096];
    for (;;) {
        const int n = stream->getBlock(block, int(sizeof block));
        if (n <= 0) {
            *complete = true;
            break;
        }
        if (bytes.size() + size_t(n) > limit) {
            break;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    stream->close();
    return bytes;
}

} // namespace

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::ColorSpaceFromName(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const std::string n = name;
    if (n == "DeviceGray" || n == "G" || n == "Cs1") {
        return makeSpace(QVColorModel::DeviceGray, 1);
    }
    if (n == "DeviceRGB" || n == "RGB" || n == "Cs2") {
        return makeSpace(QVColorModel::DeviceRGB, 3);
    }
    if (n == "DeviceCMYK" || n == "CMYK") {
        return makeSpace(QVColorModel::DeviceCMYK, 4);
    }
    return nullptr;
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::ColorSpaceWithPDFObject(Object* object)
{
    return fromObject(object, 0);
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::ColorSpaceFromPDFArray(Object* array)
{
    return fromArray(array, 0);
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::fromObject(Object* object, int depth)
{
    if (object == nullptr) {
        return nullptr;
    }
    if (object->isName()) {
        return ColorSpaceFromName(object->getName());
    }
    if (object->isArray() && object->arrayGetLength() > 0) {
        Object first;
        object->arrayGet(0, &first);
        // The answer is taken before first is freed, and fromArray fetches the element again for
        // itself.
        const bool named = first.isName();
        first.free();
        if (named) {
            return fromArray(object, depth);
        }
    }
    return nullptr;
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::fromArray(Object* array, int depth)
{
    // Depths 0 to 8 are parsed and 9 gives null. What that does higher up depends on the outer
    // space: an indexed space without a base becomes null as well, while a pattern space is kept
    // with no base.
    if (array == nullptr || !array->isArray() || array->arrayGetLength() < 1 || depth > kMaxDepth) {
        return nullptr;
    }
    Object first;
    array->arrayGet(0, &first);
    const std::string name = first.isName() ? first.getName() : "";
    first.free();
    // Device names are tried first, so an array such as [/DeviceRGB] gives the same space as the
    // bare name, and further elements are ignored.
    if (auto device = ColorSpaceFromName(name.c_str())) {
        return device;
    }
    if (name == "CalGray") {
        return ParserCalGray(array);
    }
    if (name == "CalRGB") {
        return ParserCalRGB(array);
    }
    if (name == "ICCBased") {
        return ParserICCBased(array);
    }
    if (name == "Lab") {
        return ParserLab(array);
    }
    if (name == "Indexed" || name == "I") {
        return indexed(array, depth);
    }
    if (name == "DeviceN" || name == "Separation" || name == "Pattern") {
        // Element 2 of DeviceN and Separation is the alternate space; a pattern space keeps
        // its base there (ISO 32000-1, 8.6.6).
        Object element;
        if (array->arrayGetLength() > 2) {
            array->arrayGet(2, &element);
        } else {
            // Gives element a defined value when the array is short, so that isArray and free
            // below are valid on both branches.
            element.initNull();
        }
        std::unique_ptr<QVColorSpace> inner =
            element.isArray() ? fromArray(&element, depth + 1) : nullptr;
        element.free();
        // DeviceN answers with its alternate space itself, not a wrapper: over an ICCBased array
        // the result has the ICCBased model. Separation and Pattern share the wrapper below, whose
        // component count is the inner space's, or 0 without one.
        if (name == "DeviceN") {
            return inner;
        }
        auto pattern = makeSpace(QVColorModel::Pattern, inner ? inner->components : 0);
        pattern->base = std::move(inner);
        return pattern;
    }
    return nullptr;
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::ParserCalGray(Object* array)
{
    // The space exists before the array is checked, so a null array or a missing dictionary still
    // gives a usable CalGray with the default points and a gamma of 1.
    auto space = makeSpace(QVColorModel::CalGray, 1);
    Object dict;
    if (array != nullptr && array->isArray() && paramsDict(array, &dict)) {
        readNumbers(&dict, "WhitePoint", space->whitePoint, 3);
        readNumbers(&dict, "BlackPoint", space->blackPoint, 3);
        Object gamma;
        dict.dictLookup("Gamma", &gamma);
        if (gamma.isNum() && std::isfinite(gamma.getNum())) {
            // The single exponent fills all three slots, so 2.2 becomes {2.2, 2.2, 2.2} and gamma
            // can be read the same way as for CalRGB.
            space->gamma[0] = space->gamma[1] = space->gamma[2] = gamma.getNum();
        }
        gamma.free();
        dict.free();
    }
    return space;
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::ParserCalRGB(Object* array)
{
    auto space = makeSpace(QVColorModel::CalRGB, 3);
    Object dict;
    if (array != nullptr && array->isArray() && paramsDict(array, &dict)) {
        // Each key is read independently: a malformed Gamma keeps its default without affecting
        // the Matrix beside it.
        readNumbers(&dict, "WhitePoint", space->whitePoint, 3);
        readNumbers(&dict, "BlackPoint", space->blackPoint, 3);
        readNumbers(&dict, "Gamma", space->gamma, 3);
        readNumbers(&dict, "Matrix", space->matrix, 9);
        dict.free();
    }
    return space;
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::ParserLab(Object* array)
{
    auto space = makeSpace(QVColorModel::Lab, 3);
    // Without a Range, the one PDF gives: a* and b* from -100 to 100.
    space->range = {-100, 100, -100, 100};
    Object dict;
    if (array != nullptr && array->isArray() && paramsDict(array, &dict)) {
        readNumbers(&dict, "WhitePoint", space->whitePoint, 3);
        readNumbers(&dict, "BlackPoint", space->blackPoint, 3);
        // readNumbers writes four doubles through this pointer, so range must already have its
        // four default elements.
        readNumbers(&dict, "Range", space->range.data(), 4);
        dict.free();
    }
    return space;
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::ParserICCBased(Object* array)
{
    // Unlike the calibrated parsers, this one gives null when the array has no stream, as there is
    // neither a profile nor a component count to work from.
    if (array == nullptr || !array->isArray() || array->arrayGetLength() < 2) {
        return nullptr;
    }
    Object stream;
    array->arrayGet(1, &stream);
    if (!stream.isStream()) {
        stream.free();
        return nullptr;
    }
    // The dictionary belongs to the stream, so the stream object is freed only after the last
    // lookup through dict, the one for Range.
    Dict* dict = stream.getStream()->getDict();
    Object alternateName;
    dict->lookup("Alternate", &alternateName);
    Object n;
    dict->lookup("N", &n);
    const int components = n.isInt() ? n.getInt() : 0;
    n.free();
    std::unique_ptr<QVColorSpace> alternate =
        alternateName.isName() ? ColorSpaceFromName(alternateName.getName()) : nullptr;
    alternateName.free();
    // Reached when Alternate is absent, is not a name or is a name not known here. N then decides:
    // 4 gives CMYK, 1 gives gray, and anything else, including a missing N, gives RGB.
    if (!alternate) {
        alternate = components == 4   ? ColorSpaceFromName("DeviceCMYK")
                    : components == 1 ? ColorSpaceFromName("DeviceGray")
                                      : ColorSpaceFromName("DeviceRGB");
    }
    bool complete = false;
    std::vector<uint8_t> profile = streamBytes(stream.getStream(), kMaxTableBytes, &complete);
    // An unusable profile (no count of 1, 3 or 4 components, nothing read, cut short) leaves
    // the alternate space in its place.
    if (!complete || profile.empty() || (components != 1 && components != 3 && components != 4)) {
        stream.free();
        return alternate;
    }
    auto space = makeSpace(QVColorModel::ICCBased, components);
    // Each component starts with the range 0 to 1, so N = 3 gives {0, 1, 0, 1, 0, 1} before the
    // file's values are laid over it.
    for (int i = 0; i < components; ++i) {
        space->range.push_back(0);
        space->range.push_back(1);
    }
    Object range;
    dict->lookup("Range", &range);
    if (range.isArray()) {
        // A short Range replaces only the leading values and a long one is cut, at 6 entries for N
        // = 3. A bad entry is skipped on its own here, whereas readNumbers rejects the whole
        // array.
        const int count = std::min(range.arrayGetLength(), 2 * components);
        for (int i = 0; i < count; ++i) {
            Object item;
            range.arrayGet(i, &item);
            if (item.isNum() && std::isfinite(item.getNum())) {
                space->range[size_t(i)] = item.getNum();
            }
            item.free();
        }
    }
    range.free();
    space->profile = std::move(profile);
    space->alternate = std::move(alternate);
    stream.free();
    return space;
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::ParserIndexed(Object* array)
{
    return indexed(array, 0);
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::indexed(Object* array, int depth)
{
    if (array == nullptr || !array->isArray() || array->arrayGetLength() < 4) {
        return nullptr;
    }
    Object baseObject;
    array->arrayGet(1, &baseObject);
    // Going through fromObject lets the base be a bare name as well as an array; the added depth
    // is what stops an indexed space that names itself as its base.
    std::unique_ptr<QVColorSpace> base = fromObject(&baseObject, depth + 1);
    baseObject.free();
    Object high;
    array->arrayGet(2, &high);
    // The highest index is at most 255 (ISO 32000-1, 8.6.6.3).
    const int highIndex = high.isInt() ? std::max(0, std::min(high.getInt(), 255)) : 0;
    high.free();
    if (!base) {
        return nullptr;
    }
    auto space = makeSpace(QVColorModel::Indexed, 1);
    space->highIndex = highIndex;
    // One entry per index, each with a byte per base component: highIndex 255 over RGB needs 256 x
    // 3 = 768 bytes. A pattern base may have 0 components and is counted as 1, so needed is never
    // 0.
    const size_t needed = size_t(highIndex + 1) * size_t(std::max(base->components, 1));
    Object table;
    array->arrayGet(3, &table);
    // The length comes from getLength because table bytes may be zero. Extra bytes are cut but a
    // short table is not padded, so code indexing lookup must check its size.
    if (table.isString()) {
        GString* s = table.getString();
        const size_t n = std::min(size_t(s->getLength()), needed);
        space->lookup.assign(s->getCString(), s->getCString() + n);
    } else if (table.isStream()) {
        bool complete = false;
        // The complete flag is not consulted: the bytes read before a cut are kept, and needed is
        // far below the limit.
        space->lookup = streamBytes(table.getStream(), kMaxTableBytes, &complete);
        if (space->lookup.size() > needed) {
            space->lookup.resize(needed);
        }
    }
    table.free();
    space->base = std::move(base);
    return space;
}

std::unique_ptr<QVColorSpace> QVPDFColorSpaces::FunctionFromPDFStream(Stream*)
{
    return nullptr;
}
