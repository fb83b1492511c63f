// Configuration-file keys of the stored settings: font locations, PostScript output, text
// output, viewer and screen.
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GHash.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"

namespace {

GString* tok(GList* tokens, int i)
{
    return static_cast<GString*>(tokens->get(i));
}

void badCommand(const char* key, GString* fileName, int line)
{
    error(errConfig, -1, "Bad '{0:s}' config file command ({1:t}:{2:d})", key, fileName, line);
}

// The digits of a decimal integer with an optional '-', as atoi reads them, but saturating
// at the int range instead of overflowing. Text that is not a number gives 0, like atoi.
int decimalInt(const char* s)
{
    while (*s == ' ' || *s == '\t') {
        ++s;
    }
    bool negative = false;
    if (*s == '-' || *s == '+') {
        negative = *s == '-';
        ++s;
    }
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (v < static_cast<long long>(INT_MAX) + 1) {
            v = v * 10 + (*s - '0');
        }
    }
    if (negative) {
        v = -v;
    }
    if (v > INT_MAX) {
        return INT_MAX;
    }
    return v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// atof in the "C" locale: the process locale may use a decimal comma.
double decimalDouble(const char* s)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(s, nullptr, cLocale);
}

// '-'? then digits (and '.', when allowed) only; a lone '-' passes.
bool isNumberToken(GString* s, bool allowPoint)
{
    if (s->getLength() == 0) {
        return false;
    }
    for (int i = s->getChar(0) == '-' ? 1 : 0; i < s->getLength(); ++i) {
        char c = s->getChar(i);
        if (!((c >= '0' && c <= '9') || (allowPoint && c == '.'))) {
            return false;
        }
    }
    return true;
}

// A writing-mode token: "H" 0, "V" 1.
bool parseWMode(GString* s, int* wMode)
{
    if (!s->cmp("H")) {
        *wMode = 0;
    } else if (!s->cmp("V")) {
        *wMode = 1;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool GlobalParams::parseSettingLine(GString* cmd, GList* tokens, GString* fileName, int line)
{
    struct YesNoKey {
        const char* key;
        const char* name; // in messages
        int GlobalParams::*field;
    };
    static const YesNoKey yesNoKeys[] = {
        {"psEmbedType1Fonts", "psEmbedType1", &GlobalParams::psEmbedType1},
        {"psEmbedTrueTypeFonts", "psEmbedTrueType", &GlobalParams::psEmbedTrueType},
        {"psEmbedCIDPostScriptFonts", "psEmbedCIDPostScript", &GlobalParams::psEmbedCIDPostScript},
        {"psEmbedCIDTrueTypeFonts", "psEmbedCIDTrueType", &GlobalParams::psEmbedCIDTrueType},
        {"psFontPassthrough", "psFontPassthrough", &GlobalParams::psFontPassthrough},
        {"psPreload", "psPreload", &GlobalParams::psPreload},
        {"psOPI", "psOPI", &GlobalParams::psOPI},
        {"psASCIIHex", "psASCIIHex", &GlobalParams::psASCIIHex},
        {"psUncompressPreloadedImages", "psUncompressPreloadedImages",
         &GlobalParams::psUncompressPreloadedImages},
        {"psRasterMono", "psRasterMono", &GlobalParams::psRasterMono},
        {"psAlwaysRasterize", "psAlwaysRasterize", &GlobalParams::psAlwaysRasterize},
        {"textPageBreaks", "textPageBreaks", &GlobalParams::textPageBreaks},
        {"textKeepTinyChars", "textKeepTinyChars", &GlobalParams::textKeepTinyChars},
        {"continuousView", "continuousView", &GlobalParams::continuousView},
        {"enableT1lib", "enableT1lib", &GlobalParams::enableT1lib},
        {"enableFreeType", "enableFreeType", &GlobalParams::enableFreeType},
        {"disableFreeTypeHinting", "disableFreeTypeHinting", &GlobalParams::disableFreeTypeHinting},
        {"antialias", "antialias", &GlobalParams::antialias},
        {"vectorAntialias", "vectorAntialias", &GlobalParams::vectorAntialias},
        {"antialiasPrinting", "antialiasPrinting", &GlobalParams::antialiasPrinting},
        {"strokeAdjust", "strokeAdjust", &GlobalParams::strokeAdjust},
        {"overprintPreview", "overprintPreview", &GlobalParams::overprintPreview},
    };
    struct FloatKey {
        const char* key;
        double GlobalParams::*field;
    };
    static const FloatKey floatKeys[] = {
        {"psRasterResolution", &GlobalParams::psRasterResolution},
        {"screenGamma", &GlobalParams::screenGamma},
        {"screenBlackThreshold", &GlobalParams::screenBlackThreshold},
        {"screenWhiteThreshold", &GlobalParams::screenWhiteThreshold},
        {"minLineWidth", &GlobalParams::minLineWidth},
    };
    struct IntKey {
        const char* key;
        int GlobalParams::*field;
    };
    static const IntKey intKeys[] = {
        {"screenSize", &GlobalParams::screenSize},
        {"screenDotRadius", &GlobalParams::screenDotRadius},
    };
    struct CommandKey {
        const char* key;
        GString* GlobalParams::*field;
    };
    // Stored for a viewer; this engine never runs them.
    static const CommandKey commandKeys[] = {
        {"launchCommand", &GlobalParams::launchCommand},
        {"urlCommand", &GlobalParams::urlCommand},
        {"movieCommand", &GlobalParams::movieCommand},
    };
    struct OtherKey {
        const char* key;
        void (GlobalParams::*parse)(GList*, GString*, int);
    };
    static const OtherKey otherKeys[] = {
        {"fontFile", &GlobalParams::parseFontFile},
        {"fontDir", &GlobalParams::parseFontDir},
        {"fontFileCC", &GlobalParams::parseFontFileCC},
        {"psFile", &GlobalParams::parsePSFile},
        {"psPaperSize", &GlobalParams::parsePSPaperSize},
        {"psImageableArea", &GlobalParams::parsePSImageableArea},
        {"psLevel", &GlobalParams::parsePSLevel},
        {"psResidentFont", &GlobalParams::parsePSResidentFont},
        {"psResidentFont16", &GlobalParams::parsePSResidentFont16},
        {"psResidentFontCC", &GlobalParams::parsePSResidentFontCC},
        {"textEncoding", &GlobalParams::parseTextEncoding},
        {"textEOL", &GlobalParams::parseTextEOL},
        {"initialZoom", &GlobalParams::parseInitialZoom},
        {"screenType", &GlobalParams::parseScreenType},
    };

    for (const OtherKey& k : otherKeys) {
        if (!cmd->cmp(k.key)) {
            (this->*k.parse)(tokens, fileName, line);
            return true;
        }
    }
    for (const YesNoKey& k : yesNoKeys) {
        if (!cmd->cmp(k.key)) {
            parseYesNo(k.name, &(this->*k.field), tokens, fileName, line);
            return true;
        }
    }
    for (const FloatKey& k : floatKeys) {
        if (!cmd->cmp(k.key)) {
            parseFloat(k.key, &(this->*k.field), tokens, fileName, line);
            return true;
        }
    }
    for (const IntKey& k : intKeys) {
        if (!cmd->cmp(k.key)) {
            parseInteger(k.key, &(this->*k.field), tokens, fileName, line);
            return true;
        }
    }
    for (const CommandKey& k : commandKeys) {
        if (!cmd->cmp(k.key)) {
            parseCommand(k.key, &(this->*k.field), tokens, fileName, line);
            return true;
        }
    }
    return false;
}

void GlobalParams::parseFontFile(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 3) {
        badCommand("fontFile", fileName, line);
        return;
    }
    fontFiles->add(tok(tokens, 1)->copy(), tok(tokens, 2)->copy());
}

void GlobalParams::parseFontDir(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 2) {
        badCommand("fontDir", fileName, line);
        return;
    }
    fontDirs->append(tok(tokens, 1)->copy());
}

void GlobalParams::parseFontFileCC(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 3) {
        badCommand("fontFileCC", fileName, line);
        return;
    }
    fontFilesCC->add(tok(tokens, 1)->copy(), tok(tokens, 2)->copy());
}

void GlobalParams::parsePSFile(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 2) {
        badCommand("psFile", fileName, line);
        return;
    }
    delete psFile;
    psFile = tok(tokens, 1)->copy();
}

void GlobalParams::parsePSPaperSize(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() == 2) {
        // The line reader holds no lock; setPSPaperSize takes it itself.
        if (!setPSPaperSize(tok(tokens, 1)->getCString())) {
            badCommand("psPaperSize", fileName, line);
        }
    } else if (tokens->getLength() == 3) {
        setPSPaperSizeLocked(decimalInt(tok(tokens, 1)->getCString()),
                             decimalInt(tok(tokens, 2)->getCString()));
    } else {
        badCommand("psPaperSize", fileName, line);
    }
}

void GlobalParams::parsePSImageableArea(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 5) {
        badCommand("psImageableArea", fileName, line);
        return;
    }
    psImageableLLX = decimalInt(tok(tokens, 1)->getCString());
    psImageableLLY = decimalInt(tok(tokens, 2)->getCString());
    psImageableURX = decimalInt(tok(tokens, 3)->getCString());
    psImageableURY = decimalInt(tok(tokens, 4)->getCString());
}

void GlobalParams::parsePSLevel(GList* tokens, GString* fileName, int line)
{
    static const char* const names[] = {"level1",    "level1sep", "level2",
                                        "level2sep", "level3",    "level3Sep"};
    if (tokens->getLength() == 2) {
        for (int i = 0; i < 6; ++i) {
            if (!tok(tokens, 1)->cmp(names[i])) {
                psLevel = static_cast<PSLevel>(i);
                return;
            }
        }
    }
    badCommand("psLevel", fileName, line);
}

void GlobalParams::parsePSResidentFont(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 3) {
        badCommand("psResidentFont", fileName, line);
        return;
    }
    psResidentFonts->add(tok(tokens, 1)->copy(), tok(tokens, 2)->copy());
}

void GlobalParams::parsePSResidentFont16(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 5) {
        badCommand("psResidentFont16", fileName, line);
        return;
    }
    int wMode;
    if (!parseWMode(tok(tokens, 2), &wMode)) {
        error(errConfig, -1, "Bad wMode in psResidentFont16 config file command ({0:t}:{1:d})",
              fileName, line);
        return;
    }
    psResidentFonts16->append(new PSFontParam16(tok(tokens, 1)->copy(), wMode,
                                                tok(tokens, 3)->copy(), tok(tokens, 4)->copy()));
}

void GlobalParams::parsePSResidentFontCC(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 5) {
        badCommand("psResidentFontCC", fileName, line);
        return;
    }
    int wMode;
    if (!parseWMode(tok(tokens, 2), &wMode)) {
        error(errConfig, -1, "Bad wMode in psResidentFontCC config file command ({0:t}:{1:d})",
              fileName, line);
        return;
    }
    psResidentFontsCC->append(new PSFontParam16(tok(tokens, 1)->copy(), wMode,
                                                tok(tokens, 3)->copy(), tok(tokens, 4)->copy()));
}

void GlobalParams::parseTextEncoding(GList* tokens, GString* fileName, int line)
{
    parseCommand("textEncoding", &textEncoding, tokens, fileName, line);
}

void GlobalParams::parseTextEOL(GList* tokens, GString* fileName, int line)
{
    static const char* const names[] = {"unix", "dos", "mac"};
    if (tokens->getLength() == 2) {
        for (int i = 0; i < 3; ++i) {
            if (!tok(tokens, 1)->cmp(names[i])) {
                textEOL = i;
                return;
            }
        }
    }
    badCommand("textEOL", fileName, line);
}

void GlobalParams::parseInitialZoom(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 2) {
        badCommand("initialZoom", fileName, line);
        return;
    }
    delete initialZoom;
    initialZoom = tok(tokens, 1)->copy();
}

void GlobalParams::parseScreenType(GList* tokens, GString* fileName, int line)
{
    static const char* const names[] = {"dispersed", "clustered", "stochasticClustered"};
    if (tokens->getLength() == 2) {
        for (int i = 0; i < 3; ++i) {
            if (!tok(tokens, 1)->cmp(names[i])) {
                screenType = static_cast<ScreenType>(i + 1);
                return;
            }
        }
    }
    badCommand("screenType", fileName, line);
}

void GlobalParams::parseInteger(const char* cmdName, int* value, GList* tokens, GString* fileName,
                                int line)
{
    if (tokens->getLength() != 2 || !isNumberToken(tok(tokens, 1), false)) {
        badCommand(cmdName, fileName, line);
        return;
    }
    *value = decimalInt(tok(tokens, 1)->getCString());
}

void GlobalParams::parseFloat(const char* cmdName, double* value, GList* tokens, GString* fileName,
                              int line)
{
    if (tokens->getLength() != 2 || !isNumberToken(tok(tokens, 1), true)) {
        badCommand(cmdName, fileName, line);
        return;
    }
    *value = decimalDouble(tok(tokens, 1)->getCString());
}

void GlobalParams::parseCommand(const char* cmdName, GString** value, GList* tokens,
                                GString* fileName, int line)
{
    if (tokens->getLength() != 2) {
        badCommand(cmdName, fileName, line);
        return;
    }
    delete *value;
    *value = tok(tokens, 1)->copy();
}
