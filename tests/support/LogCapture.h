#pragma once
// Captures what the library reports while the object lives: the lines that reach the engine log
// (logging is on meanwhile) and whatever is written to file descriptor 2.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/core/QVLog.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture()
    {
        testing::internal::CaptureStderr();
        QVLogSetHandler(&LogCapture::collect, this);
    }
    ~LogCapture() { stop(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The log lines so far, each followed by "\n".
    std::string log()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const std::string& line : lines_) {
            text += line + "\n";
        }
        return text;
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Ends the capture and answers the log; a failure is recorded when anything reached file
    // descriptor 2, where the library writes nothing of its own.
    std::string finish()
    {
        const std::string written = stop();
        EXPECT_EQ(written, "") << "written to standard error";
        return log();
    }
    // Ends the capture (logging off again) and answers what reached file descriptor 2.
    std::string stop()
    {
        if (stopped_) {
            return stderr_;
        }
        stopped_ = true;
        QVLogSetHandler(nullptr, nullptr);
        stderr_ = testing::internal::GetCapturedStderr();
        return stderr_;
    }

private:
    static void collect(void* context, const char* line)
    {
        LogCapture* self = static_cast<LogCapture*>(context);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->lines_.push_back(line);
    }

    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::string stderr_;
    bool stopped_ = false;
};

} // namespace testsupport
