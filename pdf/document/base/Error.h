#pragma once
// The PDF reader's one way of reporting problems in a file. Reporting never stops processing:
// callers report and go on with a repaired, shortened or empty result.

enum ErrorCategory {
    errSyntaxWarning, // "Syntax Warning"
    errSyntaxError,   // "Syntax Error"
    errConfig,        // "Config Error"
    errCommandLine,   // "Command Line Error"
    errIO,            // "I/O Error"
    errNotAllowed,    // "Permission Error"
    errUnimplemented, // "Unimplemented Feature"
    errInternal       // "Internal Error"
};

typedef void (*ErrorCallback)(void* data, ErrorCategory category, int pos, char* msg);

// Reports one message. pos is a byte position in the file or stream, or -1. msg uses the
// placeholder language of GString::format ("{0:d}", "{0:s}", ...), not printf.
// With a callback installed it receives every message (the text is freed after the call);
// otherwise, unless the quiet flag is set, the text goes to QVLog as "[PDF]%s (%d): %s" or
// "[PDF]%s: %s" when logging is enabled.
void error(ErrorCategory category, int pos, const char* msg, ...);

// Installs (or, with null, removes) the process-wide callback. Meant to be set before any
// document is opened; error() reads it without a lock from any thread.
void setErrorCallback(ErrorCallback cbk, void* data);

// The configuration's errQuiet setting as error() sees it: an atomic flag, read without a lock.
void setErrorQuiet(bool quiet);
bool getErrorQuiet();

class GString;

// The log line of a message when no callback is installed: "[PDF]<category> (<pos>): <text>",
// or "[PDF]<category>: <text>" for a negative position. A new string, owned by the caller.
GString* makeErrorLogLine(ErrorCategory category, int pos, const char* text);

// The fixed name of a category ("Syntax Error", ...).
const char* getErrorCategoryName(ErrorCategory category);
