#include "foundation/core/QVLog.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "foundation/core/QVCLocale.h"

namespace {

std::atomic<bool> gEnabled{false};
std::mutex gHandlerMutex;
QVLogHandler gHandler = nullptr;
void* gContext = nullptr;

// The formatted line in the "C" locale; false when it cannot be built.
bool format(std::string* line, const char* format, va_list args)
{
    QVCLocaleScope cLocale;
    char small[512];
    va_list pass;
    va_copy(pass, args);
    const int needed = std::vsnprintf(small, sizeof small, format, pass);
    va_end(pass);
    if (needed < 0) {
        return false;
    }
    if (static_cast<size_t>(needed) < sizeof small) {
        line->assign(small, static_cast<size_t>(needed));
        return true;
    }
    line->resize(static_cast<size_t>(needed) + 1);
    std::vsnprintf(line->data(), line->size(), format, args);
    line->resize(static_cast<size_t>(needed));
    return true;
}

void emit(const char* text, va_list args)
{
    if (!text || !gEnabled.load(std::memory_order_acquire)) {
        return;
    }
    // A handler that logs itself would wait on its own lock: such lines are dropped.
    thread_local bool inHandler = false;
    if (inHandler) {
        return;
    }
    std::string line;
    try {
        if (!format(&line, text, args)) {
            return;
        }
    } catch (const std::bad_alloc&) {
        return; // logging never ends the caller's work
    }
    // A message may end with a line end of its own; ending lines is the log's business.
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    if (gHandler) {
        inHandler = true;
        gHandler(gContext, line.c_str());
        inHandler = false;
    }
}

} // namespace

void QVLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(format, args);
    va_end(args);
}

void QVLogV(const char* format, va_list args)
{
    emit(format, args);
}

void _QVLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(format, args);
    va_end(args);
}

void QVLogSetPath(const char*)
{ }

bool QVLogIsEnabled()
{
    return gEnabled.load(std::memory_order_acquire);
}

void QVLogClose()
{ }

void QVLogSystemError(const char* prefix)
{
    const int err = errno;
    if (QVLogIsEnabled()) {
        char text[256];
        // The GNU strerror_r may answer a static string instead of filling the buffer.
        const char* message = strerror_r(err, text, sizeof text);
        if (prefix && *prefix) {
            QVLog("%s: %s", prefix, message);
        } else {
            QVLog("%s", message);
        }
    }
    errno = err;
}

void QVLogSetHandler(QVLogHandler handler, void* context)
{
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    gHandler = handler;
    gContext = context;
    gEnabled.store(handler != nullptr, std::memory_order_release);
}
