#pragma once
// The engine's one logging interface. Logging is off unless a host installs a handler: every
// call site tests QVLogIsEnabled() first so that no message is built while it is off, which
// QV_LOG does in one line.

#define QV_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

#include <cstdarg>

void QVLog(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
// QVLog for callers that pass their own argument list on.
void QVLogV(const char* format, va_list args) QV_PRINTF_FORMAT(1, 0);
// The foundation's own life-cycle tracing.
void _QVLog(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
void QVLogSetPath(const char* path);
bool QVLogIsEnabled();
void QVLogClose();

// QVLog(format, ...) when logging is on; while it is off the arguments are not evaluated, so a
// message costs nothing to build. One statement, safe in an unbraced if/else.
#define QV_LOG(...)                                                                                \
    do {                                                                                           \
        if (QVLogIsEnabled())                                                                      \
            QVLog(__VA_ARGS__);                                                                    \
    } while (0)

// Logs "prefix: <text of the current errno>", as perror would print it, when logging is on.
// errno is read on entry and left unchanged.
void QVLogSystemError(const char* prefix);

// Receives each log line (formatted in the "C" locale, one trailing line end removed); the text
// is only valid during the call. Handlers may be called from any thread, one call at a time.
typedef void (*QVLogHandler)(void* context, const char* line);
// Installs the handler that turns logging on; null turns it off again (the default). The
// handler and its context stay the caller's.
void QVLogSetHandler(QVLogHandler handler, void* context);
