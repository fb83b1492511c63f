#pragma once
// Names taken from a PDF (XObject, pattern, image and font names) made safe to become part of a
// file name or a package part name. A PDF name may hold any byte, path separators and "..";
// only letters, digits, '-', '_' and '.' survive, every other byte becomes '_', and the result
// is never "." or "..".
//
// Letters and digits are those of ASCII and, each written as a whole well-formed UTF-8
// character, those of any script (combining marks, parts of letters in many scripts, included).
// Every byte of any other character (control, space, punctuation, symbol, format character) and
// of a broken UTF-8 sequence becomes one '_'. Pure function: safe on any thread, no allocation.
#include <cstddef>

// Writes the safe form of name into out (outSize bytes, always terminated) and answers the
// bytes written before the terminator. A null or empty name is replaced by fallback, which is
// made safe the same way (a null fallback gives ""). The text is cut to outSize - 1 bytes
// without splitting a character; a result of "." or ".." has its dots turned into '_'.
// Nothing is written when out is null or outSize is 0 (answer 0).
size_t QVMakeSafeFileName(const char* name, const char* fallback, char* out, size_t outSize);
