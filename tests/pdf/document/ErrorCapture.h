#pragma once
// Records every message that error() reports while it is alive.
#include <string>
#include <vector>

#include "pdf/document/base/Error.h"

struct CapturedError {
    ErrorCategory category;
    int pos;
    std::string text;
};

class ErrorCapture {
public:
    ErrorCapture() { setErrorCallback(&ErrorCapture::record, this); }
    ~ErrorCapture() { setErrorCallback(nullptr, nullptr); }

    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    const std::vector<CapturedError>& all() const { return errors; }
    size_t count() const { return errors.size(); }
    size_t count(const std::string& text) const
    {
        size_t n = 0;
        for (const CapturedError& e : errors) {
            n += e.text == text ? 1 : 0;
        }
        return n;
    }
    void clear() { errors.clear(); }

private:
    static void record(void* data, ErrorCategory category, int pos, char* msg)
    {
        static_cast<ErrorCapture*>(data)->errors.push_back({category, pos, msg});
    }

    std::vector<CapturedError> errors;
};
