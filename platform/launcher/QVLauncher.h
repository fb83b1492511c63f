#pragma once
// Opening a file, a folder or an address in the user's preferred program. Only an absolute path
// or an http, https or mailto address is opened: a relative name could be read as an option by
// the opener, so it is refused. The program uses current(); tests install a recording launcher.
#include <string>

class QVLauncher {
public:
    virtual ~QVLauncher() = default;

    // True for an absolute path, or an address starting (case-insensitively) with "http://",
    // "https://" or "mailto:" followed by something; never for text holding a control character.
    static bool isOpenableTarget(const std::string& target);

    // Opens target; false when it is refused or the opener could not be run.
    virtual bool open(const std::string& target) = 0;

    // The launcher in use: one running xdg-open unless another was installed. The returned
    // launcher is owned by the process or by whoever installed it.
    static QVLauncher& current();
    // Installs launcher (the caller keeps it and must uninstall it, with null, before it goes);
    // null restores xdg-open.
    static void setCurrent(QVLauncher* launcher);
};
