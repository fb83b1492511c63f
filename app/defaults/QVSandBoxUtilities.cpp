/*
 * Turns a caller's file URL or path into an absolute path, keeps a bookmark of that folder in the
 * settings store, and resolves it again whenever access by key is checked, started or stopped.
 * Text from a caller goes through pathOfURL first, and the empty string it gives for unusable
 * input stands for failure in the steps after it. The overloads without a key work on
 * kQVKeyExportDirectory. No resolved folder is cached here, so a bookmark changed or removed in
 * the store takes effect at the next call.
 */
#include "app/defaults/QVSandBoxUtilities.h"

#include "platform/bookmarks/QVFolderBookmark.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kProbeName = ".00001TestCreate";

// The value of one hex digit, or -1, so that the caller can tell a malformed escape from the digit
// 0.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

QVSettingsStore& store()
{
    return QVSettingsStore::standard();
}

// Removes the probe only while the name still leads to the file this call made.
void removeProbe(int folderFd, const std::string& name, const struct stat& made)
{
    struct stat now;
    if (fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == made.st_dev && now.st_ino == made.st_ino) {
        unlinkat(folderFd, name.c_str(), 0);
    }
}

} // namespace

std::string QVSandBoxUtilities::pathOfURL(const std::string& url)
{
    std::string path;
    static const std::string kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) == 0) {
        const std::string rest = url.substr(kScheme.size());
        // "file://localhost/x" names the same file as "file:///x".
        const std::string local = rest.compare(0, 9, "localhost") == 0 ? rest.substr(9) : rest;
        // "%20" becomes 2 * 16 + 0 = 32, a space, and i skips the two digits. A % without two hex
        // digits behind it is kept as an ordinary character.
        for (size_t i = 0; i < local.size(); ++i) {
            if (local[i] == '%' && i + 2 < local.size() && hexValue(local[i + 1]) >= 0 &&
                hexValue(local[i + 2]) >= 0) {
                path += static_cast<char>(hexValue(local[i + 1]) * 16 + hexValue(local[i + 2]));
                i += 2;
            } else {
                path += local[i];
            }
        }
    } else {
        path = url;
    }
    // A host other than localhost leaves text such as "server/x" without a leading slash, so it is
    // refused here together with relative paths. The check for a zero byte must follow the
    // decoding: "%00" would otherwise cut the path short in the system calls that take c_str().
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) {
        return std::string();
    }
    return path;
}

bool QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(const std::string& url)
{
    return SaveUserSelectedOutputURLBookmark(url, kQVKeyExportDirectory);
}

bool QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(const std::string& url,
                                                           const std::string& key)
{
    // The new bookmark is made before the store is touched, so a URL that yields no data returns
    // with the old entry intact.
    const QVBookmarkData data = qv_bookmark_data_for_folder(pathOfURL(url));
    if (data.empty()) {
        return false;
    }
    store().removeValue(key);
    store().synchronize();
    store().setValue(key, QVSettingsValue(QVSettingsData(data.begin(), data.end())));
    return store().synchronize();
}

std::string QVSandBoxUtilities::UserSelectedOutputURLBookmark()
{
    return UserSelectedOutputURLBookmarkForKey(kQVKeyExportDirectory);
}

std::string QVSandBoxUtilities::UserSelectedOutputURLBookmarkForKey(const std::string& key)
{
    // The optional must stay alive while data is used, since get_if points into it. A value of
    // another type gives null and is treated like an absent key.
    const std::optional<QVSettingsValue> stored = store().valueForKey(key);
    const QVSettingsData* data = stored ? std::get_if<QVSettingsData>(&*stored) : nullptr;
    if (!data || data->empty()) {
        return std::string();
    }
    return qv_bookmark_resolve(QVBookmarkData(data->begin(), data->end()));
}

bool QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark()
{
    return isReadAndWritableUserSelectedOutputURLBookmarkForKey(kQVKeyExportDirectory);
}

bool QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmarkForKey(
    const std::string& key)
{
    return isReadAndWritableUserSelectedOutputURL(UserSelectedOutputURLBookmarkForKey(key));
}

bool QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL(const std::string& url)
{
    const std::string path = pathOfURL(url);
    // This asks only about permissions and changes nothing on disk; the _TestCreate variant gets
    // its answer by making a file.
    return !path.empty() && access(path.c_str(), R_OK | W_OK) == 0;
}

bool QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL_TestCreate(const std::string& url)
{
    const std::string path = pathOfURL(url);
    if (path.empty()) {
        return false;
    }
    // O_DIRECTORY makes the open fail on anything but a folder. The descriptor stays open to the
    // end because removeProbe looks the name up relative to it.
    const int folderFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return false;
    }
    // O_EXCL never opens what is there already, link or file, so nothing of the user's is
    // truncated; O_NOFOLLOW says the same for links explicitly.
    std::string name = kProbeName;
    int fd =
        openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only EEXIST earns a second try; another error, such as EACCES or EROFS, is already the
    // answer for the folder.
    if (fd < 0 && errno == EEXIST) {
        // The name is taken: that says nothing about the folder, so try a free name beside it.
        std::string pattern = path + "/" + kProbeName + ".XXXXXX";
        // mkostemp writes the chosen letters over the six X's, so it needs a writable buffer, and
        // the final name can be read back from it. Only the part after the last slash is kept, as
        // removeProbe expects a name inside the folder.
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) {
            name = pattern.substr(pattern.rfind('/') + 1);
        }
    }
    if (fd < 0) {
        close(folderFd);
        return false;
    }
    struct stat made;
    // The identity is taken from the open descriptor, not from the name, which could lead
    // elsewhere by now. Without it the removal is skipped; the answer stays true because the file
    // could be made.
    const bool known = fstat(fd, &made) == 0;
    close(fd);
    if (known) {
        removeProbe(folderFd, name, made);
    }
    close(folderFd);
    return true;
}

bool QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark()
{
    const std::string folder = UserSelectedOutputURLBookmark();
    return !folder.empty() && qv_bookmark_start_access(folder);
}

bool QVSandBoxUtilities::startAccessingUserSelectedOutputURL(const std::string& url)
{
    const std::string path = pathOfURL(url);
    return !path.empty() && qv_bookmark_start_access(path);
}

bool QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmarkForKey(const std::string& key)
{
    return startAccessingUserSelectedOutputURL(UserSelectedOutputURLBookmarkForKey(key));
}

bool QVSandBoxUtilities::stopAccessingUserSelectedOutputURL(const std::string& url)
{
    const std::string path = pathOfURL(url);
    return !path.empty() && qv_bookmark_stop_access(path);
}

bool QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmarkForKey(const std::string& key)
{
    // The folder is resolved anew from the store, so stop access before removing the key;
    // afterwards there is no path left and the answer is false.
    return stopAccessingUserSelectedOutputURL(UserSelectedOutputURLBookmarkForKey(key));
}

void QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmark()
{
    stopAccessingUserSelectedOutputURLBookmarkForKey(kQVKeyExportDirectory);
}

bool QVSandBoxUtilities::RemoveUserSelectedOutputURLBookmarkForKey(const std::string& key)
{
    store().removeValue(key);
    return store().synchronize();
}
