/*
 * Gives the option records their defaults and copies them, accepting a null source. The Word and
 * Excel records hold no character arrays and are assigned whole. The image, element and OCR
 * records start from their default constructor and then copy each field, sending text through the
 * bounded helper. A field added to one of those three must also be added to its copy constructor,
 * or copies keep the default.
 */
#include "converter/base/options/QVPDFFormatOptions.h"

#include "foundation/text/QVCharString.h"

namespace {

// Copies a fixed character field of the same size, bounded by the source field's own size so
// that an unterminated source is never read past its end.
template <size_t N> void copyField(char (&dst)[N], const char (&src)[N])
{
    qv_utf8_copy_n(dst, N, src, N);
}

template <size_t N> void setField(char (&dst)[N], const char* text)
{
    qv_utf8_copy(dst, N, text);
}

} // namespace

QVPDF2WordOptions::QVPDF2WordOptions(const QVPDF2WordOptions* other)
{
    if (other != nullptr) {
        *this = *other;
    }
}

QVPDF2ExcelOptions::QVPDF2ExcelOptions(const QVPDF2ExcelOptions* other)
{
    if (other != nullptr) {
        *this = *other;
    }
}

QVPDF2ImageOptions::QVPDF2ImageOptions()
{
    // The array has no initialiser in the class, so without this its bytes would be indeterminate.
    setField(namePrefix, "IMG");
}

QVPDF2ImageOptions::QVPDF2ImageOptions(const QVPDF2ImageOptions* other) : QVPDF2ImageOptions()
{
    // The delegated constructor has already set every default, so a null source needs nothing
    // more.
    if (other != nullptr) {
        dpi = other->dpi;
        formatIndex = other->formatIndex;
        quality = other->quality;
        copyField(namePrefix, other->namePrefix);
        zipOutput = other->zipOutput;
    }
}

QVPDF2ElementOptions::QVPDF2ElementOptions()
{
    setField(namePrefix, "IMG");
}

QVPDF2ElementOptions::QVPDF2ElementOptions(const QVPDF2ElementOptions* other)
    : QVPDF2ElementOptions()
{
    if (other != nullptr) {
        zipOutput = other->zipOutput;
        quality = other->quality;
        copyField(namePrefix, other->namePrefix);
    }
}

QVPDFOCROptions::QVPDFOCROptions()
{
    setField(language, "eng");
}

QVPDFOCROptions::QVPDFOCROptions(const QVPDFOCROptions* other) : QVPDFOCROptions()
{
    if (other != nullptr) {
        dpi = other->dpi;
        preprocessing = other->preprocessing;
        reserved = other->reserved;
        engineMode = other->engineMode;
        copyField(language, other->language);
        minConfidence = other->minConfidence;
    }
}
