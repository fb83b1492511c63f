#include "platform/fonts/QVFixedFontCatalog.h"

#include <strings.h>

namespace {

QVFontFace measurableFace(const QVFixedFontCatalog::Face& face)
{
    QVFontFace out;
    out.path = face.names.path;
    out.faceIndex = face.names.faceIndex;
    out.hasWeight = face.hasWeight;
    out.weight = face.weight;
    return out;
}

bool sameAsciiCaseless(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

void QVFixedFontCatalog::addFace(const Face& face)
{
    faces_.push_back(face);
}

std::vector<QVFontCatalogFace> QVFixedFontCatalog::installedFaces()
{
    std::vector<QVFontCatalogFace> out;
    out.reserve(faces_.size());
    for (const Face& face : faces_) {
        out.push_back(face.names);
    }
    return out;
}

std::vector<QVFontFace> QVFixedFontCatalog::facesOfFamily(const char* family)
{
    std::vector<QVFontFace> out;
    if (!family || !*family) {
        return out;
    }
    for (const Face& face : faces_) {
        if (sameAsciiCaseless(face.names.family, family)) {
            out.push_back(measurableFace(face));
        }
    }
    return out;
}

bool QVFixedFontCatalog::userInterfaceFace(QVFontFace* out)
{
    for (const Face& face : faces_) {
        if (interfaceFamily_.empty() ||
            sameAsciiCaseless(face.names.family, interfaceFamily_.c_str())) {
            if (out) {
                *out = measurableFace(face);
            }
            return true;
        }
    }
    return false;
}

bool QVFixedFontCatalog::sumAdvances(const QVFontFace& face, const uint32_t* codePoints,
                                     size_t count, int64_t* sumUnits, int* unitsPerEm)
{
    for (const Face& candidate : faces_) {
        if (candidate.names.path != face.path || candidate.names.faceIndex != face.faceIndex) {
            continue;
        }
        if (candidate.unitsPerEm <= 0 || (count > 0 && !codePoints)) {
            return false;
        }
        int64_t sum = 0;
        for (size_t i = 0; i < count; ++i) {
            auto found = candidate.advances.find(codePoints[i]);
            if (found == candidate.advances.end()) {
                return false;
            }
            sum += found->second;
        }
        if (sumUnits) {
            *sumUnits = sum;
        }
        if (unitsPerEm) {
            *unitsPerEm = candidate.unitsPerEm;
        }
        return true;
    }
    return false;
}
