#include "converter/elements/QVElementImageExtractor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVReplacingFile.h"
#include "foundation/files/QVSafeFileName.h"
#include "foundation/images/QVImageFileWriter.h"
#include "pdf/document/Page.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "pdf/streams/Stream.h"

namespace {

// The image name's share of a file name: well inside one directory entry (255 bytes) with
// the page number, a distinguishing number and "-Masked.png".
constexpr size_t kNameBytes = 200;
// Extracted images carry the resolution the platform's writer was given.
constexpr double kImageDpi = 72;
// JPEG bytes are copied in blocks of this size, never held whole.
constexpr int kCopyBlock = 64 * 1024;

const char* const kExtensions[] = {".jpeg", ".png", ".jp2"};

float writerQuality(float quality)
{
    if (!(quality > 0.0f)) {
        return 1.0f;
    }
    return quality > 1.0f ? 1.0f : quality;
}

enum class Copy { Written, NotJPEG, Failed };

// The DCT stream's data as the earlier filters give it, which is the JPEG file, into path.
// NotJPEG (nothing written) when the data do not begin with a JPEG's start-of-image marker.
Copy copyJPEG(Stream* dct, const std::string& path)
{
    Stream* data = dct->getNextStream();
    if (data == nullptr) {
        return Copy::NotJPEG;
    }
    data->reset();
    std::vector<char> block(kCopyBlock);
    int n = data->getBlock(block.data(), kCopyBlock);
    if (n < 2 || static_cast<unsigned char>(block[0]) != 0xFF ||
        static_cast<unsigned char>(block[1]) != 0xD8) {
        data->close();
        return Copy::NotJPEG;
    }
    QVReplacingFile file(path);
    while (file.ok() && n > 0) {
        if (std::fwrite(block.data(), 1, size_t(n), file.stream()) != size_t(n)) {
            file.fail(errno != 0 ? errno : EIO);
        }
        n = data->getBlock(block.data(), kCopyBlock);
    }
    data->close();
    if (!file.commit()) {
        QV_LOG("Failed to write the image %s: %s", path.c_str(), strerror(errno));
        return Copy::Failed;
    }
    return Copy::Written;
}

// Writes each image the scanner reports as drawn, taking it over so that the scanner exports
// nothing of its own.
class DrawnImageWriter : public XPDFScannerDelegate {
public:
    DrawnImageWriter(Page* page, float quality, const std::string& folder,
                     const std::atomic<bool>* cancel, std::vector<QVElementExtracted>* written,
                     std::vector<std::string>* leftOut)
        : page_(page), quality_(quality), folder_(folder), cancel_(cancel), written_(written),
          leftOut_(leftOut)
    { }

    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override { }

    bool XPDFScannerDelegate_willScanImage(XPDFScanner*, GfxState*, Object*, Stream* str,
                                           GfxImageColorMap* colorMap, bool inlineImg,
                                           const char* itemName) override
    {
        if (cancel_ != nullptr && cancel_->load()) {
            return false;
        }
        const std::string name = itemName != nullptr ? itemName : "";
        GfxColorSpace* space = colorMap != nullptr ? colorMap->getColorSpace() : nullptr;
        if (!write(str, space, inlineImg, name) && leftOut_ != nullptr) {
            leftOut_->push_back(name);
        }
        return false;
    }

private:
    bool write(Stream* stream, GfxColorSpace* space, bool inlineImg, const std::string& name)
    {
        if (stream == nullptr || stream->getDict() == nullptr) {
            return false;
        }
        const bool masked = QVElementImageDecoder::HasMaskEntry(stream);
        const QVElementDataFormat format = QVElementImageDecoder::DataFormat(stream);
        // The name is taken before decoding so that a name stays the same whatever happens to
        // the images before it.
        const std::string path = folder_ + "/" +
                                 QVElementImageExtractor::FileName(page_->getNum(), name.c_str(),
                                                                   format, masked, taken_);
        // An inline image's data end where the content says "EI", which only the interpreter
        // knows: it is decoded instead.
        if (!inlineImg && QVElementImageDecoder::KeepsJPEGBytes(stream, space)) {
            const Copy copied = copyJPEG(stream, path);
            if (copied == Copy::Written) {
                written_->push_back({name, path});
            }
            if (copied != Copy::NotJPEG) {
                return copied == Copy::Written;
            }
        }
        QVElementImage image;
        if (!QVElementImageDecoder::Decode(stream, space, &image)) {
            QV_LOG("The image %s of page %d could not be decoded", name.c_str(), page_->getNum());
            return false;
        }
        QVImageFileType type = QVImageFileType::PNG;
        if (!masked && format == QVElementDataFormat::JPEG) {
            type = QVImageFileType::JPEG;
        } else if (!masked && format == QVElementDataFormat::JPEG2000) {
            type = QVImageFileType::JPEG2000;
        }
        QVImageFileWriter writer(type, QVImageResolution{kImageDpi, kImageDpi},
                                 writerQuality(quality_));
        QVImageBuffer buffer;
        buffer.pixels = image.rgba.data();
        buffer.width = image.width;
        buffer.height = image.height;
        buffer.stride = int64_t(image.width) * 4;
        if (!writer.write(buffer, path.c_str())) {
            QV_LOG("Failed to write the image %s: %s", path.c_str(), writer.failureText());
            return false;
        }
        written_->push_back({name, path});
        return true;
    }

    Page* page_;
    float quality_;
    std::string folder_;
    const std::atomic<bool>* cancel_;
    std::vector<QVElementExtracted>* written_;
    std::vector<std::string>* leftOut_;
    std::set<std::string> taken_;
};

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
        return name + kExtensions[0];
    case QVElementDataFormat::JPEG2000:
        return name + kExtensions[2];
    default:
        return name + kExtensions[1];
    }
}

bool QVElementImageExtractor::IsFileName(const std::string& name)
{
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') {
        ++digits;
    }
    if (digits == 0 || digits >= name.size() || name[digits] != '-') {
        return false;
    }
    for (const char* extension : kExtensions) {
        const size_t length = std::strlen(extension);
        if (name.size() <= digits + 1 + length ||
            name.compare(name.size() - length, length, extension) != 0) {
            continue;
        }
        // What QVMakeSafeFileName leaves: ASCII letters, digits, '-', '_', '.' and the bytes of
        // other scripts' letters.
        for (size_t i = digits + 1; i < name.size() - length; ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            const bool ascii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
            if (!ascii && c < 0x80) {
                return false;
            }
        }
        return true;
    }
    return false;
}

bool QVElementImageExtractor::ExtractPage(Page* page, float quality, const std::string& folder,
                                          std::atomic<bool>* cancel,
                                          std::vector<QVElementExtracted>* written,
                                          std::vector<std::string>* leftOut)
{
    if (page == nullptr || written == nullptr) {
        return false;
    }
    DrawnImageWriter writer(page, quality, folder, cancel, written, leftOut);
    // No work folder: the scanner exports nothing of its own.
    XPDFScanner scanner(&writer, nullptr, cancel);
    return scanner.scanPageAtIndex(page, page->getNum() - 1, false, true) == kXPDFScanDone;
}
