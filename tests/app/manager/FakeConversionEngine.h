#pragma once
// An engine the test drives: it keeps each request and its handlers, and posts the events the
// test asks for to the queue, as the wrapper does. It copies the options at the call, as the
// wrapper promises, so a copy freed too early or twice shows under ASan.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/manager/QVConversionEngine.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/mainqueue/QVMainQueue.h"

namespace managertest {

struct FakeRequest {
    std::string source;
    std::optional<std::string> password;
    std::vector<int> pages;
    std::string format;
    std::string dest;
    std::unique_ptr<QVPDFOptions> options;
    QVConversionEngine::StartHandler started;
    QVConversionEngine::ProgressHandler progress;
    QVConversionEngine::WillSaveHandler willSave;
    QVConversionEngine::CompletionHandler completion;
};

class FakeConversionEngine : public QVConversionEngine {
public:
    explicit FakeConversionEngine(QVMainQueue& queue) : queue_(queue) { }

    bool isConverting() const override { return busy; }
    void convertPDFAtPath(const std::string& pdfPath, const std::optional<std::string>& password,
                          const std::vector<int>& pageIndexes, const std::string& outputFormat,
                          const std::string& destPath, const QVPDFOptions* moreOptions,
                          StartHandler didStart, ProgressHandler progress, WillSaveHandler willSave,
                          CompletionHandler completion) override
    {
        if (busy) {
            ++refused;
            queue_.post([completion] { completion(false, "Another conversion is in progress"); });
            return;
        }
        busy = true;
        auto request = std::make_unique<FakeRequest>();
        request->source = pdfPath;
        request->password = password;
        request->pages = pageIndexes;
        request->format = outputFormat;
        request->dest = destPath;
        request->options = std::make_unique<QVPDFOptions>(moreOptions);
        request->started = std::move(didStart);
        request->progress = std::move(progress);
        request->willSave = std::move(willSave);
        request->completion = std::move(completion);
        requests.push_back(std::move(request));
    }
    bool cancelConversion() override
    {
        ++cancels;
        return true;
    }
    std::string writtenPath() const override { return written; }

    FakeRequest& last() { return *requests.back(); }
    void postStart()
    {
        queue_.post([h = last().started] { h(true, ""); });
    }
    void postProgress(long done, long total, const std::string& message = "")
    {
        queue_.post([h = last().progress, done, total, message] { h(done, total, true, message); });
    }
    void postWillSave() { queue_.post(last().willSave); }
    // The finished callback: the busy flag clears just before it runs.
    void postEnd(bool ok, const std::string& message, const std::string& writtenPath = "")
    {
        queue_.post([this, h = last().completion, ok, message, writtenPath] {
            busy = false;
            written = ok ? writtenPath : std::string();
            h(ok, message);
        });
    }

    std::vector<std::unique_ptr<FakeRequest>> requests;
    bool busy = false;
    int refused = 0;
    int cancels = 0;
    std::string written;

private:
    QVMainQueue& queue_;
};

} // namespace managertest
