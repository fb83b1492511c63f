#include "platform/fonts/QVFontconfigCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/fonts/QVFreeTypeAdvances.h"

namespace {

// fontconfig's objects, destroyed with their owners on every way out.
struct PatternDestroyer {
    void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
struct ObjectSetDestroyer {
    void operator()(FcObjectSet* objects) const noexcept { FcObjectSetDestroy(objects); }
};
struct FontSetDestroyer {
    void operator()(FcFontSet* set) const noexcept { FcFontSetDestroy(set); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDestroyer>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, ObjectSetDestroyer>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDestroyer>;

// The value of a name element tagged "en" (or "en-…"), else the first value; empty when none.
std::string englishName(FcPattern* pattern, const char* object, const char* langObject)
{
    FcChar8* first = nullptr;
    for (int i = 0;; ++i) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(pattern, object, i, &value) != FcResultMatch) {
            break;
        }
        if (!first) {
            first = value;
        }
        FcChar8* lang = nullptr;
        if (langObject && FcPatternGetString(pattern, langObject, i, &lang) == FcResultMatch &&
            lang &&
            (std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0 ||
             std::strncmp(reinterpret_cast<const char*>(lang), "en-", 3) == 0)) {
            return reinterpret_cast<const char*>(value);
        }
    }
    return first ? reinterpret_cast<const char*>(first) : std::string();
}

std::string lowerAscii(const char* s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

struct RankedFace {
    QVFontFace face;
    int slant = 0;
    double widthDistance = 0;
};

bool faceFromPattern(FcPattern* pattern, RankedFace* out)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file) {
        return false;
    }
    int index = 0;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch) {
        index = 0;
    }
    // Named instances of variable fonts carry the instance above bit 16; FreeType would open
    // them, but the catalog measures the file's faces only.
    if (index < 0 || index > 0xFFFF) {
        return false;
    }
    out->face.path = reinterpret_cast<const char*>(file);
    out->face.faceIndex = index;
    double weight = 0;
    if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch) {
        out->face.hasWeight = true;
        out->face.weight = QVFontCatalog::WeightFromWeightClass(FcWeightToOpenTypeDouble(weight));
    } else {
        int weightInt = 0;
        if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weightInt) == FcResultMatch) {
            out->face.hasWeight = true;
            out->face.weight = QVFontCatalog::WeightFromWeightClass(
                FcWeightToOpenTypeDouble(static_cast<double>(weightInt)));
        }
    }
    if (FcPatternGetInteger(pattern, FC_SLANT, 0, &out->slant) != FcResultMatch) {
        out->slant = 0;
    }
    double width = FC_WIDTH_NORMAL;
    int widthInt = 0;
    if (FcPatternGetDouble(pattern, FC_WIDTH, 0, &width) != FcResultMatch) {
        width = FcPatternGetInteger(pattern, FC_WIDTH, 0, &widthInt) == FcResultMatch
                    ? widthInt
                    : FC_WIDTH_NORMAL;
    }
    out->widthDistance =
        width > FC_WIDTH_NORMAL ? width - FC_WIDTH_NORMAL : FC_WIDTH_NORMAL - width;
    return true;
}

} // namespace

void QVFontconfigCatalog::ConfigDestroyer::operator()(_FcConfig* config) const noexcept
{
    FcConfigDestroy(config);
}

namespace {

// The user's configuration (FONTCONFIG_FILE or the system's fonts.conf) with the fonts of its
// directories read from fontconfig's caches. FcInitLoadConfigAndFonts loads the same
// configuration but also parses every template in fontconfig's conf.avail folder, only to
// describe them; here that is a third of the cost of starting. A configuration that does not
// load, or names no cache folder, is left to FcInitLoadConfigAndFonts and its fallbacks.
FcConfig* loadConfiguration()
{
    FcConfig* config = FcConfigCreate();
    bool usable = config && FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (usable) {
        FcStrList* cacheDirs = FcConfigGetCacheDirs(config);
        usable = cacheDirs && FcStrListNext(cacheDirs) != nullptr;
        if (cacheDirs) {
            FcStrListDone(cacheDirs);
        }
    }
    if (usable && FcConfigBuildFonts(config)) {
        return config;
    }
    if (config) {
        FcConfigDestroy(config);
    }
    return FcInitLoadConfigAndFonts();
}

} // namespace

QVFontconfigCatalog::QVFontconfigCatalog() : config_(loadConfiguration())
{ }

QVFontconfigCatalog::~QVFontconfigCatalog() = default;

std::vector<QVFontCatalogFace> QVFontconfigCatalog::installedFaces()
{
    std::vector<QVFontCatalogFace> faces;
    if (!config_) {
        return faces;
    }
    // The fonts as fontconfig's caches hold them: read in place, with no copied pattern per
    // font (FcFontList would build one for each of them).
    std::lock_guard<std::mutex> lock(cacheMutex_);
    for (FcSetName setName : {FcSetSystem, FcSetApplication}) {
        FcFontSet* set = FcConfigGetFonts(config_.get(), setName);
        if (!set) {
            continue;
        }
        faces.reserve(faces.size() + static_cast<size_t>(set->nfont));
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            int index = 0;
            if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) {
                index = 0;
            }
            FcChar8* file = nullptr;
            if (index != 0 || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                !file) {
                continue;
            }
            QVFontCatalogFace face;
            face.path = reinterpret_cast<const char*>(file);
            face.family = englishName(font, FC_FAMILY, FC_FAMILYLANG);
            face.style = englishName(font, FC_STYLE, FC_STYLELANG);
            face.fullName = englishName(font, FC_FULLNAME, FC_FULLNAMELANG);
            face.postScriptName = englishName(font, FC_POSTSCRIPT_NAME, nullptr);
            faces.push_back(std::move(face));
        }
    }
    // fontconfig's order follows its caches; the path order is the same on every run.
    std::stable_sort(
        faces.begin(), faces.end(),
        [](const QVFontCatalogFace& a, const QVFontCatalogFace& b) { return a.path < b.path; });
    // A file listed by two font folders is one font.
    faces.erase(std::unique(faces.begin(), faces.end(),
                            [](const QVFontCatalogFace& a, const QVFontCatalogFace& b) {
                                return a.path == b.path;
                            }),
                faces.end());
    return faces;
}

std::vector<QVFontFace> QVFontconfigCatalog::listFamily(const char* family)
{
    std::vector<QVFontFace> result;
    if (!config_) {
        return result;
    }
    const PatternPtr pattern(FcPatternCreate());
    const ObjectSetPtr objects(FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                                static_cast<char*>(nullptr)));
    if (!pattern || !objects ||
        !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family))) {
        return result;
    }
    const FontSetPtr set(FcFontList(config_.get(), pattern.get(), objects.get()));
    if (!set) {
        return result;
    }
    std::vector<RankedFace> ranked;
    for (int i = 0; i < set->nfont; ++i) {
        RankedFace face;
        if (faceFromPattern(set->fonts[i], &face)) {
            ranked.push_back(std::move(face));
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const RankedFace& a, const RankedFace& b) {
        if (a.slant != b.slant) {
            return a.slant < b.slant;
        }
        if (a.widthDistance != b.widthDistance) {
            return a.widthDistance < b.widthDistance;
        }
        if (a.face.path != b.face.path) {
            return a.face.path < b.face.path;
        }
        return a.face.faceIndex < b.face.faceIndex;
    });
    for (RankedFace& face : ranked) {
        result.push_back(std::move(face.face));
    }
    return result;
}

std::vector<QVFontFace> QVFontconfigCatalog::facesOfFamily(const char* family)
{
    if (!family || !*family) {
        return {};
    }
    const std::string key = lowerAscii(family);
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto found = families_.find(key);
        if (found != families_.end()) {
            return found->second;
        }
    }
    std::vector<QVFontFace> faces = listFamily(family);
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (families_.size() >= kFamilyCacheLimit) {
        families_.clear();
    }
    families_.emplace(key, faces);
    return faces;
}

bool QVFontconfigCatalog::userInterfaceFace(QVFontFace* out)
{
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (!haveInterfaceFace_ && config_) {
        const PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
        if (pattern) {
            FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
            FcDefaultSubstitute(pattern.get());
            FcResult result = FcResultNoMatch;
            const PatternPtr match(FcFontMatch(config_.get(), pattern.get(), &result));
            RankedFace face;
            if (match && faceFromPattern(match.get(), &face)) {
                interfaceFace_ = face.face;
                haveInterfaceFace_ = true;
            }
        }
    }
    if (haveInterfaceFace_ && out) {
        *out = interfaceFace_;
    }
    return haveInterfaceFace_;
}

bool QVFontconfigCatalog::sumAdvances(const QVFontFace& face, const uint32_t* codePoints,
                                      size_t count, int64_t* sumUnits, int* unitsPerEm)
{
    return QVFreeTypeAdvances::SumAdvances(face.path.c_str(), face.faceIndex, codePoints, count,
                                           sumUnits, unitsPerEm);
}
