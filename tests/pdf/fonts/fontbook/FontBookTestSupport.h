#pragma once
// A fixed set of installed fonts for the font-name services, installed for one test and
// forgotten after it, and small helpers for QVString arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "platform/fonts/QVFixedFontCatalog.h"

namespace fontbook_test {

inline QVFixedFontCatalog::Face MakeFace(const char* family, const char* style,
                                         const char* fullName, const char* postScriptName,
                                         double weight = 0.0, std::map<uint32_t, int> advances = {})
{
    QVFixedFontCatalog::Face face;
    face.names.family = family;
    face.names.style = style;
    face.names.fullName = fullName;
    face.names.postScriptName = postScriptName;
    face.names.path = std::string("/fixed/") + fullName + ".ttf";
    face.hasWeight = true;
    face.weight = weight;
    face.advances = std::move(advances);
    return face;
}

// Arial (A and B advance 1,366 of 2,048), Arial Bold (weight 0.4, A and B 1,479), Arial
// Narrow, Times New Roman, Courier New and Georgia (whose full name carries " Regular").
inline void AddWesternFaces(QVFixedFontCatalog* catalog)
{
    catalog->addFace(MakeFace("Arial", "Regular", "Arial", "ArialMT", 0.0,
                              {{'A', 1366}, {'B', 1366}, {0x1F600, 2048}}));
    catalog->addFace(
        MakeFace("Arial", "Bold", "Arial Bold", "Arial-BoldMT", 0.4, {{'A', 1479}, {'B', 1479}}));
    catalog->addFace(MakeFace("Arial Narrow", "Regular", "Arial Narrow", "ArialNarrow"));
    catalog->addFace(MakeFace("Times New Roman", "Regular", "Times New Roman", "TimesNewRomanPSMT",
                              0.0, {{'A', 1479}, {'B', 1366}}));
    catalog->addFace(MakeFace("Courier New", "Regular", "Courier New", "CourierNewPSMT"));
    catalog->addFace(MakeFace("Georgia", "Regular", "Georgia Regular", "Georgia"));
    catalog->setUserInterfaceFamily("Times New Roman");
}

// Installs `catalog` for the test's duration; the services go back to the machine's fonts
// afterwards.
class FixedCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddFaces(&catalog_);
        QVPDFFontUtilities::SystemFont_SetCatalog(&catalog_);
    }
    void TearDown() override { QVPDFFontUtilities::SystemFont_SetCatalog(nullptr); }
    virtual void AddFaces(QVFixedFontCatalog* catalog) { AddWesternFaces(catalog); }

    // An autoreleased string (null for a null s).
    static QVString* S(const char* s) { return s ? _QVStringFromChar(s) : nullptr; }
    static std::string Text(QVString* s)
    {
        return s ? std::string(QVString::CharsOf(s) ? QVString::CharsOf(s) : "") : "(null)";
    }

    QVAutoReleasePoolScope pool_;
    QVFixedFontCatalog catalog_;
};

} // namespace fontbook_test
