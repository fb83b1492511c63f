#pragma once
// One image stream of a PDF written as an image file, for the program: the stream is decoded
// with its mask by the engine's image decoder and written at 72 dots per inch. Masks never go
// through a shared file: a mask written on its own goes into a fresh folder of the process's
// private temporary folder. Runs on the caller's thread; the streams and dictionaries belong to
// the caller's open document.
#include <string>

class Dict;
class Stream;

class QVPDFStreamExtraction {
public:
    QVPDFStreamExtraction() = delete;

    // Writes the image stream at toFile: PNG when it has an "SMask" or "Mask" entry (the mask as
    // alpha) or raw samples, JPEG at jpegQuality (0..1) for JPEG data, JPEG 2000 for JPEG 2000
    // data. The stream must state its width, height, bits per component and colour space (also
    // abbreviated); a named colour space is looked up in colorSpaces (may be null), the page's
    // colour-space resources. False for anything else, data that do not decode, or a failed
    // write (an earlier file at toFile is then left as it was). The orientation is not written:
    // the pixels are kept as stored.
    static bool extractPDFStream(Stream* stream, Dict* colorSpaces, const std::string& toFile,
                                 float jpegQuality, int exifOrientation);
    static bool extractPDFStream(Stream* stream, const std::string& toFile, float jpegQuality);

    // Writes a mask stream (an SMask or a stencil Mask) at quality 1 as "SMask.png", "SMask.jpeg"
    // or "SMask.jp2" by its data format, in a new folder of the private temporary folder, and
    // answers the path; empty when it cannot be decoded or written.
    static std::string extractPDFMaskStream(Stream* stream);
};
