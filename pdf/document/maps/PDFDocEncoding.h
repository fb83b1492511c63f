#pragma once
// PDFDocEncoding (ISO 32000-1, Annex D.2): the byte-to-Unicode table of PDF text strings that
// are not UTF-16. Its undefined codes (0x7F, 0x9F, 0xAD) map to 0.
#include "pdf/document/base/CharTypes.h"

class GString;

extern const Unicode pdfDocEncoding[256];

// Decodes a PDF text string: bytes starting with FE FF are UTF-16BE, one value per 16-bit unit
// (surrogates are not combined; an odd last byte is dropped); other bytes go through
// pdfDocEncoding. Answers a new array owned by the caller (gfree), with its length in *length;
// null when the string decodes to nothing.
Unicode* decodePDFTextString(GString* s, int* length);
