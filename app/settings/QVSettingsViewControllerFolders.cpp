// The settings pane's output folder: choosing, creating and revealing it.
#include "app/settings/QVSettingsViewController.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/defaults/QVSandBoxUtilities.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "platform/launcher/QVLauncher.h"
#include "platform/paths/QVPlatformPaths.h"

namespace {

// The proposed name of a new output folder: the program's name.
constexpr const char* kApplicationName = "Gridmason";

// Both folder panels built below, the chooser and the save panel, take their message from here, so
// they show the same text.
std::string chooserMessage()
{
    return qv_sharedLocalized("Choose a output directory to save documents:");
}

} // namespace

// An empty answer for the documents folder means the platform has none to offer, and the home
// folder stands in for it. The result is therefore empty only when the home folder is empty too.
std::string QVSettingsViewController::DocumentsFolder()
{
    const std::string home = qv_platform_home_folder();
    const std::string documents = qv_platform_user_folder("DOCUMENTS");
    return documents.empty() ? home : documents;
}

// Needs a bound view: view_ is used untested, so each caller checks it first. The answer arrives
// through the callback, and the callers' completions capture this, which is why a guard sits
// between the panel and the completion.
void QVSettingsViewController::runChooser(const std::string& directory,
                                          std::function<void(bool, const std::string&)> completion)
{
    QVFolderPanelRequest request;
    request.kind = QVFolderPanelRequest::Kind::chooseFolder;
    request.directory = directory;
    request.message = chooserMessage();
    request.prompt = qv_sharedLocalized("Choose");
    // A weak copy is captured rather than alive_ itself. A strong one would keep the token in
    // existence, and the test in the callback would succeed every time.
    std::weak_ptr<bool> alive = alive_;
    view_->runFolderPanel(
        request, [alive, completion = std::move(completion)](bool ok, const std::string& url) {
            if (alive.lock()) {
                completion(ok, url);
            }
        });
}

// The order matters: access under the old bookmark ends before the save replaces it, and access
// then starts again on whatever is stored. After a failed save the text field keeps its old path.
void QVSettingsViewController::adoptChosenFolder(const std::string& url)
{
    QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmark();
    if (QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(url)) {
        // The path is read back from the store instead of taken from url, so the field shows what
        // later readers of the bookmark get.
        view_->setText(kOutputPath, QVSandBoxUtilities::UserSelectedOutputURLBookmark());
    }
    // Runs after a failed save as well, since access was stopped above in either case.
    QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
}

// The panel opens at the current output folder. Cancelling it, or an answer with an empty url,
// leaves the bookmark and the field as they are.
void QVSettingsViewController::browseOutputDirectry()
{
    if (view_ == nullptr) {
        return;
    }
    runChooser(QVSandBoxUtilities::UserSelectedOutputURLBookmark(),
               [this](bool ok, const std::string& url) {
                   if (ok && !url.empty()) {
                       adoptChosenFolder(url);
                   }
               });
}

// Unlike browseOutputDirectry, this one opens at the documents folder and goes on to tell the
// delegate. A cancelled panel returns early, so the delegate hears nothing.
void QVSettingsViewController::browseOutputDirectryBeforeConversion()
{
    if (view_ == nullptr) {
        return;
    }
    QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
    runChooser(DocumentsFolder(), [this](bool ok, const std::string& url) {
        if (!ok) {
            return;
        }
        if (!url.empty()) {
            adoptChosenFolder(url);
        }
        // Comes after adoptChosenFolder, so a delegate that reads the bookmark finds the newly
        // saved folder.
        if (delegate_ != nullptr) {
            delegate_->QVSettingsViewControllerDidCreationFirstOutputDirectory(*this);
        }
    });
}

// Builds its own request instead of using runChooser, because a save panel also needs a name field
// and a proposed name. The callback touches no member, so it captures the guard but not this.
void QVSettingsViewController::creatOutputDirectryAtFirst()
{
    if (view_ == nullptr) {
        return;
    }
    QVFolderPanelRequest request;
    request.kind = QVFolderPanelRequest::Kind::saveFolder;
    request.directory = DocumentsFolder();
    request.message = chooserMessage();
    request.prompt = qv_sharedLocalized("Choose");
    request.nameFieldLabel = "Output directory:";
    request.proposedName = kApplicationName;
    std::weak_ptr<bool> alive = alive_;
    view_->runFolderPanel(request, [alive](bool ok, const std::string& url) {
        if (!alive.lock() || !ok) {
            return;
        }
        QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmark();
        // The chosen name is a folder to be: it is made (with its parents) before it is stored,
        // so that no conversion is ever sent into a folder that does not exist.
        const std::string path = QVSandBoxUtilities::pathOfURL(url);
        // An empty path is ruled out before any folder is made. If the folder can't be made,
        // nothing is saved and the earlier bookmark stays.
        if (!path.empty() && QVCUtilities::createFolderIfNeed(path)) {
            QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(path);
        }
        QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
    });
}

// Opens the path shown in the field, not the stored bookmark. A path that no longer exists is
// ignored without a message.
void QVSettingsViewController::revealOutputDirectry()
{
    if (view_ == nullptr) {
        return;
    }
    const std::string path = view_->text(kOutputPath);
    if (qv_platform_path_exists(path.c_str())) {
        QVLauncher::current().open(path);
    }
}
