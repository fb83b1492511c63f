#pragma once
// The program's delegate: between the batch list, the settings pane, the conversion manager and
// the main window. It owns the Convert/Cancel button's state, shows and hides the settings pane,
// turns the manager's notices into row progress and opens finished outputs, answers the
// program's events (files handed to it, quitting) and carries out the menu commands.
// Toolkit-free: it drives a passive QVMainWindowView. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/list/QVSourceFileViewController.h"
#include "app/manager/QVHalvernManager.h"
#include "app/settings/QVSettingsViewController.h"

// What the Convert/Cancel button shows.
struct QVConvertButtonLook {
    std::string title;
    std::string normalImage, mouseDownImage, mouseInImage;
    double titleLeftMargin = 40;
    int titleAlignment = 0; // left
    bool operator==(const QVConvertButtonLook&) const = default;
};

// The window's frame and its two panes, in points.
struct QVWindowPanes {
    double windowWidth = 0, windowHeight = 0;
    double minWidth = 0, maxWidth = 0;
    double leftWidth = 0;
    double rightX = 0, rightY = 0, rightWidth = 0, rightHeight = 0;
    bool rightHidden = false;
};

class QVMainWindowView {
public:
    virtual ~QVMainWindowView() = default;
    virtual void setConvertButton(const QVConvertButtonLook& look) = 0;
    virtual QVWindowPanes windowPanes() const = 0;
    virtual void applyWindowPanes(const QVWindowPanes& panes, bool animate) = 0;
    virtual void bringWindowToFront() = 0;
    // A short line in the window's status bar; empty clears it.
    virtual void showStatusMessage(const std::string& text) = 0;
};

class QVAppDelegate : public QVSourceFileViewControllerDelegate,
                      public QVSettingsViewControllerDelegate,
                      public QVHalvernManagerDelegate {
public:
    // Product constants of the help menu and mails.
    static constexpr const char* kProductTitle = "Gridmason";
    static constexpr const char* kPlatformName = "Linux";
    static constexpr const char* kProductVersion = "0.1";
    static constexpr const char* kWebsiteAddress = "https://gridmason.example.org/";
    static constexpr const char* kManualAddress = "https://gridmason.example.org/manual/";
    static constexpr const char* kReleaseNotesAddress = "https://gridmason.example.org/releases/";
    static constexpr const char* kProductPageAddress = "https://gridmason.example.org/product/";
    static constexpr const char* kReviewAddress = "https://gridmason.example.org/review/";
    static constexpr const char* kSocialAddress = "https://gridmason.example.org/news/";
    static constexpr const char* kSupportRecipient = "support@gridmason.example.org";
    static constexpr const char* kTellAFriendRecipient = "";
    // The settings key of the pane's hidden state (the design's spelling).
    static constexpr const char* kHiddenSettingsKey = "setttings_isHiddenSettings";

    // All borrowed; they must outlive the delegate. resourceFolder holds "Getting Started.pdf"
    // and "tellfriend-short.txt". The delegate becomes the delegate of the list, the pane and
    // the manager, and puts the button into its Convert state.
    QVAppDelegate(QVMainWindowView& window, QVSourceFileViewController& list,
                  QVSettingsViewController& pane, QVHalvernManager& manager,
                  std::string resourceFolder);
    ~QVAppDelegate() override;
    QVAppDelegate(const QVAppDelegate&) = delete;
    QVAppDelegate& operator=(const QVAppDelegate&) = delete;

    // Launch: hides the pane when the settings say so, says in the status line when a damaged
    // settings file was set aside at this start, and brings the window to the front.
    void applicationDidFinishLaunching();
    // That line: where the damaged file was kept and what is back to its defaults (every
    // setting, or the unreadable keys, the first three named). Empty when nothing was kept
    // aside.
    static std::string SettingsDamageNotice(const std::string& keptAs,
                                            const std::vector<std::string>& unreadableKeys);

    // --- The button
    void startOrStopConversion();
    void startOrStopConversionGo();
    void doStartConversion();
    static QVConvertButtonLook ConvertLook();
    static QVConvertButtonLook CancelLook();

    // --- The settings pane
    void showOrHidenSettingView();
    void hidenSettingView();
    // The pane geometry: hidden at start (unanimated), and a toggle.
    static QVWindowPanes HiddenAtStart(const QVWindowPanes& panes);
    static QVWindowPanes Toggled(const QVWindowPanes& panes);

    // --- Program events
    // Files handed to the program (its arguments): made absolute, checked and listed.
    void openFiles(const std::vector<std::string>& paths);
    // path made absolute against folder ("./" prefixes dropped); an absolute one as it is.
    static std::string AbsolutePath(const std::string& path, const std::string& folder);
    // Whether closing the last window may end the program.
    bool applicationShouldTerminateAfterLastWindowClosed() const;
    // Quitting: a running conversion is cancelled; the caller then waits until
    // conversionSettled() before the engine goes, so nothing partial stays.
    void applicationWillTerminate();
    bool conversionSettled() const;

    // --- Menu commands
    void support_copySampleFiles();
    void support_userManual();
    void support_TechnicalSupport() override;
    void support_tellAFriend();
    void support_followUs();
    void support_openInAppStore() override;
    void support_VisitProductPage();
    void support_VistOurWebsite();
    void showAppInfo();
    void checkUpdates();

    // mailto:RECIPIENT?SUBJECT=...&BODY=... with each part percent-escaped as a mail address
    // needs: every byte but letters, digits and "-._~!$'()*+,;:@/" is escaped, so "&", "=",
    // "#", "?" and "%" in a text cannot end or split its field.
    static std::string MailtoURL(const std::string& recipient, const std::string& subject,
                                 const std::string& body);
    struct DeviceDetails {
        std::string userName, model, systemVersion, country, language;
    };
    static std::string TechnicalSupportSubject();
    static std::string TechnicalSupportBody(const DeviceDetails& details);
    static std::string TellAFriendSubject();

    // --- Pane notices
    void QVSourceFileViewControllerDidUpdateSelection(QVSourceFileViewController& list) override;
    bool isConverting() const override;
    void QVSettingsViewControllerDidUpdateSettings(QVSettingsViewController& pane) override;
    void QVSettingsViewControllerDidCreationFirstOutputDirectory(
        QVSettingsViewController& pane) override;

    // --- Manager notices
    void QVHalvernManagerWillStartConversion(QVHalvernManager&) override;
    void QVHalvernManagerDidEndConversion(QVHalvernManager&) override;
    void QVHalvernManagerDidStartConversion(QVHalvernManager&, const QVManagerItemRef& item,
                                            const std::optional<std::string>& error) override;
    void QVHalvernManagerDidEndConversion(QVHalvernManager&, const QVManagerItemRef& item,
                                          const std::optional<std::string>& error) override;
    void QVHalvernManagerDidConvertPage(QVHalvernManager&, const QVManagerItemRef& item,
                                        uint64_t pagesDone, uint64_t pagesRequested) override;
    void QVHalvernManagerWillSaveDoc(QVHalvernManager&, const QVManagerItemRef& item) override;

    // The row progress of a page count: done × 100 ÷ requested in single precision, × 0.85,
    // at least the single-precision 0.1.
    static double ProgressForPages(uint64_t pagesDone, uint64_t pagesRequested);

    const QVConvertButtonLook& buttonLook() const { return button_; }

private:
    void setButton(const QVConvertButtonLook& look);
    void openAddress(const std::string& address);

    QVMainWindowView& window_;
    QVSourceFileViewController& list_;
    QVSettingsViewController& pane_;
    QVHalvernManager& manager_;
    std::string resourceFolder_;
    QVConvertButtonLook button_;
    bool terminating_ = false;
};
