#pragma once
// Helpers of the image, form, shading and annotation tests: a consumer that records what the
// image reports carry (masks, colour keys, mattes) and the state's form fields, over the
// interpreter harness.
#include <string>
#include <vector>

#include "pdf/scan/color/GfxImageColorMap.h"
#include "tests/pdf/scan/interpreter/GfxTestSupport.h"

namespace xobjtest {

inline std::string join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : " | ") + p;
    }
    return out;
}

// 0..255 of a 16.16 colour component.
inline int byteOf(int c)
{
    return (c * 255 + 0x8000) >> 16;
}

// "image 2x3 Im1 bits 8 comps 3 key 0-10,5-5,0-0", "mask Im1 invert 1",
// "masked Im1 mask 4x4 invert 0", "softmasked Im1 mask 2x2 matte 0.5,0.5,0.5".
class ImageConsumer : public gfxtest::RecordingConsumer {
public:
    void didScanImage(GfxState* state, Object*, Stream*, int width, int height,
                      GfxImageColorMap* colorMap, int* maskColors, int inlineImg,
                      char* itemName) override
    {
        std::string line = "image " + std::to_string(width) + "x" + std::to_string(height) + " " +
                           itemName + " bits " + std::to_string(colorMap->getBits()) + " comps " +
                           std::to_string(colorMap->getNumPixelComps());
        if (inlineImg) {
            line += " inline";
        }
        if (maskColors) {
            line += " key ";
            for (int i = 0; i < colorMap->getNumPixelComps(); ++i) {
                line += (i ? "," : "") + std::to_string(maskColors[2 * i]) + "-" +
                        std::to_string(maskColors[2 * i + 1]);
            }
        }
        record(line, state);
    }
    void didScanImageMasked(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*, Stream*,
                            int maskWidth, int maskHeight, GfxImageColorMap*, int maskInvert,
                            char* itemName) override
    {
        record(std::string("masked ") + itemName + " mask " + std::to_string(maskWidth) + "x" +
                   std::to_string(maskHeight) + " invert " + std::to_string(maskInvert),
               state);
    }
    void didScanImageMaskedSoft(GfxState* state, Object*, Stream*, int, int,
                                GfxImageColorMap* colorMap, Stream*, int maskWidth, int maskHeight,
                                GfxImageColorMap*, double* matte, char* itemName) override
    {
        std::string line = std::string("softmasked ") + itemName + " mask " +
                           std::to_string(maskWidth) + "x" + std::to_string(maskHeight);
        if (matte) {
            line += " matte ";
            for (int i = 0; i < colorMap->getNumPixelComps(); ++i) {
                line += (i ? "," : "") + gfxtest::num(matte[i]);
            }
        }
        record(line, state);
    }
    void didScanImageMask(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*,
                          int invert, int inlineImg, GfxRGB fill, char* itemName) override
    {
        record(std::string("mask ") + itemName + " invert " + std::to_string(invert) +
                   (inlineImg ? " inline" : "") + " fill " + std::to_string(byteOf(fill.r)) + "," +
                   std::to_string(byteOf(fill.g)) + "," + std::to_string(byteOf(fill.b)),
               state);
    }
};

// The harness with its reports going to an ImageConsumer.
class XObjectHarness : public gfxtest::GfxHarness {
public:
    explicit XObjectHarness(const std::string& resourcesText = "<< /XObject << >> >>")
        : gfxtest::GfxHarness(resourcesText)
    { }
    const std::vector<std::string>& runContent(const std::string& content)
    {
        gfx()->setConsumer(&images);
        run(content);
        return images.lines;
    }
    ImageConsumer images;
};

// "a b c d e f" of the state's CTM.
inline std::string ctmOf(GfxState* s)
{
    std::string out;
    for (int i = 0; i < 6; ++i) {
        out += (i ? " " : "") + gfxtest::num(s->ctm[i]);
    }
    return out;
}

} // namespace xobjtest
