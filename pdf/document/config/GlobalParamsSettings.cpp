// The stored settings of the engine configuration: PostScript output, text output, viewer and
// screen. Every accessor takes the configuration lock; strings go out as copies.
#include <cstring>

#include "pdf/document/base/GHash.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"

namespace {

GString* copyOrNull(GString* s)
{
    return s ? s->copy() : nullptr;
}

void replaceString(GString** field, const char* value)
{
    delete *field;
    *field = value ? new GString(value) : nullptr;
}

} // namespace

//------------------------------------------------------------------------ reading

GString* GlobalParams::getBaseDir()
{
    std::lock_guard<std::mutex> lock(mutex);
    return copyOrNull(baseDir);
}

GString* GlobalParams::getPSFile()
{
    std::lock_guard<std::mutex> lock(mutex);
    return copyOrNull(psFile);
}

GString* GlobalParams::getTextEncodingName()
{
    std::lock_guard<std::mutex> lock(mutex);
    return copyOrNull(textEncoding);
}

GString* GlobalParams::getInitialZoom()
{
    std::lock_guard<std::mutex> lock(mutex);
    return copyOrNull(initialZoom);
}

GString* GlobalParams::getLaunchCommand()
{
    std::lock_guard<std::mutex> lock(mutex);
    return copyOrNull(launchCommand);
}

GString* GlobalParams::getURLCommand()
{
    std::lock_guard<std::mutex> lock(mutex);
    return copyOrNull(urlCommand);
}

GString* GlobalParams::getMovieCommand()
{
    std::lock_guard<std::mutex> lock(mutex);
    return copyOrNull(movieCommand);
}

int GlobalParams::getPSPaperWidth()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psPaperWidth;
}

int GlobalParams::getPSPaperHeight()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psPaperHeight;
}

PSLevel GlobalParams::getPSLevel()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psLevel;
}

double GlobalParams::getPSRasterResolution()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psRasterResolution;
}

int GlobalParams::getTextEOL()
{
    std::lock_guard<std::mutex> lock(mutex);
    return textEOL;
}

ScreenType GlobalParams::getScreenType()
{
    std::lock_guard<std::mutex> lock(mutex);
    return screenType;
}

int GlobalParams::getScreenSize()
{
    std::lock_guard<std::mutex> lock(mutex);
    return screenSize;
}

int GlobalParams::getScreenDotRadius()
{
    std::lock_guard<std::mutex> lock(mutex);
    return screenDotRadius;
}

double GlobalParams::getScreenGamma()
{
    std::lock_guard<std::mutex> lock(mutex);
    return screenGamma;
}

double GlobalParams::getScreenBlackThreshold()
{
    std::lock_guard<std::mutex> lock(mutex);
    return screenBlackThreshold;
}

double GlobalParams::getScreenWhiteThreshold()
{
    std::lock_guard<std::mutex> lock(mutex);
    return screenWhiteThreshold;
}

double GlobalParams::getMinLineWidth()
{
    std::lock_guard<std::mutex> lock(mutex);
    return minLineWidth;
}

bool GlobalParams::getPSCrop()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psCrop != 0;
}

bool GlobalParams::getPSExpandSmaller()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psExpandSmaller != 0;
}

bool GlobalParams::getPSShrinkLarger()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psShrinkLarger != 0;
}

bool GlobalParams::getPSCenter()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psCenter != 0;
}

bool GlobalParams::getPSDuplex()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psDuplex != 0;
}

bool GlobalParams::getPSEmbedType1()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psEmbedType1 != 0;
}

bool GlobalParams::getPSEmbedTrueType()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psEmbedTrueType != 0;
}

bool GlobalParams::getPSEmbedCIDPostScript()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psEmbedCIDPostScript != 0;
}

bool GlobalParams::getPSEmbedCIDTrueType()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psEmbedCIDTrueType != 0;
}

bool GlobalParams::getPSFontPassthrough()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psFontPassthrough != 0;
}

bool GlobalParams::getPSPreload()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psPreload != 0;
}

bool GlobalParams::getPSOPI()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psOPI != 0;
}

bool GlobalParams::getPSASCIIHex()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psASCIIHex != 0;
}

bool GlobalParams::getPSUncompressPreloadedImages()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psUncompressPreloadedImages != 0;
}

bool GlobalParams::getPSRasterMono()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psRasterMono != 0;
}

bool GlobalParams::getPSAlwaysRasterize()
{
    std::lock_guard<std::mutex> lock(mutex);
    return psAlwaysRasterize != 0;
}

bool GlobalParams::getTextPageBreaks()
{
    std::lock_guard<std::mutex> lock(mutex);
    return textPageBreaks != 0;
}

bool GlobalParams::getTextKeepTinyChars()
{
    std::lock_guard<std::mutex> lock(mutex);
    return textKeepTinyChars != 0;
}

bool GlobalParams::getContinuousView()
{
    std::lock_guard<std::mutex> lock(mutex);
    return continuousView != 0;
}

bool GlobalParams::getEnableT1lib()
{
    std::lock_guard<std::mutex> lock(mutex);
    return enableT1lib != 0;
}

bool GlobalParams::getEnableFreeType()
{
    std::lock_guard<std::mutex> lock(mutex);
    return enableFreeType != 0;
}

bool GlobalParams::getDisableFreeTypeHinting()
{
    std::lock_guard<std::mutex> lock(mutex);
    return disableFreeTypeHinting != 0;
}

bool GlobalParams::getAntialias()
{
    std::lock_guard<std::mutex> lock(mutex);
    return antialias != 0;
}

bool GlobalParams::getVectorAntialias()
{
    std::lock_guard<std::mutex> lock(mutex);
    return vectorAntialias != 0;
}

bool GlobalParams::getAntialiasPrinting()
{
    std::lock_guard<std::mutex> lock(mutex);
    return antialiasPrinting != 0;
}

bool GlobalParams::getStrokeAdjust()
{
    std::lock_guard<std::mutex> lock(mutex);
    return strokeAdjust != 0;
}

bool GlobalParams::getOverprintPreview()
{
    std::lock_guard<std::mutex> lock(mutex);
    return overprintPreview != 0;
}

void GlobalParams::getPSImageableArea(int* llx, int* lly, int* urx, int* ury)
{
    std::lock_guard<std::mutex> lock(mutex);
    *llx = psImageableLLX;
    *lly = psImageableLLY;
    *urx = psImageableURX;
    *ury = psImageableURY;
}

GString* GlobalParams::getPSResidentFont(GString* fontName)
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<GString*>(psResidentFonts->lookup(fontName));
}

GList* GlobalParams::getPSResidentFonts()
{
    std::lock_guard<std::mutex> lock(mutex);
    GList* names = new GList();
    GHashIter* iter;
    GString* key;
    void* val;
    psResidentFonts->startIter(&iter);
    while (psResidentFonts->getNext(&iter, &key, &val)) {
        names->append(static_cast<GString*>(val)->copy());
    }
    return names;
}

namespace {

PSFontParam16* findParam16(GList* list, GString* name, int wMode)
{
    for (int i = 0; i < list->getLength(); ++i) {
        PSFontParam16* p = static_cast<PSFontParam16*>(list->get(i));
        if (!p->name->cmp(name) && p->wMode == wMode) {
            return p;
        }
    }
    return nullptr;
}

} // namespace

PSFontParam16* GlobalParams::getPSResidentFont16(GString* fontName, int wMode)
{
    std::lock_guard<std::mutex> lock(mutex);
    return findParam16(psResidentFonts16, fontName, wMode);
}

PSFontParam16* GlobalParams::getPSResidentFontCC(GString* collection, int wMode)
{
    std::lock_guard<std::mutex> lock(mutex);
    return findParam16(psResidentFontsCC, collection, wMode);
}

//------------------------------------------------------------------------ writing

void GlobalParams::setBaseDir(const char* dir)
{
    std::lock_guard<std::mutex> lock(mutex);
    replaceString(&baseDir, dir);
}

void GlobalParams::setPSFile(const char* file)
{
    std::lock_guard<std::mutex> lock(mutex);
    replaceString(&psFile, file);
}

void GlobalParams::setTextEncoding(const char* encodingName)
{
    std::lock_guard<std::mutex> lock(mutex);
    replaceString(&textEncoding, encodingName);
}

void GlobalParams::setInitialZoom(const char* s)
{
    std::lock_guard<std::mutex> lock(mutex);
    replaceString(&initialZoom, s);
}

void GlobalParams::setPSCrop(bool crop)
{
    std::lock_guard<std::mutex> lock(mutex);
    psCrop = crop;
}

void GlobalParams::setPSExpandSmaller(bool expand)
{
    std::lock_guard<std::mutex> lock(mutex);
    psExpandSmaller = expand;
}

void GlobalParams::setPSShrinkLarger(bool shrink)
{
    std::lock_guard<std::mutex> lock(mutex);
    psShrinkLarger = shrink;
}

void GlobalParams::setPSCenter(bool center)
{
    std::lock_guard<std::mutex> lock(mutex);
    psCenter = center;
}

void GlobalParams::setPSDuplex(bool duplex)
{
    std::lock_guard<std::mutex> lock(mutex);
    psDuplex = duplex;
}

void GlobalParams::setPSEmbedType1(bool embed)
{
    std::lock_guard<std::mutex> lock(mutex);
    psEmbedType1 = embed;
}

void GlobalParams::setPSEmbedTrueType(bool embed)
{
    std::lock_guard<std::mutex> lock(mutex);
    psEmbedTrueType = embed;
}

void GlobalParams::setPSEmbedCIDPostScript(bool embed)
{
    std::lock_guard<std::mutex> lock(mutex);
    psEmbedCIDPostScript = embed;
}

void GlobalParams::setPSEmbedCIDTrueType(bool embed)
{
    std::lock_guard<std::mutex> lock(mutex);
    psEmbedCIDTrueType = embed;
}

void GlobalParams::setPSFontPassthrough(bool passthrough)
{
    std::lock_guard<std::mutex> lock(mutex);
    psFontPassthrough = passthrough;
}

void GlobalParams::setPSPreload(bool preload)
{
    std::lock_guard<std::mutex> lock(mutex);
    psPreload = preload;
}

void GlobalParams::setPSOPI(bool opi)
{
    std::lock_guard<std::mutex> lock(mutex);
    psOPI = opi;
}

void GlobalParams::setPSASCIIHex(bool hex)
{
    std::lock_guard<std::mutex> lock(mutex);
    psASCIIHex = hex;
}

void GlobalParams::setTextPageBreaks(bool pageBreaks)
{
    std::lock_guard<std::mutex> lock(mutex);
    textPageBreaks = pageBreaks;
}

void GlobalParams::setTextKeepTinyChars(bool keep)
{
    std::lock_guard<std::mutex> lock(mutex);
    textKeepTinyChars = keep;
}

void GlobalParams::setContinuousView(bool cont)
{
    std::lock_guard<std::mutex> lock(mutex);
    continuousView = cont;
}

void GlobalParams::setPSLevel(PSLevel level)
{
    std::lock_guard<std::mutex> lock(mutex);
    psLevel = level;
}

void GlobalParams::setScreenType(ScreenType type)
{
    std::lock_guard<std::mutex> lock(mutex);
    screenType = type;
}

void GlobalParams::setScreenSize(int size)
{
    std::lock_guard<std::mutex> lock(mutex);
    screenSize = size;
}

void GlobalParams::setScreenDotRadius(int radius)
{
    std::lock_guard<std::mutex> lock(mutex);
    screenDotRadius = radius;
}

void GlobalParams::setScreenGamma(double gamma)
{
    std::lock_guard<std::mutex> lock(mutex);
    screenGamma = gamma;
}

void GlobalParams::setScreenBlackThreshold(double threshold)
{
    std::lock_guard<std::mutex> lock(mutex);
    screenBlackThreshold = threshold;
}

void GlobalParams::setScreenWhiteThreshold(double threshold)
{
    std::lock_guard<std::mutex> lock(mutex);
    screenWhiteThreshold = threshold;
}

bool GlobalParams::setEnableT1lib(const char* s)
{
    std::lock_guard<std::mutex> lock(mutex);
    return parseYesNo2(s, &enableT1lib);
}

bool GlobalParams::setEnableFreeType(const char* s)
{
    std::lock_guard<std::mutex> lock(mutex);
    return parseYesNo2(s, &enableFreeType);
}

bool GlobalParams::setAntialias(const char* s)
{
    std::lock_guard<std::mutex> lock(mutex);
    return parseYesNo2(s, &antialias);
}

bool GlobalParams::setVectorAntialias(const char* s)
{
    std::lock_guard<std::mutex> lock(mutex);
    return parseYesNo2(s, &vectorAntialias);
}

void GlobalParams::setPSPaperWidth(int width)
{
    std::lock_guard<std::mutex> lock(mutex);
    psPaperWidth = width;
    psImageableLLX = 0;
    psImageableURX = width;
}

void GlobalParams::setPSPaperHeight(int height)
{
    std::lock_guard<std::mutex> lock(mutex);
    psPaperHeight = height;
    psImageableLLY = 0;
    psImageableURY = height;
}

void GlobalParams::setPSImageableArea(int llx, int lly, int urx, int ury)
{
    std::lock_guard<std::mutex> lock(mutex);
    psImageableLLX = llx;
    psImageableLLY = lly;
    psImageableURX = urx;
    psImageableURY = ury;
}

void GlobalParams::setPSPaperSizeLocked(int width, int height)
{
    psPaperWidth = width;
    psPaperHeight = height;
    psImageableLLX = psImageableLLY = 0;
    psImageableURX = width;
    psImageableURY = height;
}

bool GlobalParams::setPSPaperSize(const char* size)
{
    struct Paper {
        const char* name;
        int width, height;
    };
    // "match" leaves the size to each page.
    static const Paper papers[] = {
        {"match", -1, -1}, {"letter", 612, 792}, {"legal", 612, 1008},
        {"A4", 595, 842},  {"A3", 842, 1190},
    };
    std::lock_guard<std::mutex> lock(mutex);
    for (const Paper& p : papers) {
        if (!std::strcmp(size, p.name)) {
            setPSPaperSizeLocked(p.width, p.height);
            return true;
        }
    }
    return false;
}

bool GlobalParams::setTextEOL(const char* s)
{
    std::lock_guard<std::mutex> lock(mutex);
    static const char* const names[] = {"unix", "dos", "mac"};
    for (int i = 0; i < 3; ++i) {
        if (!std::strcmp(s, names[i])) {
            textEOL = i;
            return true;
        }
    }
    return false;
}
