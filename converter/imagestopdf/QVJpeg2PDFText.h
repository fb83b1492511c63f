#pragma once
// Texts of the images-to-PDF writer: metadata made safe for the information dictionary and the
// XMP packet, and the two date forms. Pure functions; safe on any thread.
#include <string>

// A PDF string object for text (null gives "()"): printable ASCII as a literal string with
// '\\', '(' and ')' escaped; any other text as a UTF-16BE hex string with a byte order mark, so
// readers show the characters the UTF-8 text means (ISO 32000-1, 7.9.2.2). Broken UTF-8
// sequences become U+FFFD.
std::string QVJpeg2PDFPdfString(const char* text);

// Character data for XML (null gives ""): '&', '<', '>', '"' and '\'' as entities; control
// characters that XML 1.0 does not allow are left out.
std::string QVJpeg2PDFXmlText(const char* text);

// The current time as "2024-01-02T03:04:05+08:00" (local time; UTC with "+00:00" when the local
// time cannot be formatted). False when neither can be formatted.
bool QVJpeg2PDFCurrentDate(std::string* isoDate);
// "2024-01-02T03:04:05+08:00" as "20240102030405+08'00'"; a text in another form gives its
// digits alone.
std::string QVJpeg2PDFDateForPDF(const std::string& isoDate);
