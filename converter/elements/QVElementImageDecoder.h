#pragma once
// Decodes one image a page draws into straight-alpha RGBA pixels through the engine's own
// reader: its filters, colour spaces and image colour map. Applies the image's soft mask,
// stencil mask or colour-key mask as alpha. The colour space is the one the page draws the image
// in; without one, the image's own dictionary gives it: an ICCBased stream without "N" takes its
// alternate's space (DeviceGray when it has none); an image without a colour space is DeviceGray
// at 1 bit per component, else DeviceRGB. JPEG 2000 data keeps its codestream's depth whatever
// BitsPerComponent says.
//
// Colour keys compare the samples as stored, at every bit depth (16-bit samples included).
// Sizes are bounded before anything is allocated; a hostile stream gives false, never a crash.
// Stateless; the stream, dictionaries and colour spaces are borrowed and must belong to the
// calling thread's document.
#include <cstdint>
#include <vector>

class GfxColorSpace;
class Stream;

// How the image's data is stored: decoded by its filters alone, DCT (JPEG) or JPX (JPEG 2000).
enum class QVElementDataFormat { Raw, JPEG, JPEG2000 };

// One decoded picture: width × height pixels of R, G, B, A (straight alpha), top row first.
struct QVElementImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

class QVElementImageDecoder {
public:
    QVElementImageDecoder() = delete;

    // The data format of an image stream (its last filter).
    static QVElementDataFormat DataFormat(Stream* stream);

    // Whether the stream's dictionary has an "SMask" or "Mask" entry of any kind (the file name
    // then ends in "-Masked.png").
    static bool HasMaskEntry(Stream* stream);

    // Decodes the image stream with its mask. space (may be null) is the colour space the page
    // draws it in. False when the stream is not a usable image (a form, missing or bad size,
    // bits per component or colour space) or its data give not even one row (a filter that
    // cannot read them, such as an arithmetic-coded JPEG for the engine's DCT decoder).
    static bool Decode(Stream* stream, GfxColorSpace* space, QVElementImage* out);

    // Whether a JPEG image is written as its own bytes rather than decoded: DCT data without
    // an "SMask" or "Mask" entry, a Decode array or a ColorTransform of its decode parameters,
    // in DeviceGray, DeviceRGB or an ICCBased space over one of them. space as for Decode.
    static bool KeepsJPEGBytes(Stream* stream, GfxColorSpace* space);
};
