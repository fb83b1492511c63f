#pragma once

// Small pieces for reading the plain-text data files (configuration, unicodeMap,
// CID-to-Unicode, CMaps) and hexadecimal digits wherever they appear.

// The value of a hexadecimal digit, or -1 (also for EOF).
int hexDigitValue(int c);

// Digits s[0..n) as an unsigned 32-bit number (wrapping past 8 digits); false on a bad digit.
bool parseHexDigits(const char* s, int n, unsigned* value);

// Exactly n (1..8) hexadecimal digits at s.
bool parseHexField(const char* s, int n, unsigned* value);

// A whole NUL-terminated token of 1..8 hexadecimal digits; false for anything else.
bool parseHexToken(const char* tok, unsigned* value);

// strtok-like splitting of a line on space, tab, CR and LF, without hidden state: ends the next
// token with a NUL, moves *p past it and returns its start (a pointer into the caller's buffer),
// or nullptr when the line has no more tokens.
char* nextLineToken(char** p);
