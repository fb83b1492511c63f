#pragma once
// The process's one private folder for temporary files: made by mkdtemp (mode 0700, a name
// nobody can take first) under $TMPDIR, default /tmp. Another user can neither read what is
// kept there nor plant a file or link at a name the program will write.
#include <mutex>
#include <string>
#include <sys/types.h>

class QVPrivateTempFolder {
public:
    // parent: the folder to make it in; empty means $TMPDIR (default /tmp), read at each call so
    // that a changed $TMPDIR gets a folder of its own.
    explicit QVPrivateTempFolder(std::string parent = std::string());
    QVPrivateTempFolder(const QVPrivateTempFolder&) = delete;
    QVPrivateTempFolder& operator=(const QVPrivateTempFolder&) = delete;

    // The process-wide folder under $TMPDIR; built on first use, never destroyed.
    static QVPrivateTempFolder& shared();

    // The folder's path, making it on first use, or anew when the one made is gone or no longer
    // a folder of this user's with mode 0700; empty when none can be made. Any thread may call.
    std::string path();
    // The named sub-folder (one component), made 0700 when missing; empty when the folder or
    // the sub-folder cannot be had or the name is not a plain component.
    std::string subfolder(const std::string& name);

    // Deletes the folder made (everything in it; links are removed, never followed), as the
    // program does when it quits; the next path() makes a new one. True when nothing of it is
    // left.
    bool removeMadeFolder();

private:
    bool stillOurs() const;

    std::mutex mutex_;
    std::string parent_;
    std::string madeParent_;
    std::string made_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
