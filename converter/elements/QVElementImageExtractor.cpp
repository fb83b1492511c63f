#include "converter/elements/QVElementImageExtractor.h"

#include <cstdio>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVSafeFileName.h"
#include "foundation/images/QVImageFileWriter.h"
#include "pdf/document/Page.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/Stream.h"

namespace {

// The XObject name's share of a file name: well inside one directory entry (255 bytes) with
// the page number, a distinguishing number and "-Masked.png".
constexpr size_t kNameBytes = 200;
// Extracted images carry the resolution the platform's writer was given.
constexpr double kImageDpi = 72;

float writerQuality(float quality)
{
    if (!(quality > 0.0f)) {
        return 1.0f;
    }
    return quality > 1.0f ? 1.0f : quality;
}

} // namespace

std::string QVElementImageExtractor::FileName(int pageNumber, const char* xobjectName,
                                              QVElementDataFormat format, bool masked,
                                              std::set<std::string>& taken)
{
    char safe[kNameBytes + 1];
    QVMakeSafeFileName(xobjectName, "Im", safe, sizeof safe);
    const std::string base = std::to_string(pageNumber) + "-" + safe;
    std::string name = base;
    for (int n = 2; !taken.insert(name).second; ++n) {
        name = base + "_" + std::to_string(n);
    }
    if (masked) {
        return name + "-Masked.png";
    }
    switch (format) {
    case QVElementDataFormat::JPEG:
        return name + ".jpeg";
    case QVElementDataFormat::JPEG2000:
        return name + ".jp2";
    default:
        return name + ".png";
    }
}

bool QVElementImageExtractor::ExtractPage(Page* page, float quality, const std::string& folder,
                                          const std::atomic<bool>* cancel,
                                          std::vector<QVElementExtracted>* written)
{
    Dict* resources = page ? page->getResourceDict() : nullptr;
    if (!resources) {
        return false;
    }
    Object xobjects;
    if (!resources->lookup("XObject", &xobjects)->isDict()) {
        xobjects.free();
        return false;
    }
    Dict* dict = xobjects.getDict();
    std::set<std::string> taken;
    for (int i = 0; i < dict->getLength(); ++i) {
        if (cancel && cancel->load()) {
            break;
        }
        const char* name = dict->getKey(i);
        Object value;
        if (!dict->getVal(i, &value)->isStream()) {
            value.free();
            continue;
        }
        Stream* stream = value.getStream();
        const bool masked = QVElementImageDecoder::HasMaskEntry(stream);
        const QVElementDataFormat format = QVElementImageDecoder::DataFormat(stream);
        // The name is taken before decoding so that a name stays the same whatever happens to
        // the images before it.
        const std::string path =
            folder + "/" + FileName(page->getNum(), name, format, masked, taken);
        QVElementImage image;
        const bool decoded = QVElementImageDecoder::Decode(stream, resources, &image);
        value.free();
        if (!decoded) {
            continue;
        }
        QVImageFileType type = QVImageFileType::PNG;
        if (!masked && format == QVElementDataFormat::JPEG) {
            type = QVImageFileType::JPEG;
        } else if (!masked && format == QVElementDataFormat::JPEG2000) {
            type = QVImageFileType::JPEG2000;
        }
        QVImageFileWriter writer(type, QVImageResolution{kImageDpi, kImageDpi},
                                 writerQuality(quality));
        QVImageBuffer buffer;
        buffer.pixels = image.rgba.data();
        buffer.width = image.width;
        buffer.height = image.height;
        buffer.stride = int64_t(image.width) * 4;
        if (!writer.write(buffer, path.c_str())) {
            QV_LOG("Failed to write the image %s: %s", path.c_str(), writer.failureText());
            continue;
        }
        written->push_back({name, path});
    }
    xobjects.free();
    return true;
}
