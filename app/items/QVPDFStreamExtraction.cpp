/*
 * Decodes an image stream of a PDF to RGBA and saves it as an image file at 72 dots per inch. The
 * extractPDFStream forms require the basic image entries and can take a named colour space from
 * the resources; extractPDFMaskStream skips both and chooses its own file in a new temporary
 * folder. All of them end in writeDecoded, which picks the file type from the stream's data
 * format.
 */
#include "app/items/QVPDFStreamExtraction.h"

#include <memory>

#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVPrivateTempFolder.h"
#include "converter/elements/QVElementImageDecoder.h"
#include "foundation/images/QVImageFileWriter.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/export/XPDFImageDictEntries.h"
#include "pdf/streams/Stream.h"

namespace {

// Extracted images carry this resolution in both directions.
constexpr double kExtractDpi = 72;

// Whether the dictionary has the entry under its name or its abbreviation.
bool hasEntry(Dict* dict, const char* key, const char* abbrev)
{
    Object obj;
    const bool present = !xpdfImageDictEntry(dict, key, abbrev, &obj)->isNull();
    obj.free();
    return present;
}

// The colour space the stream names, a named one taken from the resources; null when the
// stream's own entry is to be read by the decoder.
std::unique_ptr<GfxColorSpace> namedSpace(Dict* dict, Dict* colorSpaces)
{
    Object name;
    xpdfImageDictEntry(dict, "ColorSpace", "CS", &name);
    std::unique_ptr<GfxColorSpace> space;
    // Only a name can refer to the resources. A name not found there also leaves space null, and
    // the decoder then works from the stream's own entry.
    if (name.isName() && colorSpaces != nullptr) {
        Object resource;
        if (!colorSpaces->lookup(name.getName(), &resource)->isNull()) {
            space.reset(GfxColorSpace::parse(&resource));
        }
        resource.free();
    }
    name.free();
    return space;
}

float clampedQuality(float quality)
{
    // Zero, negative values and NaN all mean full quality: 0.5 stays 0.5, while 0, -1 and 3 become
    // 1.
    return quality > 0.0f ? (quality < 1.0f ? quality : 1.0f) : 1.0f;
}

bool writeDecoded(Stream* stream, GfxColorSpace* space, const std::string& path, float quality,
                  bool masked)
{
    QVElementImage image;
    if (!QVElementImageDecoder::Decode(stream, space, &image)) {
        return false;
    }
    const QVElementDataFormat format = QVElementImageDecoder::DataFormat(stream);
    QVImageFileType type = QVImageFileType::PNG;
    // A masked picture is saved as PNG whatever its source format, since JPEG has no alpha channel
    // to carry the mask. The extension of path is not consulted, so it may differ from the type
    // written.
    if (!masked && format == QVElementDataFormat::JPEG) {
        type = QVImageFileType::JPEG;
    } else if (!masked && format == QVElementDataFormat::JPEG2000) {
        type = QVImageFileType::JPEG2000;
    }
    QVImageFileWriter writer(type, QVImageResolution{kExtractDpi, kExtractDpi},
                             clampedQuality(quality));
    QVImageBuffer buffer;
    // The buffer only points into image, which must outlive the write call.
    buffer.pixels = image.rgba.data();
    buffer.width = image.width;
    buffer.height = image.height;
    buffer.stride = int64_t(image.width) * 4;
    return writer.write(buffer, path.c_str());
}

} // namespace

bool QVPDFStreamExtraction::extractPDFStream(Stream* stream, Dict* colorSpaces,
                                             const std::string& toFile, float jpegQuality, int)
{
    if (stream == nullptr || stream->getDict() == nullptr || toFile.empty()) {
        return false;
    }
    Dict* dict = stream->getDict();
    // All four entries are required, so a stencil mask, which PDF defines without a ColorSpace, is
    // refused before any decoding.
    if (!hasEntry(dict, "Width", "W") || !hasEntry(dict, "Height", "H") ||
        !hasEntry(dict, "BitsPerComponent", "BPC") || !hasEntry(dict, "ColorSpace", "CS")) {
        return false;
    }
    const std::unique_ptr<GfxColorSpace> space = namedSpace(dict, colorSpaces);
    return writeDecoded(stream, space.get(), toFile, jpegQuality,
                        QVElementImageDecoder::HasMaskEntry(stream));
}

bool QVPDFStreamExtraction::extractPDFStream(Stream* stream, const std::string& toFile,
                                             float jpegQuality)
{
    return extractPDFStream(stream, nullptr, toFile, jpegQuality, 1);
}

std::string QVPDFStreamExtraction::extractPDFMaskStream(Stream* stream)
{
    if (stream == nullptr || stream->getDict() == nullptr) {
        return std::string();
    }
    const char* name = "SMask.png";
    // The extension agrees with the type writeDecoded chooses because both come from DataFormat
    // and the call below passes masked as false. A change to one mapping must be made in the
    // other.
    switch (QVElementImageDecoder::DataFormat(stream)) {
    case QVElementDataFormat::JPEG:
        name = "SMask.jpeg";
        break;
    case QVElementDataFormat::JPEG2000:
        name = "SMask.jp2";
        break;
    default:
        break;
    }
    // A folder of its own: two masks, or two programs, never write the same file.
    const std::string folder =
        QVPrivateTempFolder::shared().subfolder("Mask-" + QVCUtilities::newUUIDString());
    if (folder.empty()) {
        return std::string();
    }
    const std::string path = folder + "/" + name;
    return writeDecoded(stream, nullptr, path, 1.0f, false) ? path : std::string();
}
