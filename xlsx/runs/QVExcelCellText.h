#pragma once
// How much text one spreadsheet cell holds. Spreadsheet programs take at most 32,767
// characters into a cell, counted in UTF-16 units (a character beyond U+FFFF counts two), and
// refuse or shorten a workbook whose shared string is longer; a longer cell text is cut here
// instead, at a character boundary.
#include <cstddef>

namespace QVExcelCellText {

// Characters one cell holds.
constexpr long kMaxCharacters = 32767;

// The byte length of the longest start of the UTF-8 text (length bytes) that holds at most
// *room characters, as spreadsheet programs count them; *room is lowered by what that start
// holds. A sequence is never split; a broken one counts as one character per byte, as many as
// the XML writer may make of it. Null text or room, or a room of 0 or less, gives 0.
size_t fittingPrefix(const char* text, size_t length, long* room);

} // namespace QVExcelCellText
