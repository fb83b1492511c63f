// The settings pane's output folder: choosing, creating and revealing it.
#include "app/settings/QVSettingsViewController.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/defaults/QVSandBoxUtilities.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "platform/launcher/QVLauncher.h"
#include "platform/paths/QVPlatformPaths.h"

#include <cstdlib>
#include <fstream>

namespace {

// The proposed name of a new output folder: the program's name.
constexpr const char* kApplicationName = "Gridmason";

std::string chooserMessage()
{
    return qv_sharedLocalized("Choose a output directory to save documents:");
}

// XDG_DOCUMENTS_DIR of user-dirs.dirs: "$HOME/..." or an absolute path in double quotes; empty
// when absent, malformed or set to the home folder itself (which means "none").
std::string xdgDocumentsFolder(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = config != nullptr && config[0] == '/'
                                   ? std::string(config)
                                   : (home.empty() ? std::string() : home + "/.config");
    if (folder.empty()) {
        return std::string();
    }
    std::ifstream in(folder + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            return std::string();
        }
        value = value.substr(1, value.size() - 2);
        if (value.compare(0, 6, "$HOME/") == 0 && !home.empty()) {
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/' || value == "$HOME" || value == home) {
            return std::string();
        }
        return value;
    }
    return std::string();
}

} // namespace

std::string QVSettingsViewController::DocumentsFolder()
{
    const std::string home = qv_platform_home_folder();
    const std::string documents = xdgDocumentsFolder(home);
    return documents.empty() ? home : documents;
}

void QVSettingsViewController::runChooser(const std::string& directory,
                                          std::function<void(bool, const std::string&)> completion)
{
    QVFolderPanelRequest request;
    request.kind = QVFolderPanelRequest::Kind::chooseFolder;
    request.directory = directory;
    request.message = chooserMessage();
    request.prompt = qv_sharedLocalized("Choose");
    std::weak_ptr<bool> alive = alive_;
    view_->runFolderPanel(
        request, [alive, completion = std::move(completion)](bool ok, const std::string& url) {
            if (alive.lock()) {
                completion(ok, url);
            }
        });
}

void QVSettingsViewController::adoptChosenFolder(const std::string& url)
{
    QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmark();
    if (QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(url)) {
        view_->setText(kOutputPath, QVSandBoxUtilities::UserSelectedOutputURLBookmark());
    }
    QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
}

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
        if (delegate_ != nullptr) {
            delegate_->QVSettingsViewControllerDidCreationFirstOutputDirectory(*this);
        }
    });
}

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
        if (!path.empty() && QVCUtilities::createFolderIfNeed(path)) {
            QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(path);
        }
        QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
    });
}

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
