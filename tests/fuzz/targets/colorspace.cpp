// Colour spaces written in PDF syntax, up to the first NUL byte; the bytes after it are one row
// of image samples. Every space that parses converts a few colours, its default colour and,
// through an image colour map of each depth, the row.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void convert(GfxColorSpace* cs, GfxColor* c)
{
    GfxGray gray;
    GfxRGB rgb;
    GfxCMYK cmyk;
    cs->getGray(c, &gray);
    cs->getRGB(c, &rgb);
    cs->getCMYK(c, &cmyk);
}

} // namespace

VC_FUZZ_TARGET(colorspace)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > (1u << 20)) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    size_t textLen = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size;
    std::string text(bytes, textLen);
    std::vector<unsigned char> row;
    if (nul) {
        row.assign(data + textLen + 1, data + size);
    }

    Object obj;
    {
        Lexer* lexer = new Lexer(
            nullptr, new MemStream(&text[0], 0, static_cast<unsigned>(text.size()), nullptr));
        Parser parser(nullptr, lexer, 0);
        parser.getObj(&obj);
    }
    GfxColorSpace* cs = GfxColorSpace::parse(&obj);
    obj.free();
    if (!cs) {
        return 0;
    }
    GfxColor c;
    for (int i = 0; i < gfxColorMaxComps; ++i) {
        c.c[i] = (i * 40503) & 0x1ffff;
    }
    convert(cs, &c);
    cs->getDefaultColor(&c);
    convert(cs, &c);
    double low[gfxColorMaxComps], range[gfxColorMaxComps];
    cs->getDefaultRanges(low, range, 255);

    const int depths[] = {1, 2, 4, 8, 16};
    for (int bits : depths) {
        Object decode;
        decode.initNull();
        GfxImageColorMap map(bits, &decode, cs->copy());
        if (!map.isOk() || row.empty()) {
            continue;
        }
        // One byte per sample as ImageStream delivers them, masked to the depth.
        int step = map.colorSpace2 ? 1 : map.getNumPixelComps();
        int pixels = static_cast<int>(row.size()) / step;
        std::vector<unsigned char> in(row);
        if (bits < 8) {
            for (unsigned char& b : in) {
                b &= static_cast<unsigned char>((1 << bits) - 1);
            }
        }
        std::vector<unsigned char> out(static_cast<size_t>(pixels) * 4 + 4);
        map.getGrayByteLine(in.data(), out.data(), pixels);
        map.getRGBByteLine(in.data(), out.data(), pixels);
        map.getCMYKByteLine(in.data(), out.data(), pixels);
        GfxImageColorMap* copy = map.copy();
        if (pixels > 0) {
            GfxColor col;
            copy->getColor(in.data(), &col);
        }
        delete copy;
    }
    delete cs;
    return 0;
}
