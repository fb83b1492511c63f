#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilitiesInternal.h"

namespace {

// A record's names in the forms the match passes compare, worked out once when the list is
// built instead of on every pass.
struct NormalizedNames {
    std::string cand;
    std::string candTight;
    std::string postScript;
};

struct InstalledFonts {
    std::vector<QVPDFSystemFont> fonts;
    std::vector<NormalizedNames> normalized;
};

struct MatchCacheEntry {
    bool fullMatch;
    char name[128];
    char nameStyle[128];
    char family[128];
    char fullName[256];
    char path[1027];
    int faceIndex;
    bool found;
};

constexpr int kMatchCacheSize = 50;
constexpr size_t kNameLimit = 1024;

std::atomic<QVFontCatalog*> gCatalog{nullptr};
std::atomic<uint64_t> gCatalogGeneration{0};
// Guards building and forgetting the list; readers take the published pointer.
std::mutex gBuildMutex;
std::atomic<InstalledFonts*> gInstalled{nullptr};

std::mutex gCacheMutex;
MatchCacheEntry gMatchCache[kMatchCacheSize];
int gMatchCacheLength = 0;

// "_", "-", ",", "+" and "@" become blanks, "." goes.
std::string normalizedName(const char* s)
{
    std::string out;
    for (; *s; ++s) {
        const char c = *s;
        if (c == '.') {
            continue;
        }
        out.push_back((c == '_' || c == '-' || c == ',' || c == '+' || c == '@') ? ' ' : c);
    }
    return out;
}

std::string withoutBlanks(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c != ' ') {
            out.push_back(c);
        }
    }
    return out;
}

InstalledFonts* buildInstalledFonts()
{
    QV_LOG("Init Static m_mSystemFonts using Core Text...");
    auto* installed = new InstalledFonts();
    std::vector<QVFontCatalogFace> faces = _QVPDFFontUtilities_Catalog()->installedFaces();
    if (faces.empty() && QVLogIsEnabled()) {
        QVLog("Failed to get system font URLs.");
    }
    // Records are large: growing the list would copy every earlier one again.
    installed->fonts.reserve(faces.size());
    installed->normalized.reserve(faces.size());
    for (const QVFontCatalogFace& face : faces) {
        if (face.path.empty() || face.path.size() > 1023 || face.family.empty() ||
            face.style.empty()) {
            continue;
        }
        QVPDFSystemFont record;
        std::memset(&record, 0, sizeof record);
        qv_utf8_copy(record.family, sizeof record.family, face.family.c_str());
        qv_utf8_copy(record.style, sizeof record.style, face.style.c_str());
        if (!face.fullName.empty()) {
            qv_utf8_copy(record.fullName, sizeof record.fullName, face.fullName.c_str());
        } else {
            const std::string joined = face.family + " " + face.style;
            qv_utf8_copy(record.fullName, sizeof record.fullName, joined.c_str());
        }
        qv_utf8_copy(record.postScriptName, sizeof record.postScriptName,
                     face.postScriptName.c_str());
        qv_utf8_copy(record.path, sizeof record.path, face.path.c_str());
        record.faceIndex = 0;
        NormalizedNames names;
        names.cand = normalizedName(record.fullName);
        names.candTight = withoutBlanks(names.cand);
        if (record.postScriptName[0]) {
            names.postScript = normalizedName(record.postScriptName);
        }
        installed->fonts.push_back(record);
        installed->normalized.push_back(std::move(names));
        QV_LOG("font_fullNameA[%d]: %s (font_familyA: %s, font_styleA: %s, font_face_index: %d, "
               "cPostScriptName: %s)",
               static_cast<int>(installed->fonts.size()), record.fullName, record.family,
               record.style, record.faceIndex, record.postScriptName);
    }
    QV_LOG("Total system fonts loaded via Core Text: %d",
           static_cast<int>(installed->fonts.size()));
    return installed;
}

const InstalledFonts& installedFonts()
{
    InstalledFonts* installed = gInstalled.load(std::memory_order_acquire);
    if (installed) {
        return *installed;
    }
    std::lock_guard<std::mutex> lock(gBuildMutex);
    installed = gInstalled.load(std::memory_order_relaxed);
    if (!installed) {
        try {
            installed = buildInstalledFonts();
        } catch (const std::bad_alloc&) {
            // An allocation failure leaves the list empty rather than ending the process.
            installed = new InstalledFonts();
        }
        gInstalled.store(installed, std::memory_order_release);
    }
    return *installed;
}

bool equalsIgnoringCase(const char* a, const std::string& b)
{
    return strcasecmp(a, b.c_str()) == 0;
}

bool contains(const std::string& hay, const char* needle)
{
    return hay.find(needle) != std::string::npos;
}

bool contains(const char* hay, const std::string& needle)
{
    return std::strstr(hay, needle.c_str()) != nullptr;
}

// The record that the passes pick, or -1.
int matchRecord(const InstalledFonts& installed, const char* nameStyle, const char* noStyle,
                bool fullMatch)
{
    const size_t count = installed.fonts.size();
    // A name that trims to nothing would be contained in every name; it denotes no font.
    const bool haveNoStyle = noStyle[0] != '\0';
    const std::string nameRegular = std::string(nameStyle) + " Regular";
    const auto log = [](const char* pass) { QV_LOG("%s", pass); };
    for (size_t i = 0; i < count; ++i) {
        const NormalizedNames& n = installed.normalized[i];
        if (n.cand.empty()) {
            continue;
        }
        if (equalsIgnoringCase(nameStyle, n.cand)) {
            log("1. 等于1");
            return static_cast<int>(i);
        }
        if (equalsIgnoringCase(nameRegular.c_str(), n.cand)) {
            log("1. 等于2");
            return static_cast<int>(i);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const NormalizedNames& n = installed.normalized[i];
        if (n.cand.empty() || n.postScript.empty()) {
            continue;
        }
        if (equalsIgnoringCase(nameStyle, n.postScript)) {
            log("1. 等于1");
            return static_cast<int>(i);
        }
    }
    if (fullMatch) {
        return -1;
    }
    if (haveNoStyle) {
        for (size_t i = 0; i < count; ++i) {
            const NormalizedNames& n = installed.normalized[i];
            if (!n.cand.empty() && equalsIgnoringCase(noStyle, n.cand)) {
                log("2. 等于[去掉Style]");
                return static_cast<int>(i);
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const NormalizedNames& n = installed.normalized[i];
        if (n.cand.empty()) {
            continue;
        }
        if (equalsIgnoringCase(nameStyle, n.candTight)) {
            log("3. 等于[去掉Style][去掉空格]1");
            return static_cast<int>(i);
        }
        if (haveNoStyle && equalsIgnoringCase(noStyle, n.candTight)) {
            log("3. 等于[去掉Style][去掉空格]2");
            return static_cast<int>(i);
        }
    }
    if (!haveNoStyle) {
        return -1;
    }
    for (size_t i = 0; i < count; ++i) {
        const NormalizedNames& n = installed.normalized[i];
        if (n.cand.empty()) {
            continue;
        }
        if (contains(n.cand, noStyle)) {
            log("4. 包含[去掉Style]1");
            return static_cast<int>(i);
        }
        if (contains(noStyle, n.cand)) {
            log("4. 包含[去掉Style]2");
            return static_cast<int>(i);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const NormalizedNames& n = installed.normalized[i];
        if (n.cand.empty() || n.candTight.empty()) {
            continue;
        }
        if (contains(n.candTight, noStyle)) {
            log("5. 包含[去掉Style][去掉空格]1");
            return static_cast<int>(i);
        }
        if (contains(noStyle, n.candTight)) {
            log("5. 包含[去掉Style][去掉空格]2");
            return static_cast<int>(i);
        }
    }
    return -1;
}

void copyOut(char* dst, const char* src)
{
    if (dst) {
        qv_utf8_copy(dst, kQVFontMatchBufferSize, src);
    }
}

} // namespace

bool _qv_font_name_has_characters(const char* s, int count)
{
    if (!s) {
        return false;
    }
    // Counts as QVString::length() does (a lead byte and the continuation bytes it announces
    // make one character), without touching any string's cached count: the caller's string
    // may be shared with other threads.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    int seen = 0;
    while (*p && seen < count) {
        const int announced = utf8_look_for_table[*p];
        ++p;
        for (int i = 1; i < announced && (*p & 0xC0) == 0x80; ++i) {
            ++p;
        }
        ++seen;
    }
    return seen >= count;
}

QVFontCatalog* _QVPDFFontUtilities_Catalog()
{
    QVFontCatalog* catalog = gCatalog.load(std::memory_order_acquire);
    return catalog ? catalog : QVFontCatalog::System();
}

const QVPDFSystemFont* _QVPDFSystemFont_GetSystemFonts(int* count)
{
    const InstalledFonts& installed = installedFonts();
    if (count) {
        *count = static_cast<int>(installed.fonts.size());
    }
    return installed.fonts.empty() ? nullptr : installed.fonts.data();
}

uint64_t QVPDFFontUtilities::SystemFont_CatalogGeneration()
{
    return gCatalogGeneration.load(std::memory_order_acquire);
}

void QVPDFFontUtilities::SystemFont_SetCatalog(QVFontCatalog* catalog)
{
    {
        std::lock_guard<std::mutex> lock(gBuildMutex);
        gCatalog.store(catalog, std::memory_order_release);
        gCatalogGeneration.fetch_add(1, std::memory_order_acq_rel);
        delete gInstalled.exchange(nullptr, std::memory_order_acq_rel);
    }
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        gMatchCacheLength = 0;
    }
    // Taken one after the other, never nested: building a dictionary takes the list's lock.
    _QVPDFFontUtilities_ForgetLocalizedDictionaries();
}

bool findFontMatchName(const char* name, const char* style, bool fullMatch, char* family,
                       char* fullName, char* path, int* faceIndex)
{
    QV_LOG("QVPDFFontUtilities->findFontMatchName: %s, %s, %d", name ? name : "(null)",
           style ? style : "(null)", fullMatch);
    if (!name || std::strlen(name) <= 1) {
        return false;
    }

    char nameStyle[kNameLimit];
    char noStyle[kNameLimit];
    qv_utf8_copy(nameStyle, sizeof nameStyle, name);
    if (style && *style && !std::strstr(nameStyle, style)) {
        const size_t used = std::strlen(nameStyle);
        if (used + 1 < sizeof nameStyle) {
            nameStyle[used] = ' ';
            qv_utf8_copy(nameStyle + used + 1, sizeof nameStyle - used - 1, style);
        }
    }
    if (QVLogIsEnabled()) {
        QVLog("SystemFont_FindFullNameForFontName1(srcFontNameA = %s)", name);
        QVLog("SystemFont_FindFullNameForFontName2(srcFontName_Style = %s)", nameStyle);
    }

    // A name longer than a cache field is never cached: cut, it could answer for another name.
    const bool cacheable = std::strlen(nameStyle) < sizeof gMatchCache[0].nameStyle;
    if (cacheable) {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        const int searched =
            gMatchCacheLength < kMatchCacheSize ? gMatchCacheLength : kMatchCacheSize;
        for (int i = 0; i < searched; ++i) {
            const MatchCacheEntry& entry = gMatchCache[i];
            if (entry.fullMatch != fullMatch || std::strcmp(entry.nameStyle, nameStyle) != 0) {
                continue;
            }
            if (!entry.found) {
                QV_LOG("字体缓存中找到: %s, 但是不存在该字体!", nameStyle);
                return false;
            }
            QV_LOG("字体缓存中找到: %s, 存在该字体!", nameStyle);
            copyOut(family, entry.family);
            copyOut(fullName, entry.fullName);
            copyOut(path, entry.path);
            if (faceIndex) {
                *faceIndex = entry.faceIndex;
            }
            return true;
        }
    }

    // Trimmed only now: the cache is keyed by nameStyle, and trimming costs more than a hit.
    qv_utf8_copy(noStyle, sizeof noStyle, name);
    TrimFontNameStyle(noStyle);
    QV_LOG("SystemFont_FindFullNameForFontName3(srcFontName_NoStyle = %s)", noStyle);

    const InstalledFonts& installed = installedFonts();
    const int matched = matchRecord(installed, nameStyle, noStyle, fullMatch);
    const QVPDFSystemFont* record = matched >= 0 ? &installed.fonts[matched] : nullptr;

    if (cacheable) {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        if (gMatchCacheLength >= kMatchCacheSize) {
            gMatchCacheLength = 0;
        }
        MatchCacheEntry& entry = gMatchCache[gMatchCacheLength];
        std::memset(&entry, 0, sizeof entry);
        entry.fullMatch = fullMatch;
        qv_utf8_copy(entry.name, sizeof entry.name, name);
        qv_utf8_copy(entry.nameStyle, sizeof entry.nameStyle, nameStyle);
        entry.found = record != nullptr;
        if (record) {
            qv_utf8_copy(entry.family, sizeof entry.family, record->family);
            qv_utf8_copy(entry.fullName, sizeof entry.fullName, record->fullName);
            qv_utf8_copy(entry.path, sizeof entry.path, record->path);
            entry.faceIndex = record->faceIndex;
        }
        ++gMatchCacheLength;
    }
    if (!record) {
        return false;
    }
    copyOut(family, record->family);
    copyOut(fullName, record->fullName);
    copyOut(path, record->path);
    if (faceIndex) {
        *faceIndex = record->faceIndex;
    }
    return true;
}

void copyFontNameWithoutStyle(char* dst, size_t size, const char* fullName, const char* family)
{
    if (!dst || size == 0) {
        return;
    }
    const bool styled =
        fullName && (std::strstr(fullName, " Regular") || std::strstr(fullName, " Bold") ||
                     std::strstr(fullName, " Italic") || std::strstr(fullName, " Oblique"));
    if (styled && family && *family) {
        qv_utf8_copy(dst, size, family);
    } else if (fullName) {
        qv_utf8_copy(dst, size, fullName);
    } else {
        dst[0] = '\0';
    }
}

QVString* QVPDFFontUtilities::SystemFont_FindFullNameForFontName(QVString* name, bool fullMatch)
{
    const char* chars = QVString::CharsOf(name);
    if (QVLogIsEnabled()) {
        QVLog(" ");
        QVLog("SystemFont_FindFullNameForFontName(isFullMatch=%d): %s", fullMatch,
              chars ? chars : "(null)");
    }
    if (!_qv_font_name_has_characters(chars, 2)) {
        return nullptr;
    }
    char family[kQVFontMatchBufferSize] = {};
    char fullName[kQVFontMatchBufferSize] = {};
    char path[kQVFontMatchBufferSize] = {};
    int faceIndex = 0;
    const bool found =
        findFontMatchName(chars, nullptr, fullMatch, family, fullName, path, &faceIndex);
    QV_LOG("查找系统字体[%s], 反馈结果: result=%d, match=[%s][%s]", chars, found, family, fullName);
    if (!found) {
        return nullptr;
    }
    char result[kQVFontMatchBufferSize];
    copyFontNameWithoutStyle(result, sizeof result, fullName, family);
    if (!result[0]) {
        return nullptr;
    }
    QV_LOG("反馈结果: resultFullName=[%s]\n", result);
    return _QVStringFromChar(result);
}

bool QVPDFFontUtilities::SystemFont_IsFontNameExist(QVString* name, bool fullMatch)
{
    QV_LOG("SystemFont_IsFontNameExist:%s",
           name && QVString::CharsOf(name) ? QVString::CharsOf(name) : "(null)");
    // The same test as SystemFont_FindFullNameForFontName without making the name, which
    // would only be dropped: page parsers ask this for every text run.
    const char* chars = QVString::CharsOf(name);
    if (!_qv_font_name_has_characters(chars, 2)) {
        return false;
    }
    char family[kQVFontMatchBufferSize] = {};
    char fullName[kQVFontMatchBufferSize] = {};
    if (!findFontMatchName(chars, nullptr, fullMatch, family, fullName, nullptr, nullptr)) {
        return false;
    }
    char result[kQVFontMatchBufferSize];
    copyFontNameWithoutStyle(result, sizeof result, fullName, family);
    return result[0] != '\0';
}
