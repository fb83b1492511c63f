#pragma once
// The number forms of the WordprocessingML writers: lengths in twentieths of a point, half
// points and eighths of a point, written "%0.0f" in the "C" locale (through the XML writer's
// format calls), and colours as six hex digits. Values from a PDF may be NaN or huge; every
// helper here turns them into a finite number inside the range of a 32-bit attribute first,
// so no attribute reads "nan", "inf", "-0" or a 40-digit number.
#include <cstdint>

#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVXMLFileWriter;

// Largest magnitude of a written integer attribute: fits a signed 32-bit value.
inline constexpr double kQVDocxLargestAttributeValue = 2.0e9;

// v as a finite number within +-kQVDocxLargestAttributeValue (NaN gives 0).
double QVDocxFiniteValue(double v);
// v rounded half away from zero, as a finite value (see QVDocxFiniteValue).
double QVDocxRoundHalfAway(double v);
// Writes `name` = "%0.0f" of value (made finite first; a value that prints as 0 is written
// "0", never "-0").
void QVDocxWriteWholeNumber(QVXMLFileWriter* writer, const char* name, double value);
// Writes `name` = points x 20 as a whole number.
void QVDocxWriteTwips(QVXMLFileWriter* writer, const char* name, float points);
// "%02X%02X%02X" of red, green and blue, each held to 0..255; `out` has room for 7 bytes.
void QVDocxColorHex(QVDocx_Color color, char out[7]);
// Writes `name` = the colour's six hex digits.
void QVDocxWriteColor(QVXMLFileWriter* writer, const char* name, QVDocx_Color color);
