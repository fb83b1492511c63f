#include "pdf/document/base/Error.h"

#include <atomic>
#include <cstdarg>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/GString.h"

static const char* const kCategoryNames[] = {
    "Syntax Warning", "Syntax Error",     "Config Error",          "Command Line Error",
    "I/O Error",      "Permission Error", "Unimplemented Feature", "Internal Error",
};

// Worker threads report at the same time; the callback pair is installed before any document
// opens, and each pointer is read atomically.
static std::atomic<ErrorCallback> gErrorCallback{nullptr};
static std::atomic<void*> gErrorCallbackData{nullptr};
static std::atomic<bool> gErrorQuiet{false};

void setErrorCallback(ErrorCallback cbk, void* data)
{
    gErrorCallbackData.store(data, std::memory_order_relaxed);
    gErrorCallback.store(cbk, std::memory_order_release);
}

void setErrorQuiet(bool quiet)
{
    gErrorQuiet.store(quiet, std::memory_order_relaxed);
}

bool getErrorQuiet()
{
    return gErrorQuiet.load(std::memory_order_relaxed);
}

const char* getErrorCategoryName(ErrorCategory category)
{
    int i = static_cast<int>(category);
    if (i < 0 || i >= static_cast<int>(sizeof(kCategoryNames) / sizeof(kCategoryNames[0]))) {
        return "Internal Error";
    }
    return kCategoryNames[i];
}

void error(ErrorCategory category, int pos, const char* msg, ...)
{
    ErrorCallback cbk = gErrorCallback.load(std::memory_order_acquire);
    if (!cbk && getErrorQuiet()) {
        return;
    }
    if (!cbk && !QVLogIsEnabled()) {
        // Nowhere to send the text: do not build it.
        return;
    }
    va_list args;
    va_start(args, msg);
    GString* s = nullptr;
    try {
        s = GString::formatv(msg, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    if (cbk) {
        void* data = gErrorCallbackData.load(std::memory_order_relaxed);
        try {
            cbk(data, category, pos, s->getCString());
        } catch (...) {
            delete s;
            throw;
        }
    } else {
        GString* line = nullptr;
        try {
            line = makeErrorLogLine(category, pos, s->getCString());
        } catch (...) {
            delete s;
            throw;
        }
        QVLog("%s", line->getCString());
        delete line;
    }
    delete s;
}

GString* makeErrorLogLine(ErrorCategory category, int pos, const char* text)
{
    if (pos >= 0) {
        return GString::format("[PDF]{0:s} ({1:d}): {2:s}", getErrorCategoryName(category), pos,
                               text);
    }
    return GString::format("[PDF]{0:s}: {1:s}", getErrorCategoryName(category), text);
}
