#pragma once
// The installed-font catalog of this machine: fontconfig lists the font files and their
// names, FreeType reads glyph advances (QVFreeTypeAdvances).
//
// Made on first need (QVFontCatalog::System), it loads the configuration fontconfig would
// (FONTCONFIG_FILE, else the system's fonts.conf) and the fonts of its folders from fontconfig's
// caches, which are read in place: nothing is scanned or copied for fonts never asked for.
//
// Names are the English ones (the value fontconfig tags "en", else the first). A family's
// faces are ordered upright before slanted, normal width before condensed or expanded, then
// by path, so the choice among equally heavy faces does not depend on the cache order.
// Answers for a family and the interface font are kept (up to kFamilyCacheLimit families),
// fonts installed later are not seen.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/fonts/QVFontCatalog.h"

struct _FcConfig;

class QVFontconfigCatalog : public QVFontCatalog {
public:
    QVFontconfigCatalog();
    ~QVFontconfigCatalog() override;
    QVFontconfigCatalog(const QVFontconfigCatalog&) = delete;
    QVFontconfigCatalog& operator=(const QVFontconfigCatalog&) = delete;

    std::vector<QVFontCatalogFace> installedFaces() override;
    std::vector<QVFontFace> facesOfFamily(const char* family) override;
    bool userInterfaceFace(QVFontFace* out) override;
    bool sumAdvances(const QVFontFace& face, const uint32_t* codePoints, size_t count,
                     int64_t* sumUnits, int* unitsPerEm) override;

    static constexpr size_t kFamilyCacheLimit = 256;

private:
    std::vector<QVFontFace> listFamily(const char* family);

    struct ConfigDestroyer {
        void operator()(_FcConfig* config) const noexcept;
    };
    // fontconfig's configuration, loaded once; null when it could not be loaded.
    std::unique_ptr<_FcConfig, ConfigDestroyer> config_;
    std::mutex cacheMutex_;
    // Keyed by the family name in ASCII lower case.
    std::map<std::string, std::vector<QVFontFace>> families_;
    bool haveInterfaceFace_ = false;
    QVFontFace interfaceFace_;
};
