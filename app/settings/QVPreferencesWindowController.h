#pragma once
// The Preferences window: three settings of every conversion (open the output afterwards,
// convert PDF markups too, the resolution of exported images), each stored as soon as it
// changes. The window is toggled by the Preferences command and has one page, "General", which
// it shows by resizing itself to the page around the top edge of its content.
//
// The resolution is kept within 36..1200 from the moment the settings are read, so a
// hand-edited value outside it never reaches a conversion. Main thread only.
#include "app/defaults/QVDefaultsKeys.h"
#include "app/settings/QVControlsView.h"

#include <cstdint>
#include <functional>
#include <string>

// A rectangle of the screen, y growing downwards (the toolkit's coordinates).
struct QVWindowRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const QVWindowRect&) const = default;
};

// The window's view: its controls, plus the window and its page.
class QVPreferencesWindowView : public QVControlsView {
public:
    virtual void setWindowTitle(const std::string& title) = 0;
    virtual void showWindow() = 0;
    virtual void closeWindow() = 0;
    virtual bool isPageInContent() const = 0;
    virtual void addPageToContent() = 0;
    virtual void hideAllPages() = 0;
    // Puts the page at the content's origin, fixed to its top left.
    virtual void placePageAtOrigin() = 0;
    virtual void setPageVisible(bool visible) = 0;
    // The page's size, and the window's content rectangle on the screen.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;
    virtual QVWindowRect contentRect() const = 0;
    // Moves the window so that its content takes rect, over the given seconds; done runs after.
    virtual void animateContentRect(const QVWindowRect& rect, double seconds,
                                    std::function<void()> done) = 0;
};

class QVPreferencesWindowController : public QVControlsTarget {
public:
    static constexpr std::string_view kToolbar = "tb_top";
    static constexpr std::string_view kGeneralItem = "tbi_general";
    static constexpr std::string_view kOpenFileAfterConversion = "btn_openFileAfterConversion";
    static constexpr std::string_view kParserPDFAnnots = "btn_parserPDFAnnots";
    static constexpr std::string_view kImageDPILabel = "tf_imageDPI";
    static constexpr std::string_view kImageDPI = "seg_image_dpi";
    static constexpr const char* kGeneralItemIdentifier = "QVToolbarItem_General";
    // The page change's animation.
    static constexpr double kResizeSeconds = 0.15;
    // The resolution's range in the settings (kQVDefaultsRanges).
    static constexpr int64_t kMinimumImageDPI =
        static_cast<int64_t>(QVDefaultsRangeForKey(kQVKeyConversionImageDPI)->low);
    static constexpr int64_t kMaximumImageDPI =
        static_cast<int64_t>(QVDefaultsRangeForKey(kQVKeyConversionImageDPI)->high);

    // The process's one instance, made at the first call and kept until the process ends.
    static QVPreferencesWindowController& sharedInstance();

    // Reads the three settings, storing the defaults (YES, YES, 144) of absent keys.
    QVPreferencesWindowController();
    QVPreferencesWindowController(const QVPreferencesWindowController&) = delete;
    QVPreferencesWindowController& operator=(const QVPreferencesWindowController&) = delete;

    // Binds the view (not owned; unbound with null before it goes) and loads the window.
    void loadView(QVPreferencesWindowView* view);

    bool openFileAfterConversion() const { return openFileAfterConversion_; }
    void setOpenFileAfterConversion(bool on) { openFileAfterConversion_ = on; }
    bool parserPDFAnnots() const { return parserPDFAnnots_; }
    void setParserPDFAnnots(bool on) { parserPDFAnnots_ = on; }
    int64_t imageDPI() const { return imageDPI_; }
    void setImageDPI(int64_t dpi) { imageDPI_ = dpi; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // Closes the window when it is shown, else shows it.
    void showWindow();
    bool windowShouldClose() const { return true; }
    void windowWillClose() { visible_ = false; }

    // Actions.
    void openFileAfterConversionAction();
    void parserPDFAnnotsAction();
    void imageDPIAction();
    void toolbarItemGeneralAction();
    void toolbarItemUpdateAction() { }

    void loadUpdateSettings();
    void showView();
    void controlAction(std::string_view control) override;

    // The content rectangle that shows a page of that size: the top edge kept, centred in the
    // old width.
    static QVWindowRect ContentRectForPage(const QVWindowRect& current, double pageWidth,
                                           double pageHeight);

private:
    void windowDidLoad();

    QVPreferencesWindowView* view_ = nullptr;
    bool openFileAfterConversion_ = true;
    bool parserPDFAnnots_ = true;
    bool visible_ = false;
    int64_t imageDPI_ = 144;
};
