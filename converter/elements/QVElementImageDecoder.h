#pragma once
// Decodes one image XObject of a page into straight-alpha RGBA pixels through the engine's own
// reader: its filters, colour spaces and image colour map. Applies the image's soft mask,
// stencil mask or colour-key mask as alpha. Colour spaces named in the page's resources are
// resolved there; an ICCBased stream without "N" takes its alternate's space (DeviceGray when it
// has none); an image without a colour space is DeviceGray at 1 bit per component, else
// DeviceRGB. JPEG 2000 data keeps its codestream's depth whatever BitsPerComponent says.
//
// Colour keys compare the samples as stored, at every bit depth (16-bit samples included).
// Sizes are bounded before anything is allocated; a hostile stream gives false, never a crash.
// Stateless; the stream and dictionaries are borrowed and must belong to the calling thread's
// document.
#include <cstdint>
#include <vector>

class Dict;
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

    // Decodes the image stream with its mask. resources (may be null) resolves named colour
    // spaces. False when the stream is not a usable image (a form, missing or bad size, bits
    // per component, colour space or data).
    static bool Decode(Stream* stream, Dict* resources, QVElementImage* out);
};
