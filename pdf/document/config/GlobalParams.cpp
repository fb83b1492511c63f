#include "pdf/document/config/GlobalParams.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GHash.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/config/KeyBinding.h"
#include "pdf/document/maps/CMap.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/document/maps/NameToCharCode.h"
#include "pdf/document/maps/NameToUnicodeTable.h"
#include "pdf/document/maps/UnicodeMap.h"
#include "pdf/document/maps/UnicodeMapTables.h"
#include "pdf/fonts/BuiltinFontTables.h"
#include "pdf/fonts/FontEncodingTables.h"

GlobalParams* globalParams = nullptr;

namespace {

std::once_flag setupOnce;

constexpr int kCharMapCacheSize = 4;

FILE* openCandidate(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (!f) {
        f = xpdf_fopen_utf8(path, "r");
    }
    return f;
}

void deleteGStringList(GList* list)
{
    if (!list) {
        return;
    }
    for (int i = 0; i < list->getLength(); ++i) {
        delete static_cast<GString*>(list->get(i));
    }
    delete list;
}

void deleteHashOfGStrings(GHash* hash)
{
    GHashIter* iter;
    GString* key;
    void* val;
    hash->startIter(&iter);
    while (hash->getNext(&iter, &key, &val)) {
        delete static_cast<GString*>(val);
    }
    delete hash;
}

} // namespace

// Names from a PDF become file names inside the configured folders only: no separators and no
// "." or "..", which would reach other files.
bool GlobalParams::isPlainFileName(GString* name)
{
    const char* s = name->getCString();
    if (!*s || !std::strcmp(s, ".") || !std::strcmp(s, "..")) {
        return false;
    }
    return !std::strchr(s, '/') && !std::strchr(s, '\\') &&
           static_cast<int>(std::strlen(s)) == name->getLength();
}

//------------------------------------------------------------------------ set-up

void GlobalParams::XPDFSetupGlobalParams(const char* path)
{
    if (globalParams) {
        return;
    }
    std::call_once(setupOnce, [path] { _XPDFInitializeGlobalParams(path); });
}

void GlobalParams::XPDFDeleteGlobalParams()
{ }

void GlobalParams::_XPDFInitializeGlobalParams(const char* path)
{
    if (!path) {
        std::fputs("error, strMapFile == NULL.\n", stderr);
        QV_LOG("错误XPDFDocument: strMapFile == NULL");
        assert(!"Error, Initialize Global Params failed, CMap file is null.");
        std::abort();
    }
    QV_LOG("_XPDFInitializeGlobalParams, 执行初始化");
    GlobalParams* params = new GlobalParams(path);
    globalParams = params;
    setErrorQuiet(params->getErrQuiet());
}

//------------------------------------------------------------------------ construction

GlobalParams::GlobalParams(const char* cfgFileName)
{
    initBuiltinFontTables();

    // From the top down, so a name listed twice keeps its lower code ("space" is 32, not 202).
    macRomanReverseMap = new NameToCharCode();
    for (int i = 255; i >= 0; --i) {
        if (MacRomanEncodingNames[i]) {
            macRomanReverseMap->addStatic(MacRomanEncodingNames[i], static_cast<unsigned>(i));
        }
    }

    baseDir = getHomeDir();
    appendToPath(baseDir, ".xpdf");

    int glyphNames = 0;
    while (nameToUnicodeTab[glyphNames].name) {
        ++glyphNames;
    }
    nameToUnicode = new NameToCharCode(glyphNames);
    cidToUnicodes = new GHash(true);
    unicodeToUnicodes = new GHash(true);
    residentUnicodeMaps = new GHash();
    unicodeMaps = new GHash(true);
    cMapDirs = new GHash(true);
    toUnicodeDirs = new GList();

    fontFiles = new GHash(true);
    fontDirs = new GList();
    fontFilesCC = new GHash(true);
    sysFonts = new SysFontList();

    psFile = nullptr;
    psPaperWidth = 612;
    psPaperHeight = 792;
    psImageableLLX = psImageableLLY = 0;
    psImageableURX = psPaperWidth;
    psImageableURY = psPaperHeight;
    psCrop = 1;
    psExpandSmaller = 0;
    psShrinkLarger = 1;
    psCenter = 1;
    psDuplex = 0;
    psLevel = psLevel2;
    psResidentFonts = new GHash(true);
    psResidentFonts16 = new GList();
    psResidentFontsCC = new GList();
    psEmbedType1 = 1;
    psEmbedTrueType = 1;
    psEmbedCIDPostScript = 1;
    psEmbedCIDTrueType = 1;
    psFontPassthrough = 0;
    psPreload = 0;
    psOPI = 0;
    psASCIIHex = 0;
    psUncompressPreloadedImages = 0;
    psRasterResolution = 300;
    psRasterMono = 0;
    psAlwaysRasterize = 0;

    textEncoding = new GString("Latin1");
    textEOL = 0;
    textPageBreaks = 1;
    textKeepTinyChars = 0;

    initialZoom = new GString("125");
    continuousView = 0;
    enableT1lib = 1;
    enableFreeType = 1;
    disableFreeTypeHinting = 0;
    antialias = 1;
    vectorAntialias = 1;
    antialiasPrinting = 0;
    strokeAdjust = 1;
    screenType = screenUnset;
    screenSize = -1;
    screenDotRadius = -1;
    screenGamma = 1.0;
    screenBlackThreshold = 0.0;
    screenWhiteThreshold = 1.0;
    minLineWidth = 0.0;
    drawAnnotations = 1;
    overprintPreview = 0;
    launchCommand = nullptr;
    urlCommand = nullptr;
    movieCommand = nullptr;
    mapNumericCharNames = 1;
    mapUnknownCharNames = 0;
    keyBindings = new GList();
    createDefaultKeyBindings();
    printCommands = 0;
    errQuiet = 0;

    cidToUnicodeCache = new CharCodeToUnicodeCache(kCharMapCacheSize);
    unicodeToUnicodeCache = new CharCodeToUnicodeCache(kCharMapCacheSize);
    unicodeMapCache = new UnicodeMapCache();
    cMapCache = new CMapCache();

    for (int i = 0; nameToUnicodeTab[i].name; ++i) {
        nameToUnicode->addStatic(nameToUnicodeTab[i].name, nameToUnicodeTab[i].u);
    }

    UnicodeMap* maps[] = {
        new UnicodeMap("Latin1", 0, latin1UnicodeMapRanges, latin1UnicodeMapRangesLen),
        new UnicodeMap("ASCII7", 0, ascii7UnicodeMapRanges, ascii7UnicodeMapRangesLen),
        new UnicodeMap("Symbol", 0, symbolUnicodeMapRanges, symbolUnicodeMapRangesLen),
        new UnicodeMap("ZapfDingbats", 0, zapfDingbatsUnicodeMapRanges,
                       zapfDingbatsUnicodeMapRangesLen),
        new UnicodeMap("UTF-8", 1, &mapUTF8),
        new UnicodeMap("UCS-2", 1, &mapUCS2),
    };
    for (UnicodeMap* map : maps) {
        residentUnicodeMaps->add(map->getEncodingName(), map);
    }

    // The configuration file: the given path, else the user's, else one in the current folder.
    FILE* f = nullptr;
    GString* fileName = nullptr;
    if (cfgFileName && cfgFileName[0]) {
        fileName = new GString(cfgFileName);
        f = openCandidate(cfgFileName);
    }
    if (!f) {
        delete fileName;
        fileName = appendToPath(getHomeDir(), ".vellumcorerc");
        f = openCandidate(fileName->getCString());
    }
    if (!f) {
        delete fileName;
        fileName = new GString("vellumcorerc");
        f = openCandidate(fileName->getCString());
    }
    if (f) {
        parseFile(fileName, f, 0);
        std::fclose(f);
    }
    delete fileName;
}

GlobalParams::~GlobalParams()
{
    QV_LOG("~GlobalParams()");
    freeBuiltinFontTables();

    delete macRomanReverseMap;
    delete baseDir;
    delete nameToUnicode;
    deleteHashOfGStrings(cidToUnicodes);
    deleteHashOfGStrings(unicodeToUnicodes);
    {
        // Built-in maps go directly, whatever references are still out.
        GHashIter* iter;
        GString* key;
        void* val;
        residentUnicodeMaps->startIter(&iter);
        while (residentUnicodeMaps->getNext(&iter, &key, &val)) {
            delete static_cast<UnicodeMap*>(val);
        }
        delete residentUnicodeMaps;
    }
    deleteHashOfGStrings(unicodeMaps);
    deleteGStringList(toUnicodeDirs);

    deleteHashOfGStrings(fontFiles);
    deleteGStringList(fontDirs);
    deleteHashOfGStrings(fontFilesCC);
    delete sysFonts;

    delete psFile;
    deleteHashOfGStrings(psResidentFonts);
    for (int i = 0; i < psResidentFonts16->getLength(); ++i) {
        delete static_cast<PSFontParam16*>(psResidentFonts16->get(i));
    }
    delete psResidentFonts16;
    for (int i = 0; i < psResidentFontsCC->getLength(); ++i) {
        delete static_cast<PSFontParam16*>(psResidentFontsCC->get(i));
    }
    delete psResidentFontsCC;
    delete textEncoding;
    delete initialZoom;
    delete launchCommand;
    delete urlCommand;
    delete movieCommand;
    for (int i = 0; i < keyBindings->getLength(); ++i) {
        delete static_cast<KeyBinding*>(keyBindings->get(i));
    }
    delete keyBindings;

    {
        GHashIter* iter;
        GString* key;
        void* val;
        cMapDirs->startIter(&iter);
        while (cMapDirs->getNext(&iter, &key, &val)) {
            deleteGStringList(static_cast<GList*>(val));
        }
        delete cMapDirs;
    }

    delete cidToUnicodeCache;
    delete unicodeToUnicodeCache;
    delete unicodeMapCache;
    delete cMapCache;

    QV_LOG("~GlobalParams()-end");
}

//------------------------------------------------------------------------ look-ups

Unicode GlobalParams::mapNameToUnicode(const char* charName)
{
    // The table is complete before the constructor returns and never changes afterwards.
    return nameToUnicode->lookup(charName);
}

int GlobalParams::getMacRomanCharCode(const char* charName)
{
    return static_cast<int>(macRomanReverseMap->lookup(charName));
}

CharCodeToUnicode* GlobalParams::getCIDToUnicode(GString* collection)
{
    std::lock_guard<std::mutex> lock(mutex);
    CharCodeToUnicode* ctu = cidToUnicodeCache->getCharCodeToUnicode(collection);
    if (!ctu) {
        GString* fileName = static_cast<GString*>(cidToUnicodes->lookup(collection));
        if (fileName && (ctu = CharCodeToUnicode::parseCIDToUnicode(fileName, collection))) {
            cidToUnicodeCache->add(ctu);
        }
    }
    return ctu;
}

CharCodeToUnicode* GlobalParams::getUnicodeToUnicode(GString* fontName)
{
    std::lock_guard<std::mutex> lock(mutex);
    GString* fileName = nullptr;
    GHashIter* iter;
    GString* pattern;
    void* val;
    unicodeToUnicodes->startIter(&iter);
    while (unicodeToUnicodes->getNext(&iter, &pattern, &val)) {
        if (std::strstr(fontName->getCString(), pattern->getCString())) {
            fileName = static_cast<GString*>(val);
            unicodeToUnicodes->killIter(&iter);
            break;
        }
    }
    if (!fileName) {
        return nullptr;
    }
    CharCodeToUnicode* ctu = unicodeToUnicodeCache->getCharCodeToUnicode(fileName);
    if (!ctu && (ctu = CharCodeToUnicode::parseUnicodeToUnicode(fileName))) {
        unicodeToUnicodeCache->add(ctu);
    }
    return ctu;
}

FILE* GlobalParams::openInFolders(GList* folders, GString* name)
{
    if (!folders) {
        return nullptr;
    }
    for (int i = 0; i < folders->getLength(); ++i) {
        GString* path = static_cast<GString*>(folders->get(i))->copy();
        appendToPath(path, name->getCString());
        FILE* f = openFile(path->getCString(), "r");
        if (f) {
            QV_LOG("findCMapFile: %s", path->getCString());
            delete path;
            return f;
        }
        QV_LOG("Error, findCMapFile, Can't open file: %s", path->getCString());
        delete path;
    }
    return nullptr;
}

FILE* GlobalParams::findCMapFile(GString* collection, GString* cMapName)
{
    FILE* f = nullptr;
    if (isPlainFileName(cMapName)) {
        std::lock_guard<std::mutex> lock(mutex);
        f = openInFolders(static_cast<GList*>(cMapDirs->lookup(collection)), cMapName);
    }
    if (!f && QVLogIsEnabled()) {
        QVLog("findCMapFile: NULL");
    }
    return f;
}

FILE* GlobalParams::findToUnicodeFile(GString* name)
{
    if (!isPlainFileName(name)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < toUnicodeDirs->getLength(); ++i) {
        GString* path = static_cast<GString*>(toUnicodeDirs->get(i))->copy();
        appendToPath(path, name->getCString());
        FILE* f = openFile(path->getCString(), "r");
        delete path;
        if (f) {
            return f;
        }
    }
    return nullptr;
}

CMap_pdf* GlobalParams::getCMap(GString* collection, GString* cMapName)
{
    std::lock_guard<std::mutex> lock(cMapCacheMutex);
    return cMapCache->getCMap(collection, cMapName);
}

UnicodeMap* GlobalParams::getResidentUnicodeMap(GString* encodingName)
{
    UnicodeMap* map;
    {
        std::lock_guard<std::mutex> lock(mutex);
        map = static_cast<UnicodeMap*>(residentUnicodeMaps->lookup(encodingName));
    }
    if (map) {
        map->incRefCnt();
    }
    return map;
}

FILE* GlobalParams::getUnicodeMapFile(GString* encodingName)
{
    std::lock_guard<std::mutex> lock(mutex);
    GString* fileName = static_cast<GString*>(unicodeMaps->lookup(encodingName));
    return fileName ? openFile(fileName->getCString(), "r") : nullptr;
}

UnicodeMap* GlobalParams::getUnicodeMap(GString* encodingName)
{
    return getUnicodeMap2(encodingName);
}

UnicodeMap* GlobalParams::getUnicodeMap2(GString* encodingName)
{
    UnicodeMap* map = getResidentUnicodeMap(encodingName);
    if (!map) {
        std::lock_guard<std::mutex> lock(unicodeMapCacheMutex);
        map = unicodeMapCache->getUnicodeMap(encodingName);
    }
    return map;
}

UnicodeMap* GlobalParams::getTextEncoding()
{
    GString* name;
    {
        // Copied so the configuration lock is not held while the cache lock is taken.
        std::lock_guard<std::mutex> lock(mutex);
        name = textEncoding->copy();
    }
    UnicodeMap* map = getUnicodeMap2(name);
    delete name;
    return map;
}

//------------------------------------------------------------------------ flags

bool GlobalParams::getDrawAnnotations()
{
    std::lock_guard<std::mutex> lock(mutex);
    return drawAnnotations != 0;
}

bool GlobalParams::getMapNumericCharNames()
{
    std::lock_guard<std::mutex> lock(mutex);
    return mapNumericCharNames != 0;
}

bool GlobalParams::getMapUnknownCharNames()
{
    std::lock_guard<std::mutex> lock(mutex);
    return mapUnknownCharNames != 0;
}

bool GlobalParams::getPrintCommands()
{
    std::lock_guard<std::mutex> lock(mutex);
    return printCommands != 0;
}

bool GlobalParams::getErrQuiet()
{
    // Read without the lock, as error() does through its own flag.
    return __atomic_load_n(&errQuiet, __ATOMIC_RELAXED) != 0;
}

void GlobalParams::setMapNumericCharNames(bool map)
{
    std::lock_guard<std::mutex> lock(mutex);
    mapNumericCharNames = map;
}

void GlobalParams::setMapUnknownCharNames(bool map)
{
    std::lock_guard<std::mutex> lock(mutex);
    mapUnknownCharNames = map;
}

void GlobalParams::setPrintCommands(bool printCommandsA)
{
    std::lock_guard<std::mutex> lock(mutex);
    printCommands = printCommandsA;
}

void GlobalParams::setErrQuiet(bool errQuietA)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        __atomic_store_n(&errQuiet, errQuietA ? 1 : 0, __ATOMIC_RELAXED);
    }
    // error() reads the process-wide configuration's setting through its own flag.
    if (this == globalParams) {
        setErrorQuiet(errQuietA);
    }
}
