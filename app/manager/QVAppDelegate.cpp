/*
 * Connects the batch list, the settings pane, the conversion manager and the main window: it is
 * the delegate of the first three and turns their notices into calls on the others. A press of the
 * convert button stops a running conversion or hands the list's items to the manager, whose
 * notices come back as row progress, status messages and the button's look. It also handles
 * program start and end, files handed to the program, and the menu commands that open addresses.
 * List, pane and manager must still exist when it is destroyed, as it detaches itself from them.
 */
#include "app/manager/QVAppDelegate.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/defaults/QVSandBoxUtilities.h"
#include "app/items/QVSourceFileItem.h"
#include "app/settings/QVPreferencesWindowController.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "app/utilities/QVSystemDetails.h"
#include "platform/launcher/QVLauncher.h"
#include "platform/localizer/QVLocalizer.h"
#include "platform/localizer/QVSystemInfo.h"
#include "platform/settings/QVSettingsStore.h"

namespace {

// The pane's top and bottom bars, in points.
constexpr double kPaneTop = 42;
constexpr double kPaneBottom = 23;

bool existsAt(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// "/a/b.pdf" gives "/a", "/b.pdf" gives "/", and a bare "b.pdf" gives an empty string, which
// callers must not open as a folder.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Works on bytes, so a UTF-8 "é" becomes "%C3%A9". The characters that would break up a mailto
// query, such as "&", "=", "?", "#" and "%", are not in the kept set and are escaped.
std::string percentEscaped(const std::string& text)
{
    static const std::string kKept = "-._~!$'()*+,;:@/";
    std::string out;
    // The unsigned type matters: a negative char would print as more than two hex digits and be
    // cut off by the four-byte buffer.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || kKept.find(char(c)) != std::string::npos;
        if (plain) {
            out.push_back(char(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty text, so the caller cannot tell it from an empty
    // file.
    if (!in) {
        return std::string();
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Country and language of the user's locale ("de_DE.UTF-8" → "DE", "de").
void localeCodes(std::string& country, std::string& language)
{
    const std::string tag = qv_preferred_languages().front(); // "de-DE" or "de"
    const size_t dash = tag.find('-');
    // Without a dash the position is npos and substr takes the whole tag: "de" gives the language
    // "de" and no country.
    language = tag.substr(0, dash);
    country = dash == std::string::npos ? std::string() : tag.substr(dash + 1);
}

// A damaged file may hold thousands of unreadable lines; the notice names the first few.
constexpr size_t kNoticeKeys = 3;

// The localized format with each "%@" replaced by the next argument.
std::string withArguments(const std::string& format, std::initializer_list<std::string> arguments)
{
    std::string out;
    auto argument = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // Placeholders beyond the given arguments are copied as they stand. Inserted text is not
        // scanned again, so a file name containing "%@" comes through unchanged.
        if (format.compare(i, 2, "%@") == 0 && argument != arguments.end()) {
            out += *argument++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

QVAppDelegate::QVAppDelegate(QVMainWindowView& window, QVSourceFileViewController& list,
                             QVSettingsViewController& pane, QVHalvernManager& manager,
                             std::string resourceFolder)
    : window_(window), list_(list), pane_(pane), manager_(manager),
      resourceFolder_(std::move(resourceFolder))
{
    list_.setDelegate(this);
    pane_.setDelegate(this);
    manager_.setDelegate(this);
    setButton(ConvertLook());
}

QVAppDelegate::~QVAppDelegate()
{
    // The three objects may outlive this one, and their notices must not reach a destroyed
    // delegate.
    list_.setDelegate(nullptr);
    pane_.setDelegate(nullptr);
    manager_.setDelegate(nullptr);
}

void QVAppDelegate::applicationDidFinishLaunching()
{
    // Without a stored value the settings pane stays shown.
    if (QVCUtilities::boolValueForKey(kHiddenSettingsKey, false)) {
        hidenSettingView();
    }
    // Only the start that set the file aside tells it: the next one finds the rewritten file.
    const QVSettingsStore& store = QVSettingsStore::standard();
    const std::string notice =
        SettingsDamageNotice(store.damagedFileMovedTo(), store.unreadableKeys());
    if (!notice.empty()) {
        window_.showStatusMessage(notice);
    }
    window_.bringWindowToFront();
}

std::string QVAppDelegate::SettingsDamageNotice(const std::string& keptAs,
                                                const std::vector<std::string>& unreadableKeys)
{
    // No kept file means nothing was set aside, and the empty notice tells the caller to show no
    // message.
    if (keptAs.empty()) {
        return std::string();
    }
    if (unreadableKeys.empty()) {
        return withArguments(qv_sharedLocalized("The settings file was damaged and was kept as "
                                                "%@; the default settings are in use."),
                             {keptAs});
    }
    std::string keys;
    // Keys a, b, c, d, e read as "a, b, c", and the step below adds " and 2 more".
    for (size_t i = 0; i < unreadableKeys.size() && i < kNoticeKeys; ++i) {
        keys += (i == 0 ? "" : ", ") + unreadableKeys[i];
    }
    if (unreadableKeys.size() > kNoticeKeys) {
        keys += withArguments(qv_sharedLocalized(" and %@ more"),
                              {std::to_string(unreadableKeys.size() - kNoticeKeys)});
    }
    return withArguments(qv_sharedLocalized("The settings file was damaged and was kept as %@; "
                                            "these settings are back to their defaults: %@."),
                         {keptAs, keys});
}

// --- The button

QVConvertButtonLook QVAppDelegate::ConvertLook()
{
    return {qv_sharedLocalized("Convert"), "btn-convert", "btn-convert-down", "btn-convert-in"};
}

QVConvertButtonLook QVAppDelegate::CancelLook()
{
    return {qv_sharedLocalized("Cancel"), "btn-cancel", "btn-cancel-down", "btn-cancel-in"};
}

void QVAppDelegate::setButton(const QVConvertButtonLook& look)
{
    // The look is kept here as well as drawn, so the two must change together; set the button
    // through this method only.
    button_ = look;
    window_.setConvertButton(look);
}

void QVAppDelegate::startOrStopConversion()
{
    // A running conversion is always stopped first: an emptied list or a lost folder must not
    // leave it running with no way to cancel.
    if (manager_.isConverting()) {
        startOrStopConversionGo();
        return;
    }
    // With nothing to convert, the press asks for files instead.
    if (list_.sourceItems().empty()) {
        list_.sourceFileBrowse();
        return;
    }
    if (QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark()) {
        startOrStopConversionGo();
    } else {
        // The output folder cannot be used yet, so the pane asks for one. The start is then
        // resumed by QVSettingsViewControllerDidCreationFirstOutputDirectory.
        pane_.browseOutputDirectryBeforeConversion();
    }
}

void QVAppDelegate::startOrStopConversionGo()
{
    // Both conditions are tested again because this is also reached from the pane's notice, after
    // the user had time to change the list. If the list is empty by then, the code falls through
    // to the stop and the button shows Convert.
    if (!list_.sourceItems().empty() && !manager_.isConverting()) {
        doStartConversion();
        return;
    }
    manager_.stopConversion();
    setButton(ConvertLook());
}

void QVAppDelegate::doStartConversion()
{
    // The manager needs its items before the start; they are shared, so a row removed later does
    // not destroy the file being converted.
    manager_.setSourceItems(list_.sourceItems());
    manager_.startConversion();
    setButton(CancelLook());
}

// --- The settings pane

QVWindowPanes QVAppDelegate::HiddenAtStart(const QVWindowPanes& panes)
{
    QVWindowPanes out = panes;
    out.windowWidth = panes.minWidth;
    out.rightHidden = true;
    // The left pane takes over the hidden pane's width, the same convention Toggled uses when it
    // hides and later shows the pane.
    out.leftWidth = panes.leftWidth + panes.rightWidth;
    return out;
}

QVWindowPanes QVAppDelegate::Toggled(const QVWindowPanes& panes)
{
    QVWindowPanes out = panes;
    // While the right pane is hidden, leftWidth includes its width, so showing takes off what
    // hiding added: with a right pane of 300, a left one of 500 becomes 800 when hidden and 500
    // again when shown.
    if (panes.rightHidden) {
        out.windowWidth = std::min(panes.leftWidth + panes.rightWidth, panes.maxWidth);
        out.leftWidth = panes.leftWidth - panes.rightWidth;
        out.rightX = out.leftWidth;
        out.rightY = kPaneTop;
        // The pane fills the height between the two bars: a window 600 high leaves 600 - 42 - 23 =
        // 535.
        out.rightHeight = panes.windowHeight - kPaneTop - kPaneBottom;
        out.rightHidden = false;
    } else {
        out.windowWidth = std::max(panes.leftWidth, panes.minWidth);
        out.rightHidden = true;
        out.leftWidth = panes.leftWidth + panes.rightWidth;
    }
    return out;
}

void QVAppDelegate::hidenSettingView()
{
    // Applies the stored choice at start; unlike showOrHidenSettingView it does not write the
    // setting.
    window_.applyWindowPanes(HiddenAtStart(window_.windowPanes()), false);
}

void QVAppDelegate::showOrHidenSettingView()
{
    const QVWindowPanes panes = Toggled(window_.windowPanes());
    window_.applyWindowPanes(panes, true);
    QVSettingsStore& store = QVSettingsStore::standard();
    // Stores the state just applied under the key applicationDidFinishLaunching reads, so the next
    // start shows the pane the same way.
    store.setValue(kHiddenSettingsKey, panes.rightHidden);
    store.synchronize();
}

// --- Program events

std::string QVAppDelegate::AbsolutePath(const std::string& path, const std::string& folder)
{
    // An empty path comes back empty rather than as the folder.
    if (path.empty() || path.front() == '/') {
        return path;
    }
    std::string rest = path;
    // Repeated leading "./" parts are dropped: "././a.pdf" in "/home" gives "/home/a.pdf". A ".."
    // is kept, so "../a.pdf" gives "/home/../a.pdf".
    while (rest.rfind("./", 0) == 0) {
        rest.erase(0, 2);
    }
    if (rest.empty() || rest == ".") {
        return folder;
    }
    // The root already ends in a slash; joining it like other folders would give "//a.pdf".
    return folder == "/" ? "/" + rest : folder + "/" + rest;
}

void QVAppDelegate::openFiles(const std::vector<std::string>& paths)
{
    char buffer[4096];
    // If the working folder cannot be read, the name stays empty and relative paths are passed on
    // unchanged below.
    const std::string folder = ::getcwd(buffer, sizeof buffer) ? buffer : "";
    std::vector<std::string> absolute;
    for (const std::string& path : paths) {
        if (!path.empty()) {
            absolute.push_back(folder.empty() ? path : AbsolutePath(path, folder));
        }
    }
    if (!absolute.empty()) {
        list_.addFilesToCheckQueue(absolute);
    }
}

bool QVAppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    // Without a Dock to bring the window back, closing it always ends the program.
    return true;
}

void QVAppDelegate::applicationWillTerminate()
{
    // Set before the stop, because the end notice that follows must already find it and leave the
    // closed window alone.
    terminating_ = true;
    // A file can still be in flight when the manager no longer counts as converting, so both are
    // asked.
    if (manager_.isConverting() || manager_.isFileInFlight()) {
        manager_.stopConversion();
    }
}

bool QVAppDelegate::conversionSettled() const
{
    // Stays false after a stop until the file in flight has ended, so it tells when the cancelled
    // work is really over.
    return !manager_.isFileInFlight();
}

// --- Menu commands

void QVAppDelegate::openAddress(const std::string& address)
{
    // An address the desktop cannot open is ignored, as the menu has nothing to say about it.
    QVLauncher::current().open(address);
}

void QVAppDelegate::support_copySampleFiles()
{
    const std::string sample = resourceFolder_ + "/Getting Started.pdf";
    // When the sample is not in the resource folder the command does nothing.
    if (existsAt(sample)) {
        list_.addFilesToCheckQueue({sample});
    }
}

void QVAppDelegate::showAppInfo()
{
    openAddress(kWebsiteAddress);
}
void QVAppDelegate::support_VistOurWebsite()
{
    openAddress(kWebsiteAddress);
}
void QVAppDelegate::checkUpdates()
{
    openAddress(kReleaseNotesAddress);
}
void QVAppDelegate::support_userManual()
{
    openAddress(kManualAddress);
}
void QVAppDelegate::support_VisitProductPage()
{
    openAddress(kProductPageAddress);
}
void QVAppDelegate::support_openInAppStore()
{
    openAddress(kReviewAddress);
}
void QVAppDelegate::support_followUs()
{
    openAddress(kSocialAddress);
}

std::string QVAppDelegate::MailtoURL(const std::string& recipient, const std::string& subject,
                                     const std::string& body)
{
    // Each part is escaped on its own before joining, so an "&" in the subject becomes "%26" and
    // cannot start a new field. The "@" of the recipient is in the kept set and stays readable.
    return "mailto:" + percentEscaped(recipient) + "?SUBJECT=" + percentEscaped(subject) +
           "&BODY=" + percentEscaped(body);
}

std::string QVAppDelegate::TechnicalSupportSubject()
{
    return std::string(kProductTitle) + " - " + kProductVersion + ": " + "Technical Support";
}

std::string QVAppDelegate::TechnicalSupportBody(const DeviceDetails& details)
{
    // The line breaks in this text become "%0A" in MailtoURL. The blank lines come first, so the
    // device details stand below them.
    std::string body = "\n \n \n \n \nMy Device Short Info:\n ";
    body += "User Name:" + details.userName + "\n ";
    body += "Devie Model:" + details.model + "\n ";
    body += "System Version:" + details.systemVersion + "\n ";
    body += "Country:" + details.country + "\n ";
    body += "Language:" + details.language + "\n ";
    return body;
}

std::string QVAppDelegate::TellAFriendSubject()
{
    return std::string("Try out \"") + kProductTitle + "\" on the " + kPlatformName;
}

// Serves the menu command and also one of the help answers in the list's feedback alert.
void QVAppDelegate::support_TechnicalSupport()
{
    DeviceDetails details;
    details.userName = qv_user_full_name();
    details.model = QVMachineModelString();
    details.systemVersion = QVSystemVersionString();
    localeCodes(details.country, details.language);
    openAddress(
        MailtoURL(kSupportRecipient, TechnicalSupportSubject(), TechnicalSupportBody(details)));
}

void QVAppDelegate::support_tellAFriend()
{
    // If the text file is missing the body is empty, and the message is opened all the same.
    const std::string body = readTextFile(resourceFolder_ + "/tellfriend-short.txt");
    openAddress(MailtoURL(kTellAFriendRecipient, TellAFriendSubject(), body));
}

// --- Pane notices

void QVAppDelegate::QVSourceFileViewControllerDidUpdateSelection(QVSourceFileViewController& list)
{
    // The pane gets a bare pointer that keeps nothing alive, so it has to be told of each new
    // selection; an empty reference arrives as null.
    pane_.setSourceFileItem(list.selectedItem().get());
}

bool QVAppDelegate::isConverting() const
{
    return manager_.isConverting();
}

void QVAppDelegate::QVSettingsViewControllerDidUpdateSettings(QVSettingsViewController& pane)
{
    QVSourceFileItem* edited = pane.sourceFileItem();
    // With apply-to-all off, or no item in the pane, only the reload at the end happens.
    if (pane.btn_outputApplyToAll() && edited != nullptr) {
        list_.applyFormatToAllData(edited->settings_outputFormat());
        // The list takes a shared item; the pane's item is one of the list's.
        for (const QVSourceItemRef& item : list_.sourceItems()) {
            // The pane holds a bare pointer, so the shared reference is found by comparing
            // addresses. If the item has left the list there is no match and no options are
            // copied.
            if (item.get() == edited) {
                list_.applyConvertOptsToAllData(item);
                break;
            }
        }
    }
    // Needed in both cases: the rows show texts made from the options, and the edited item's own
    // row changes even without apply-to-all.
    list_.reloadTableView();
}

void QVAppDelegate::QVSettingsViewControllerDidCreationFirstOutputDirectory(
    QVSettingsViewController&)
{
    // Goes straight to the start instead of back through startOrStopConversion, so the folder is
    // not tested and asked for a second time.
    startOrStopConversionGo();
}

// --- Manager notices

double QVAppDelegate::ProgressForPages(uint64_t pagesDone, uint64_t pagesRequested)
{
    // No requested pages would mean a division by zero; the row gets the smallest progress
    // instead.
    if (pagesRequested == 0) {
        return double(0.1f);
    }
    const float percent = float(pagesDone) * 100.0f / float(pagesRequested);
    // Pages fill the bar only up to 85, leaving room for the 90 of saving and the 100 of the end:
    // 5 of 10 pages give 50 percent, shown as 42.5.
    const double progress = double(percent) * 0.85;
    // The floor of about 0.1 applies as long as hardly any pages are done, so 0 of 10 gives 0.1
    // and not 0.
    return progress < double(0.1f) ? double(0.1f) : progress;
}

void QVAppDelegate::QVHalvernManagerWillStartConversion(QVHalvernManager&)
{
    // The message of an earlier run, such as a failure, must not stand beside the new one.
    window_.showStatusMessage(std::string());
    list_.resetBeforeConversion();
}

void QVAppDelegate::QVHalvernManagerDidEndConversion(QVHalvernManager&)
{
    // No item is given, so every row goes idle and none is marked busy.
    list_.updateConversion(nullptr, 0);
    setButton(ConvertLook());
    // A window closed for quitting stays closed while the cancelled file ends.
    if (!terminating_) {
        window_.bringWindowToFront();
    }
}

void QVAppDelegate::QVHalvernManagerDidStartConversion(QVHalvernManager&,
                                                       const QVManagerItemRef& item,
                                                       const std::optional<std::string>&)
{
    list_.selectTableRowWithItem(item);
    // Marks the row busy before the first page is reported.
    list_.updateConversion(item, 1.0);
}

void QVAppDelegate::QVHalvernManagerDidConvertPage(QVHalvernManager&, const QVManagerItemRef& item,
                                                   uint64_t pagesDone, uint64_t pagesRequested)
{
    list_.updateConversion(item, ProgressForPages(pagesDone, pagesRequested));
}

void QVAppDelegate::QVHalvernManagerWillSaveDoc(QVHalvernManager&, const QVManagerItemRef& item)
{
    list_.updateConversion(item, 90);
}

void QVAppDelegate::QVHalvernManagerDidEndConversion(QVHalvernManager&,
                                                     const QVManagerItemRef& item,
                                                     const std::optional<std::string>& error)
{
    // A value above 99 makes the list refill the row from its item, so success or failure shows at
    // once; this is done for both outcomes, before the error is looked at.
    list_.updateConversion(item, 100);
    if (error) {
        // The engine's message gives the cause on its first line, before its general line.
        window_.showStatusMessage(error->substr(0, error->find('\n')));
        return;
    }
    const std::optional<std::string>& output = item->outputPath();
    // A file that ended without an error may still have no output path, and then there is nothing
    // to open.
    if (!output || output->empty()) {
        return;
    }
    if (QVPreferencesWindowController::sharedInstance().openFileAfterConversion()) {
        // When the desktop cannot open the output itself, its folder is opened instead; a path
        // without a slash has no folder, and the step is left out.
        if (!QVLauncher::current().open(*output)) {
            const std::string folder = folderOf(*output);
            if (!folder.empty()) {
                QVLauncher::current().open(folder);
            }
        }
    }
}
