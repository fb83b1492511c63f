// First free path names and private temporary folders.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

namespace {

constexpr int kLastNumber = 99999999;
// 26 random characters of ours and the 6 that mkdtemp fills in.
constexpr int kOwnRandomCharacters = 26;

// Splits path into the part before the extension and the extension, looking only at the last
// path component, so that a dot in a folder name never moves the result out of that folder.
// A leading dot (a hidden file's name) does not start an extension.
void splitExtension(const std::string& path, std::string* stem, std::string* extension)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) {
        *stem = path;
        extension->clear();
        return;
    }
    *stem = path.substr(0, dot);
    *extension = path.substr(dot + 1);
}

QVString* firstFreePath(QVString* path, const char* ext2)
{
    const char* chars = QVString::CharsOf(path);
    if (!chars || !*chars) {
        return nullptr;
    }
    const std::string whole(chars, static_cast<size_t>(path->byteLength()));
    std::string stem, extension;
    splitExtension(whole, &stem, &extension);
    QVString* candidate = ext2 ? _QVString("%s.%s", whole.c_str(), ext2) : _QVString(whole.c_str());
    for (int n = 2; n <= kLastNumber; ++n) {
        if (!QVFileManagerIsExistItem(QVString::CharsOf(candidate), nullptr)) {
            return candidate;
        }
        if (!extension.empty()) {
            candidate = ext2 ? _QVString("%s (%d).%s.%s", stem.c_str(), n, extension.c_str(), ext2)
                             : _QVString("%s (%d).%s", stem.c_str(), n, extension.c_str());
        } else {
            candidate = ext2 ? _QVString("%s%d.%s", stem.c_str(), n, ext2)
                             : _QVString("%s%d", stem.c_str(), n);
        }
    }
    return candidate;
}

} // namespace

std::string QVFileManagerHiddenSiblingPath(const std::string& path, const std::string& suffix)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        return std::string();
    }
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    return folder + "/." + name + suffix;
}

QVString* QVFileManagerNewPathWithPathS(QVString* path)
{
    return firstFreePath(path, nullptr);
}

QVString* QVFileManagerNewPathWithSubPathS(QVString* path, const char* ext2)
{
    return firstFreePath(path, ext2);
}

QVString* QVFileManagerTempDirectory()
{
    const char* base = std::getenv("TMPDIR");
    if (!base || !*base) {
        base = "/tmp";
    }
    struct stat info;
    if (qv_stat_utf8(base, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return nullptr;
    }
    QV_LOG("temp directpry name:%s\n", base);
    return _QVString(base);
}

QVString* QVFileManagerCreateTempDirectory()
{
    QVString* base = QVFileManagerTempDirectory();
    if (!base) {
        return nullptr;
    }
    char random[kOwnRandomCharacters + 1];
    qv_get_rand_str(random, kOwnRandomCharacters);
    const char* baseChars = QVString::CharsOf(base);
    const bool endsWithSlash = base->byteLength() > 0 && baseChars[base->byteLength() - 1] == '/';
    QVString* pattern = _QVString("%s%s%sXXXXXX", baseChars, endsWithSlash ? "" : "/", random);
    // mkdtemp makes the folder with mode 0700 and never reuses an existing name.
    if (!mkdtemp(static_cast<char*>(*pattern))) {
        return nullptr;
    }
    QV_LOG("temp directpry name:%s\n", QVString::CharsOf(pattern));
    return pattern;
}
