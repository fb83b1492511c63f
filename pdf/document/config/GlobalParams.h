#pragma once
// The one process-wide configuration of the PDF reader: glyph-name tables, the character-map
// data named by the engine configuration file, Unicode output maps and a few flags. Created
// once by XPDFSetupGlobalParams and kept until the process ends; tests may build their own
// instances. Every look-up is safe from any thread.
//
// Locks, taken in this order only: the CMap cache lock or the Unicode-map cache lock, then the
// configuration lock, then a map's own reference-count mutex. error() needs none of them.
#include <cstdio>
#include <mutex>

#include "pdf/document/base/CharTypes.h"
#include "pdf/document/config/GlobalParamsTypes.h"

class GString;
class GList;
class GHash;
class NameToCharCode;
class CharCodeToUnicode;
class CharCodeToUnicodeCache;
class UnicodeMap;
class UnicodeMapCache;
class CMap_pdf;
class CMapCache;
class GlobalParams;

// The process-wide configuration; null before the set-up.
extern GlobalParams* globalParams;

class GlobalParams {
public:
    // Creates the process-wide configuration from the configuration file at path, once per
    // process; later calls do nothing. A null path is a programming error and stops the process.
    static void XPDFSetupGlobalParams(const char* path);
    // Does nothing: the configuration lives until the process ends, because page workers may
    // still read it while a driver goes away.
    static void XPDFDeleteGlobalParams();
    static void _XPDFInitializeGlobalParams(const char* path);

    // Builds the tables and maps, then reads the configuration file (cfgFileName, else
    // ~/.vellumcorerc, else ./vellumcorerc; none keeps the defaults).
    explicit GlobalParams(const char* cfgFileName);
    ~GlobalParams();

    GlobalParams(const GlobalParams&) = delete;
    GlobalParams& operator=(const GlobalParams&) = delete;

    //----- look-ups

    // Unicode value of a glyph name; 0 when unknown.
    Unicode mapNameToUnicode(const char* charName);
    // MacRoman code of a glyph name; 0 when unknown.
    int getMacRomanCharCode(const char* charName);

    // The collection's CID-to-Unicode map with one reference for the caller, or null.
    CharCodeToUnicode* getCIDToUnicode(GString* collection);
    // The Unicode-to-Unicode map whose pattern occurs in fontName, with one reference for the
    // caller, or null.
    CharCodeToUnicode* getUnicodeToUnicode(GString* fontName);
    // An open file for the CMap, or null; the caller closes it.
    FILE* findCMapFile(GString* collection, GString* cMapName);
    // An open file for a ToUnicode helper CMap, or null; the caller closes it.
    FILE* findToUnicodeFile(GString* name);
    // The CMap through the CMap cache, with one reference for the caller, or null.
    CMap_pdf* getCMap(GString* collection, GString* cMapName);
    // A built-in Unicode output map with one more reference (the caller drops it), or null.
    UnicodeMap* getResidentUnicodeMap(GString* encodingName);
    // An open file for the encoding's unicodeMap file, or null; the caller closes it.
    FILE* getUnicodeMapFile(GString* encodingName);
    // The built-in map of that name, else the one loaded from its unicodeMap file; one
    // reference for the caller, or null.
    UnicodeMap* getUnicodeMap(GString* encodingName);
    // The map of the textEncoding setting; one reference for the caller, or null.
    UnicodeMap* getTextEncoding();

    bool getDrawAnnotations();
    bool getMapNumericCharNames();
    bool getMapUnknownCharNames();
    bool getPrintCommands();
    bool getErrQuiet();
    void setMapNumericCharNames(bool map);
    void setMapUnknownCharNames(bool map);
    void setPrintCommands(bool printCommandsA);
    void setErrQuiet(bool errQuietA);

    // A new list of copies of the commands bound to that key, or null; the caller deletes the
    // list and its strings.
    GList* getKeyBinding(int code, int mods, int context);

private:
    void createDefaultKeyBindings();
    UnicodeMap* getUnicodeMap2(GString* encodingName);

    void parseFile(GString* fileName, FILE* f, int includeDepth);
    void parseLine(char* buf, GString* fileName, int line, int includeDepth);
    void parseInclude(GList* tokens, GString* fileName, int line, int includeDepth);
    void parseNameToUnicode(GList* tokens, GString* fileName, GString* folder, int line);
    void parseCIDToUnicode(GList* tokens, GString* fileName, GString* folder, int line);
    void parseUnicodeToUnicode(GList* tokens, GString* fileName, GString* folder, int line);
    void parseUnicodeMap(GList* tokens, GString* fileName, GString* folder, int line);
    void parseCMapDir(GList* tokens, GString* fileName, GString* folder, int line);
    void parseToUnicodeDir(GList* tokens, GString* fileName, GString* folder, int line);
    void parseYesNo(const char* cmdName, int* flag, GList* tokens, GString* fileName, int line);
    bool parseYesNo2(const char* token, int* flag);
    FILE* openInFolders(GList* folders, GString* name);

    //----- character-collection data
    NameToCharCode* macRomanReverseMap;
    GString* baseDir;
    NameToCharCode* nameToUnicode;
    GHash* cidToUnicodes;       // collection -> file path
    GHash* unicodeToUnicodes;   // font-name pattern -> file path
    GHash* residentUnicodeMaps; // encoding name -> built-in UnicodeMap, owned
    GHash* unicodeMaps;         // encoding name -> file path
    GHash* cMapDirs;            // collection -> GList of folder paths
    GList* toUnicodeDirs;       // folder paths

    //----- font locations
    GHash* fontFiles;
    GList* fontDirs;
    GHash* fontFilesCC;
    SysFontList* sysFonts;

    //----- PostScript output
    GString* psFile;
    int psPaperWidth;
    int psPaperHeight;
    int psImageableLLX, psImageableLLY, psImageableURX, psImageableURY;
    int psCrop;
    int psExpandSmaller;
    int psShrinkLarger;
    int psCenter;
    int psDuplex;
    PSLevel psLevel;
    GHash* psResidentFonts;
    GList* psResidentFonts16; // PSFontParam16*
    GList* psResidentFontsCC; // PSFontParam16*
    int psEmbedType1;
    int psEmbedTrueType;
    int psEmbedCIDPostScript;
    int psEmbedCIDTrueType;
    int psFontPassthrough;
    int psPreload;
    int psOPI;
    int psASCIIHex;
    int psUncompressPreloadedImages;
    double psRasterResolution;
    int psRasterMono;
    int psAlwaysRasterize;

    //----- text output
    GString* textEncoding;
    int textEOL;
    int textPageBreaks;
    int textKeepTinyChars;

    //----- viewer and screen
    GString* initialZoom;
    int continuousView;
    int enableT1lib;
    int enableFreeType;
    int disableFreeTypeHinting;
    int antialias;
    int vectorAntialias;
    int antialiasPrinting;
    int strokeAdjust;
    ScreenType screenType;
    int screenSize;
    int screenDotRadius;
    double screenGamma;
    double screenBlackThreshold;
    double screenWhiteThreshold;
    double minLineWidth;
    int drawAnnotations;
    int overprintPreview;
    GString* launchCommand;
    GString* urlCommand;
    GString* movieCommand;
    int mapNumericCharNames;
    int mapUnknownCharNames;
    GList* keyBindings; // KeyBinding*
    int printCommands;
    int errQuiet;

    //----- caches
    CharCodeToUnicodeCache* cidToUnicodeCache;
    CharCodeToUnicodeCache* unicodeToUnicodeCache;
    UnicodeMapCache* unicodeMapCache;
    CMapCache* cMapCache;

    std::mutex mutex;                // everything above but the two cache fields below it
    std::mutex unicodeMapCacheMutex; // the Unicode-map cache
    std::mutex cMapCacheMutex;       // the CMap cache and every parse through it
};
