#include "pdf/fonts/encodings/PredefinedCharSets.h"

#include "pdf/fonts/FontEncodingTables.h"

const unsigned short* PDF_UnicodesForPredefinedCharSet(int id)
{
    switch (id) {
    case kPredefinedCharSetWinAnsi:
        return AdobeWinAnsiEncoding;
    case kPredefinedCharSetMacRoman:
        return MacRomanEncoding;
    case kPredefinedCharSetMacExpert:
        return MacExpertEncoding;
    case kPredefinedCharSetStandard:
        return StandardEncoding;
    case kPredefinedCharSetAdobeSymbol:
        return AdobeSymbolEncoding;
    case kPredefinedCharSetZapfDingbats:
        return ZapfEncoding;
    case kPredefinedCharSetPDFDoc:
        return PDFDocEncoding;
    case kPredefinedCharSetMSSymbol:
        return MSSymbolEncoding;
    default:
        return nullptr;
    }
}

const char* PDF_CharNameFromPredefinedCharSet(int id, int code)
{
    if (code < 0 || code > 255) {
        return nullptr;
    }
    if (id == kPredefinedCharSetPDFDoc) {
        // The PDFDocEncoding name table starts at code 24, the first spacing accent.
        return code < 24 ? nullptr : PDFDocEncodingNames[code - 24];
    }
    if (code < 32) {
        return nullptr;
    }
    switch (id) {
    case kPredefinedCharSetWinAnsi:
        return AdobeWinAnsiEncodingNames[code];
    case kPredefinedCharSetMacRoman:
        return MacRomanEncodingNames[code];
    case kPredefinedCharSetMacExpert:
        return MacExpertEncodingNames[code];
    case kPredefinedCharSetStandard:
        return StandardEncodingNames[code];
    case kPredefinedCharSetAdobeSymbol:
        return AdobeSymbolEncodingNames[code];
    case kPredefinedCharSetZapfDingbats:
        return ZapfEncodingNames[code];
    default:
        return nullptr;
    }
}

int PDF_FindCode(const unsigned short* unicodeTable, unsigned short u)
{
    if (!unicodeTable) {
        return 0;
    }
    for (int code = 0; code < 256; ++code) {
        if (unicodeTable[code] == u) {
            return code;
        }
    }
    return 0;
}
