#include "xlsx/runs/QVExcelRunText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "foundation/writers/QVXMLSafeText.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/runs/QVExcelCellText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

// Spreadsheet programs render sizes below 6 points as unreadable dots.
constexpr double kMinimumFontSize = 6.0;

// Byte length of the white-space or line-end character at text[i], or 0 when there is none.
// The same characters as the foundation's white-space-and-newline set with its Unicode
// members: ASCII blank, tab, line ends, VT, FF, U+00A0, U+2000..U+200D, U+2028, U+2029,
// U+205F and U+3000.
size_t spaceLength(const unsigned char* text, size_t i, size_t length)
{
    const unsigned char c = text[i];
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) {
        return 1;
    }
    if (c == 0xC2 && i + 1 < length && text[i + 1] == 0xA0) {
        return 2;
    }
    if (i + 2 >= length) {
        return 0;
    }
    const unsigned char c1 = text[i + 1];
    const unsigned char c2 = text[i + 2];
    if (c == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8D) || c2 == 0xA8 || c2 == 0xA9)) {
        return 3;
    }
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) {
        return 3;
    }
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) {
        return 3;
    }
    return 0;
}

// The size as "%0.0f" writes it, without going through printf: a whole number rounded to
// nearest with halves to even. False for sizes too large to be font sizes, which take the
// printf road.
bool formatWholeSize(double size, char* out, size_t outSize)
{
    if (!(size >= 0.0 && size < 1e9)) {
        return false;
    }
    const long long whole = std::llrint(size);
    const auto result = std::to_chars(out, out + outSize - 1, whole);
    if (result.ec != std::errc()) {
        return false;
    }
    *result.ptr = '\0';
    return true;
}

// The part of the text left after trimming, as [begin, end).
void trimmedRange(const char* text, size_t length, bool trimLeft, bool trimRight, size_t* begin,
                  size_t* end)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t first = 0;
    if (trimLeft) {
        while (first < length) {
            const size_t n = spaceLength(bytes, first, length);
            if (n == 0) {
                break;
            }
            first += n;
        }
    }
    size_t last = length;
    if (trimRight) {
        // Forward walk: spaces are only recognised at their lead byte, so every other byte
        // extends the kept part to the end of its own sequence.
        last = first;
        size_t i = first;
        while (i < length) {
            const size_t n = spaceLength(bytes, i, length);
            if (n == 0) {
                ++i;
                last = i;
            } else {
                i += n;
            }
        }
    }
    *begin = first;
    *end = last;
}

} // namespace

QVExcelRunText::QVExcelRunText() : text(new QVString()), runProperty(new QVExcelRunTextProperty())
{ }

QVExcelRunText::QVExcelRunText(QVExcelRunText* other) : QVExcelRunText()
{
    if (!other) {
        return;
    }
    QVReleaseAndClear(text);
    text = other->text ? other->text->copy() : new QVString();
    QVReleaseAndClear(runProperty);
    runProperty = new QVExcelRunTextProperty(other->runProperty);
    Width = other->Width;
    columnIndex = other->columnIndex;
    rowIndex = other->rowIndex;
    columnSpan = other->columnSpan;
    rowSpan = other->rowSpan;
    pdfScanIndex = other->pdfScanIndex;
}

QVExcelRunText::~QVExcelRunText()
{
    QVReleaseAndClear(text);
    QVReleaseAndClear(runProperty);
    std::free(description_);
}

QVExcelRunText* QVExcelRunText::copy()
{
    return new QVExcelRunText(this);
}

QVExcelRunText* QVExcelRunText::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelRunText::idClassName()
{
    return typeid(QVExcelRunText*).name();
}

const char* QVExcelRunText::className()
{
    return "QVExcelRunText";
}

const char* QVExcelRunText::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return QVObject::descriptionN(level);
    }
    char* indent = _newTabSpace(level);
    const QVColor* color = runProperty->color;
    char colorText[64];
    std::snprintf(colorText, sizeof(colorText), "%0.2f, %0.2f, %0.2f",
                  color ? color->components[0] : 0.0, color ? color->components[1] : 0.0,
                  color ? color->components[2] : 0.0);
    const char* body = static_cast<const char*>(*text);
    const char* format = "%s<%s 0x%p>(pdfScanIndex:%d, yTop:%0.2f, yBottom:%0.2f, yBase:%0.2f, "
                         "Width:%0.2f, xLeft:%0.2f, xRight:%0.2f), (color:%s), (rowIndex:%d+%d, "
                         "columnIndex:%d+%d), Text=[%s]";
    const int needed = std::snprintf(nullptr, 0, format, indent ? indent : "", idClassName(),
                                     static_cast<void*>(this), pdfScanIndex, yTop, yBottom, yBase,
                                     Width, xLeft, xRight, colorText, rowIndex, rowSpan,
                                     columnIndex, columnSpan, body ? body : "");
    std::free(description_);
    description_ = nullptr;
    if (needed >= 0) {
        description_ = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1));
        if (description_) {
            std::snprintf(description_, static_cast<size_t>(needed) + 1, format,
                          indent ? indent : "", idClassName(), static_cast<void*>(this),
                          pdfScanIndex, yTop, yBottom, yBase, Width, xLeft, xRight, colorText,
                          rowIndex, rowSpan, columnIndex, columnSpan, body ? body : "");
        }
    }
    std::free(indent);
    return description_ ? description_ : idClassName();
}

void QVExcelRunText::setText(QVString* newText)
{
    if (newText == text) {
        return;
    }
    QVString* replacement = newText ? newText->retain() : new QVString();
    QVReleaseAndClear(text);
    text = replacement;
}

void QVExcelRunText::setRunProperty(QVExcelRunTextProperty* property)
{
    if (property == runProperty) {
        return;
    }
    QVExcelRunTextProperty* replacement =
        property ? property->retain() : new QVExcelRunTextProperty();
    QVReleaseAndClear(runProperty);
    runProperty = replacement;
}

bool QVExcelRunText::isDuplicateRunText(QVExcelRunText* other)
{
    if (!other) {
        return false;
    }
    return std::fabs(xLeft - other->xLeft) <= 1.5f && std::fabs(yBase - other->yBase) <= 1.0f &&
           runProperty->isEqualToRPr(other->runProperty) && text->isEqualToString(other->text);
}

void QVExcelRunText::writeWithXMLWriter(QVXMLFileWriter* writer, bool trimLeft, bool trimRight)
{
    writeRichRun(writer, trimLeft, trimRight, false, QVExcelOptionValues());
}

bool QVExcelRunText::writeRichRun(QVXMLFileWriter* writer, bool trimLeft, bool trimRight,
                                  bool leadingBlank, const QVExcelOptionValues& options, long* room)
{
    if (!writer) {
        return true;
    }
    const char* raw = static_cast<const char*>(*text);
    const size_t rawLength = raw ? static_cast<size_t>(text->byteLength()) : 0;
    size_t begin = 0;
    size_t end = rawLength;
    if (trimLeft || trimRight) {
        trimmedRange(raw, rawLength, trimLeft, trimRight, &begin, &end);
    }
    // The blank goes in front of the text before it is trimmed at the end, so a run that
    // trims to nothing at the end of its cell stays nothing.
    const bool blank = leadingBlank && !(trimRight && begin == end);
    if (begin == end && !blank) {
        QV_LOG("QVExcelRunText: nothing to write for [%s]", raw ? raw : "");
        return true;
    }

    std::string content;
    const char* written;
    if (!blank && begin == 0 && end == rawLength) {
        written = QVXMLSafeText::safeText(raw ? raw : "", rawLength, content);
    } else {
        if (blank) {
            content.push_back(' ');
        }
        QVXMLSafeText::appendMended(raw + begin, end - begin, content);
        written = content.c_str();
    }
    bool whole = true;
    if (room != nullptr) {
        // Counted on the mended text, which is what the cell receives.
        const size_t length = written == content.c_str() ? content.size() : rawLength;
        const size_t keep = QVExcelCellText::fittingPrefix(written, length, room);
        if (keep < length) {
            whole = false;
            std::string cut(written, keep);
            content.swap(cut);
            written = content.c_str();
        }
        if (keep == 0) {
            return whole;
        }
    }

    const QVExcelRunTextProperty* property = runProperty;
    double size =
        options.needDefaultFontSize ? QVExcelUtilities::defaultFontSize() : property->fontSize;
    if (!(size >= kMinimumFontSize)) {
        size = kMinimumFontSize; // also catches a NaN size
    }
    int rgb[3];
    property->rgbBytes(rgb);

    std::string fontStorage;
    const char* fontName = QVExcelUtilities::defaultFontNameChars();
    if (!options.needDefaultFontName && property->fontName &&
        property->fontName->byteLength() > 0) {
        fontName = QVXMLSafeText::safeText(static_cast<const char*>(*property->fontName),
                                           static_cast<size_t>(property->fontName->byteLength()),
                                           fontStorage);
    }

    writer->writeStartElement("r");
    writer->writeStartElement("rPr");
    writer->writeStartElement("sz");
    char sizeText[24];
    if (formatWholeSize(size, sizeText, sizeof(sizeText))) {
        writer->writeAttribute("val", sizeText);
    } else {
        writer->writeAttributeFormat("val", "%0.0f", size);
    }
    writer->writeEndElement();
    writer->writeStartElement("color");
    // "FF%02x%02x%02x", spelled out: this runs once for every run of every cell.
    static const char kHex[] = "0123456789abcdef";
    char colorText[9] = {'F', 'F'};
    for (int i = 0; i < 3; ++i) {
        colorText[2 + 2 * i] = kHex[(rgb[i] >> 4) & 0xF];
        colorText[3 + 2 * i] = kHex[rgb[i] & 0xF];
    }
    colorText[8] = '\0';
    writer->writeAttribute("rgb", colorText);
    writer->writeEndElement();
    writer->writeStartElement("rFont");
    writer->writeAttribute("val", fontName);
    writer->writeEndElement();
    if (property->bold) {
        writer->writeStartElement("b");
        writer->writeAttribute("val", "1");
        writer->writeEndElement();
    }
    if (property->italic) {
        writer->writeStartElement("i");
        writer->writeAttribute("val", "1");
        writer->writeEndElement();
    }
    writer->writeEndElement(); // rPr
    writer->writeStartElement("t");
    writer->writeAttribute("xml:space", "preserve");
    writer->writeCharacters(written);
    writer->writeEndElement(); // t
    writer->writeEndElement(); // r
    return whole;
}
