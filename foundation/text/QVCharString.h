#pragma once
// Functions over plain NUL-terminated character strings and single code points: UTF-8 of one
// code point, UTF-8 <-> wide (UTF-32) conversion, file calls by UTF-8 path, in-place trimming
// and substring replacement, case-insensitive search, safe file names and random names.
//
// Buffers are the caller's, with sizes in bytes. A block that a function allocates for its
// caller is released with free(). None of these functions reads or changes the process locale;
// white space and case are ASCII only.
#include <sys/stat.h>

#include <cstdio>

#include "foundation/core/QVCLocale.h" // the "C" locale that callers of these functions format in

// --- Code points and UTF-8 ---
// Writes cp as UTF-8 in the 6-byte scheme (up to 0x7FFFFFFF) and answers the byte count; 0 for
// larger values, a null out or outSize below 6.
int qv_enc_unicode_to_utf8_one(unsigned long cp, unsigned char* out, int outSize);
// 0 for a byte below 0x80, -1 for a continuation byte, else the announced length 2 to 6.
int qv_enc_get_utf8_size(unsigned char lead);
// Decodes one 1- to 6-byte sequence into *cp (0 first) and answers its byte count; 0 for a
// continuation lead byte, a continuation byte out of range (the NUL included) or null arguments.
int qv_enc_utf8_to_unicode_one(const unsigned char* in, unsigned long* cp);
// True when s is structurally valid UTF-8 in the 6-byte scheme (the empty text is valid;
// null is not).
bool QVStringIsUTF8Chars(const char* s);

// --- Wide (UTF-32) and UTF-8 ---
// count units through iconv into a new block (caller frees); null for null s, count 0 or a
// failed conversion.
char* qv_utf8_from_wchar_ICONV(const wchar_t* s, unsigned long count);
// s through iconv into a new block of units ended by 0 (caller frees); an empty s gives just
// the 0 unit; null for null s or a failed conversion.
wchar_t* qv_wchar_from_utf8_ICONV(const char* s);
// Encodes count units as UTF-8 into out (when given), whole characters only. 0 on success
// (with a NUL after the text when room remains), -1 for a unit above 0x10FFFF or a surrogate,
// -2 when out is too small; *written receives the bytes produced before the stop. flags is
// unused. Null s or count 0 give -1.
int qv_utf8_from_wchar_ex(const wchar_t* s, unsigned long count, char* out, unsigned long outSize,
                          int flags, unsigned long* written);
// New block (caller frees) from qv_utf8_from_wchar_ex; null on any failure.
char* qv_utf8_from_wchar(const wchar_t* s, unsigned long count);
// New block of units ended by 0 (caller frees): ASCII as itself, 2- and 3-byte sequences
// decoded, 4-byte ones as a UTF-16 surrogate pair in two units; null for a continuation lead
// byte, a lead above 0xF7, a sequence cut by the NUL, or a null s.
wchar_t* qv_wchar_from_utf8(const char* s);
// The wide string (to its 0 unit) as UTF-8 of at most max bytes, whole characters only, in a
// new block (caller frees); null for null s or a unit that is not a code point. Locale-free.
char* qv_utf8_from_wchar_POSIX(const wchar_t* s, unsigned long max);
// s as wide units ended by 0 in a new block of 4 x (strlen + 1) bytes (caller frees); null
// for null s or invalid UTF-8. Locale-free.
wchar_t* qv_wchar_from_utf8_POSIX(const char* s);
// Null on this platform.
char* qv_utf8_from_wchar_Windows(const wchar_t* s, unsigned long count);
wchar_t* qv_wchar_from_utf8_Windows(const char* s);

// --- Files by UTF-8 path: the standard library's calls and results ---
FILE* qv_fopen_utf8(const char* path, const char* mode);
int qv_delete_utf8(const char* path);
int qv_unlink_utf8(const char* path);
int qv_access_utf8(const char* path, int mode);
int qv_stat_utf8(const char* path, struct stat* info);
int qv_rename_utf8(const char* from, const char* to);

// --- Bounded copies ---
// Copies text into out, a buffer of outSize bytes, always ended by a NUL: all of it when it
// fits, else as much as fits cut between characters, so that a buffer never ends in part of a
// UTF-8 character (a sequence that would not fit whole is left out whole; bytes that are no
// character are cut anywhere). A null text copies the empty text; outSize 0 or a null out
// writes nothing. True when the whole text fitted.
bool qv_utf8_copy(char* out, size_t outSize, const char* text);
// The same for a text of which at most textSize bytes are read (a fixed field that may lack
// its NUL): the text ends at its first NUL or after textSize bytes.
bool qv_utf8_copy_n(char* out, size_t outSize, const char* text, size_t textSize);

// --- Character buffers in place (null s is ignored) ---
void qv_chars_replace_backslashes_with_slashes(char* s);
void qv_chars_to_lower(char* s);
char* qv_trim_right(char* s);
char* qv_trim_left(char* s);
char* qv_trim(char* s);
// Removes every white space byte, compacting the rest.
char* qv_trim_all(char* s);
// Replaces every occurrence of pattern by with; the buffer must have room for the longer text.
// True when anything changed.
bool qv_replace_substring(char* s, const char* pattern, const char* with, bool ignoreCase);
// Removes occurrences of part, going on one byte after each removal point.
bool qv_remove_substring(char* s, const char* part, bool ignoreCase);
bool qv_remove_substrings(char* s, const char** parts, int count, bool ignoreCase);
// First occurrence of needle in hay ignoring ASCII case (a pointer into hay); an empty needle
// matches at the start; null when absent.
const char* qv_strcasestr(const char* hay, const char* needle);
// Copies s into out with ASCII letters lowered and multi-byte sequences copied whole, stopping
// before a character that would not leave room for the NUL; answers the bytes written.
unsigned long qv_utf8_strtolower(const char* s, char* out, unsigned long outSize);

// --- Names ---
// The last component of path (after the last '/' or '\\') made a safe file name in out by
// QVMakeSafeFileName; "invalid_name" (cut to outSize - 1 bytes) when nothing but '_' is left.
// Answers the bytes written.
unsigned long qv_utf8_last_filename(const char* path, char* out, unsigned long outSize);
// len characters drawn uniformly from alphabet with the thread's own generator, then a NUL
// (out holds len + 1 bytes).
void qv_generate_random_string(char* out, int len, const char* alphabet);
// Letters and digits (62 characters).
void qv_get_rand_str(char* out, int len);
// Digits and upper-case letters (36 characters), for file names.
void qv_path_get_rand_str(char* out, int len);
// len - 1 characters from the standard library's rand, then a NUL at len - 1.
void qv_genRandomString(char* out, int len);
