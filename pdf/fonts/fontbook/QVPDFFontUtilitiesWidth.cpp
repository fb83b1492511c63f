#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilitiesInternal.h"

namespace {

// The text's code points; false when a byte sequence is not a character (it has no glyph).
bool decodeCodePoints(const char* text, std::vector<uint32_t>* out)
{
    const char* cursor = text;
    while (*cursor) {
        const uint32_t c = qv_decode_utf8(&cursor);
        if (c == 0) {
            return false;
        }
        out->push_back(c);
    }
    return true;
}

} // namespace

bool CreateFontWithClosestWeight(const std::vector<QVFontFace>& faces, double weight, double size,
                                 QVPDFMeasureFont* out)
{
    if (faces.empty()) {
        return false;
    }
    const QVFontFace* best = nullptr;
    double bestDistance = 0;
    for (const QVFontFace& face : faces) {
        if (!face.hasWeight || !std::isfinite(face.weight)) {
            continue;
        }
        const double distance = std::fabs(face.weight - weight);
        if (!best || distance < bestDistance) {
            best = &face;
            bestDistance = distance;
        }
    }
    if (!best) {
        best = &faces.front();
    }
    if (out) {
        out->face = *best;
        out->size = size;
    }
    return true;
}

bool CreateCTFontWithBold(const char* name, bool bold, double size, QVPDFMeasureFont* out)
{
    QVFontCatalog* catalog = _QVPDFFontUtilities_Catalog();
    if (name) {
        const std::vector<QVFontFace> faces = catalog->facesOfFamily(name);
        if (CreateFontWithClosestWeight(faces, bold ? 0.4 : 0.0, size, out)) {
            return true;
        }
    }
    QVFontFace face;
    if (!catalog->userInterfaceFace(&face)) {
        return false;
    }
    if (out) {
        out->face = face;
        out->size = size;
    }
    return true;
}

float QVPDFFontUtilities::SystemFont_GetFontWidthForString(QVString* fontName, float fontSize,
                                                           bool bold, QVString* text)
{
    const char* name = QVString::CharsOf(fontName);
    const char* chars = QVString::CharsOf(text);
    QV_LOG("SystemFont_GetFontWidthForString(fontSizeA=%f): %s", fontSize, name ? name : "(null)");
    if (!_qv_font_name_has_characters(name, 2) || !_qv_font_name_has_characters(chars, 1)) {
        return 0.0f;
    }
    if (!std::isfinite(fontSize)) {
        return 0.0f;
    }
    QVPDFMeasureFont font;
    if (!CreateCTFontWithBold(name, bold, fontSize, &font)) {
        return 0.0f;
    }
    std::vector<uint32_t> codePoints;
    codePoints.reserve(std::strlen(chars));
    if (!decodeCodePoints(chars, &codePoints)) {
        return 0.0f;
    }
    int64_t sum = 0;
    int unitsPerEm = 0;
    if (!_QVPDFFontUtilities_Catalog()->sumAdvances(font.face, codePoints.data(), codePoints.size(),
                                                    &sum, &unitsPerEm) ||
        unitsPerEm <= 0) {
        return 0.0f;
    }
    const double width = static_cast<double>(fontSize) * static_cast<double>(sum) / unitsPerEm;
    return std::isfinite(width) ? static_cast<float>(width) : 0.0f;
}
