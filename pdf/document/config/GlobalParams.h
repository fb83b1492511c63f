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
// Security handlers from outside the engine cannot be registered; the type stays incomplete.
class ExternalSecurityHandler;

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

    //----- stored settings: strings come back as new copies (the caller deletes them), null
    //      when unset; each call takes the configuration lock.

    GString* getBaseDir();
    GString* getPSFile();
    int getPSPaperWidth();
    int getPSPaperHeight();
    void getPSImageableArea(int* llx, int* lly, int* urx, int* ury);
    bool getPSCrop();
    bool getPSExpandSmaller();
    bool getPSShrinkLarger();
    bool getPSCenter();
    bool getPSDuplex();
    PSLevel getPSLevel();
    // The stored PostScript font name (owned by the configuration), or null.
    GString* getPSResidentFont(GString* fontName);
    // A new list of copies of every stored PostScript font name; the caller deletes both.
    GList* getPSResidentFonts();
    // The first entry of that name and writing mode (owned by the configuration), or null.
    PSFontParam16* getPSResidentFont16(GString* fontName, int wMode);
    PSFontParam16* getPSResidentFontCC(GString* collection, int wMode);
    bool getPSEmbedType1();
    bool getPSEmbedTrueType();
    bool getPSEmbedCIDPostScript();
    bool getPSEmbedCIDTrueType();
    bool getPSFontPassthrough();
    bool getPSPreload();
    bool getPSOPI();
    bool getPSASCIIHex();
    bool getPSUncompressPreloadedImages();
    double getPSRasterResolution();
    bool getPSRasterMono();
    bool getPSAlwaysRasterize();
    GString* getTextEncodingName();
    int getTextEOL();
    bool getTextPageBreaks();
    bool getTextKeepTinyChars();
    GString* getInitialZoom();
    bool getContinuousView();
    bool getEnableT1lib();
    bool getEnableFreeType();
    bool getDisableFreeTypeHinting();
    bool getAntialias();
    bool getVectorAntialias();
    bool getAntialiasPrinting();
    bool getStrokeAdjust();
    ScreenType getScreenType();
    int getScreenSize();
    int getScreenDotRadius();
    double getScreenGamma();
    double getScreenBlackThreshold();
    double getScreenWhiteThreshold();
    double getMinLineWidth();
    bool getOverprintPreview();
    // The stored commands (copies, or null). They are kept for a viewer and never run here.
    GString* getLaunchCommand();
    GString* getURLCommand();
    GString* getMovieCommand();

    // The string setters copy their argument.
    void setBaseDir(const char* dir);
    void setPSFile(const char* file);
    // A known size name ("match", "letter", "legal", "A4", "A3"); false and unchanged otherwise.
    bool setPSPaperSize(const char* size);
    void setPSPaperWidth(int width);
    void setPSPaperHeight(int height);
    void setPSImageableArea(int llx, int lly, int urx, int ury);
    void setPSCrop(bool crop);
    void setPSExpandSmaller(bool expand);
    void setPSShrinkLarger(bool shrink);
    void setPSCenter(bool center);
    void setPSDuplex(bool duplex);
    void setPSLevel(PSLevel level);
    void setPSEmbedType1(bool embed);
    void setPSEmbedTrueType(bool embed);
    void setPSEmbedCIDPostScript(bool embed);
    void setPSEmbedCIDTrueType(bool embed);
    void setPSFontPassthrough(bool passthrough);
    void setPSPreload(bool preload);
    void setPSOPI(bool opi);
    void setPSASCIIHex(bool hex);
    void setTextEncoding(const char* encodingName);
    // "unix", "dos" or "mac"; false and unchanged otherwise.
    bool setTextEOL(const char* s);
    void setTextPageBreaks(bool pageBreaks);
    void setTextKeepTinyChars(bool keep);
    void setInitialZoom(const char* s);
    void setContinuousView(bool cont);
    // "yes" or "no"; false and unchanged otherwise.
    bool setEnableT1lib(const char* s);
    bool setEnableFreeType(const char* s);
    bool setAntialias(const char* s);
    bool setVectorAntialias(const char* s);
    void setScreenType(ScreenType type);
    void setScreenSize(int size);
    void setScreenDotRadius(int radius);
    void setScreenGamma(double gamma);
    void setScreenBlackThreshold(double threshold);
    void setScreenWhiteThreshold(double threshold);

    //----- font locations

    // A new string with the font's file: its fontFile entry, else the first of
    // <fontDir>/<name>.pfa, .pfb, .ttf, .ttc that opens; null when none. A name that could
    // leave the font folders ('/', '\\', NUL, "." or "..") finds no file in them.
    GString* findFontFile(GString* fontName);
    // A new string with the collection's fontFileCC entry, or null.
    GString* findCCFontFile(GString* collection);
    // A new string with the path of the installed font, with its type and face index, or null.
    GString* findSystemFontFile(GString* fontName, SysFontType* type, int* faceIndex);
    // Takes both strings over.
    void addFontFile(GString* fontName, GString* path);
    // Finds the files of the 14 standard fonts in dir (may be null) or the usual Type 1
    // folders, for the fonts that have no fontFile entry yet.
    void setupBaseFonts(const char* dir);

    //----- security handlers: none can be registered from outside.
    void addSecurityHandler(ExternalSecurityHandler* handler);
    ExternalSecurityHandler* getSecurityHandler(const char* name);

    // Reads len bytes of configuration lines as if they were the file fileName (not taken
    // over), cut into lines as the file reader cuts them; for tests and the fuzz harness.
    void parseText(const char* text, int len, GString* fileName);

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
    void parseFontFile(GList* tokens, GString* fileName, int line);
    void parseFontDir(GList* tokens, GString* fileName, int line);
    void parseFontFileCC(GList* tokens, GString* fileName, int line);
    void parsePSFile(GList* tokens, GString* fileName, int line);
    void parsePSPaperSize(GList* tokens, GString* fileName, int line);
    void parsePSImageableArea(GList* tokens, GString* fileName, int line);
    void parsePSLevel(GList* tokens, GString* fileName, int line);
    void parsePSResidentFont(GList* tokens, GString* fileName, int line);
    void parsePSResidentFont16(GList* tokens, GString* fileName, int line);
    void parsePSResidentFontCC(GList* tokens, GString* fileName, int line);
    void parseTextEncoding(GList* tokens, GString* fileName, int line);
    void parseTextEOL(GList* tokens, GString* fileName, int line);
    void parseInitialZoom(GList* tokens, GString* fileName, int line);
    void parseScreenType(GList* tokens, GString* fileName, int line);
    void parseInteger(const char* cmdName, int* value, GList* tokens, GString* fileName, int line);
    void parseFloat(const char* cmdName, double* value, GList* tokens, GString* fileName, int line);
    void parseCommand(const char* cmdName, GString** value, GList* tokens, GString* fileName,
                      int line);
    void parseBind(GList* tokens, GString* fileName, int line);
    void parseUnbind(GList* tokens, GString* fileName, int line);
    bool parseKey(GString* keyStr, GString* contextStr, int* code, int* mods, int* context,
                  const char* cmdName, GList* tokens, GString* fileName, int line);
    // Settings keys of the line dispatch; false when cmd is none of them.
    bool parseSettingLine(GString* cmd, GList* tokens, GString* fileName, int line);
    void setPSPaperSizeLocked(int width, int height);
    FILE* openInFolders(GList* folders, GString* name);
    static bool isPlainFileName(GString* name);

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
