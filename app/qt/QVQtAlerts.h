#pragma once
// Alerts of the desktop program.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMessageBox;

// What an alert tells about a failure: its name, its reason and its extra details in order.
struct QVExceptionInfo {
    std::string name;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> userInfo;
};

// The detail text of a failure: "{key = value; key = value}", "{}" when there is none.
std::string QVExceptionUserInfoText(const QVExceptionInfo& info);

// The modal critical alert for a failure, with one "OK" button, not yet shown. Owned by the
// caller. Must be called on the GUI thread.
std::unique_ptr<QMessageBox> QVMakeExceptionAlert(const QVExceptionInfo& info);

// Shows the failure's alert modally on the main thread (the GUI thread) through
// QVCUtilities::SafeInMainThread: at once when called there, otherwise queued on the main queue,
// which the Qt loop drains. May be called from any thread.
void ShowAlertWithExceptionInMainThread(const QVExceptionInfo& info);
