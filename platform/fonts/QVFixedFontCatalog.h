#pragma once
// A catalog of faces given one by one, for tests and for machines whose font set must not
// matter. Each face carries its names, an optional weight and its own advance table.
//
// Faces are added before the catalog is shared; afterwards it is only read, so any number of
// threads may use it.
#include <map>

#include "platform/fonts/QVFontCatalog.h"

class QVFixedFontCatalog : public QVFontCatalog {
public:
    struct Face {
        QVFontCatalogFace names;
        bool hasWeight = false;
        double weight = 0.0;
        int unitsPerEm = 2048;
        // Code point to advance in font units; a code point not listed has no glyph.
        std::map<uint32_t, int> advances;
    };

    // Appends a face; the path (with the face index) identifies it when measuring.
    void addFace(const Face& face);
    // Names the family whose first face stands for the interface font; without one, the first
    // face added.
    void setUserInterfaceFamily(const std::string& family) { interfaceFamily_ = family; }

    std::vector<QVFontCatalogFace> installedFaces() override;
    std::vector<QVFontFace> facesOfFamily(const char* family) override;
    bool userInterfaceFace(QVFontFace* out) override;
    bool sumAdvances(const QVFontFace& face, const uint32_t* codePoints, size_t count,
                     int64_t* sumUnits, int* unitsPerEm) override;

private:
    std::vector<Face> faces_;
    std::string interfaceFamily_;
};
