#pragma once
// File and path helpers of the PDF reader. Paths are byte strings with "/" as the separator.
// (No shell helper exists here: the engine never runs a shell.)
#include <cstdio>
#include <ctime>

class GString;

// $HOME; else the user database's home of $USER, or of the current user; else ".".
// A new string, owned by the caller.
GString* getHomeDir();
// The current working folder, empty when it cannot be read. A new string, owned by the caller.
GString* getCurrentDir();
// Appends fileName to path ("." leaves it, ".." drops the last component). Answers path.
GString* appendToPath(GString* path, const char* fileName);
// fileName up to, not including, its last "/". A new string, owned by the caller.
GString* grabPath(char* fileName);
bool isAbsolutePath(char* path);
// Makes path absolute ("~" and "~user" expanded, else the current folder put in front).
// Answers path.
GString* makePathAbsolute(GString* path);
bool pathIsFile(const char* path);
bool pathIsDir(const char* path);
// Modification time in seconds since 1970; 0 when the path cannot be examined.
time_t getModTime(char* path);
// Creates a new private file "XXXXXX<ext>" (created exclusively, mode 0600) in $TMPDIR or /tmp
// and opens it with mode. On success *name (owned by the caller) and *f are set; on failure
// both are null and the answer is false.
bool openTempFile(GString** name, FILE** f, const char* mode, const char* ext);
// fopen, then the UTF-8 fallback; on failure one "Can't open file" message and null.
// The file is owned by the caller.
FILE* openFile(const char* path, const char* mode);
// One line (terminator kept) into buf; null when nothing was read or size < 2.
char* getLine(char* buf, int size, FILE* f);
void fixCommandLine(int* argc, char*** argv);
// Second chance to open a file named in UTF-8; opens nothing on this platform.
FILE* xpdf_fopen_utf8(const char* path, const char* mode);
// UTF-8 to zero-terminated 32-bit units (UTF-16 surrogate pairs above U+FFFF), allocated with
// calloc and owned by the caller (release with free); null for a null argument, an invalid lead
// byte or a sequence cut short.
wchar_t* xpdf_wchar_from_utf8(const char* s);
