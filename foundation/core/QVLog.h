#pragma once
// The engine's one logging interface. Logging is off in this configuration: every call site
// tests QVLogIsEnabled() first so that no message is built.

#define QV_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

void QVLog(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
// The foundation's own life-cycle tracing.
void _QVLog(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
void QVLogSetPath(const char* path);
bool QVLogIsEnabled();
void QVLogClose();
