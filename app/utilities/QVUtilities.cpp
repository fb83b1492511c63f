#include "app/utilities/QVUtilities.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "app/utilities/QVCUtilities.h"

namespace {

std::string lowerExtension(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::string();
    }
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension;
}

bool extensionIn(std::string_view path, std::initializer_list<std::string_view> extensions)
{
    const std::string extension = lowerExtension(path);
    return !extension.empty() &&
           std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

} // namespace

std::string QVUtilities::NewPathWithPath(const std::string& path)
{
    return QVCUtilities::getNewPathby(path);
}

bool QVUtilities::CreateFolderIfNeed(const std::string& path)
{
    if (IsDirectoryAtPath(path)) {
        return true;
    }
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && IsDirectoryAtPath(path);
}

bool QVUtilities::IsDirectoryAtPath(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool QVUtilities::IsPath(const std::string& path, std::string_view type, bool needExists,
                         bool shouldBeDirectory)
{
    if (needExists) {
        struct stat info { };
        if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) != shouldBeDirectory) {
            return false;
        }
    }
    std::string wanted(type);
    std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lowerExtension(path) == wanted;
}

bool QVUtilities::IsPath(const std::string& path, const std::vector<std::string>& types)
{
    const std::string extension = lowerExtension(path);
    return std::find(types.begin(), types.end(), extension) != types.end();
}

uint64_t QVUtilities::NumberOfContentsInFolderDeeper(const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return 1;
    }
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        return 0;
    }
    uint64_t count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            count += NumberOfContentsInFolderDeeper(path + "/" + name);
        }
    }
    ::closedir(folder);
    return count;
}

std::string QVUtilities::StringFileSize(uint64_t bytes)
{
    const uint64_t kibibytes = bytes >> 10;
    double value = double(kibibytes);
    char unit = 'K';
    if (bytes >= 1073741824ULL) {
        value = double(kibibytes) / 1048576.0;
        unit = 'G';
    } else if (bytes >= 1048576ULL) {
        value = double(kibibytes) / 1024.0;
        unit = 'M';
    }
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f %cB", value, unit);
    return text;
}

std::string QVUtilities::StringFileSizeAtPath(const std::string& path)
{
    struct stat info { };
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return std::string();
    }
    return StringFileSize(static_cast<uint64_t>(info.st_size));
}

bool QVUtilities::isBundleLikeFileTypeForPath(std::string_view path)
{
    return extensionIn(path, {"rtfd", "app", "xcodeproj"});
}

bool QVUtilities::IsWordTypeForPath(std::string_view path)
{
    return extensionIn(path, {"doc", "docx"});
}

bool QVUtilities::IsPDFTypeForPath(std::string_view path)
{
    return extensionIn(path, {"pdf", "ai", "ps"});
}

bool QVUtilities::IsImageTypeForPath(std::string_view path)
{
    return extensionIn(path, {"jpg", "jpeg", "heic", "pvt", "gif", "thm", "bmpf", "bmp", "tif",
                              "tiff", "png", "cur", "xbm", "ico", "icns", "j2k", "tga"});
}

bool QVUtilities::IsVideoTypeForPath(std::string_view path)
{
    return extensionIn(path, {"mp4", "m4v", "mov", "dv", "3gpp", "3gpp2", "mp1", "avi", "rm",
                              "rmvb", "wmv", "mpv"});
}

bool QVUtilities::IsAudioTypeForPath(std::string_view path)
{
    return extensionIn(path, {"mp3", "aif", "aiff", "aifc", "adts", "next", "acc", "m4p", "caf",
                              "wav", "au", "midi", "mid", "m4b", "m4a", "snd", "sd2", "amr"});
}

bool QVUtilities::IsZipTypeForPath(std::string_view path)
{
    return extensionIn(path, {"zip", "z01", "gz", "gzip", "tgz", "tar-gz", "ipa", "epub"});
}

bool QVUtilities::IsRarTypeForPath(std::string_view path)
{
    return extensionIn(path, {"rar", "r00", "r01", "cbr"});
}

bool QVUtilities::isTXTTypeForPath(std::string_view path)
{
    return extensionIn(path, {"txt", "text", "h", "m", "mm", "c", "php", "cs"});
}

bool QVUtilities::IsGoogleDocTypeForPath(std::string_view path)
{
    return lowerExtension(path).empty() ||
           extensionIn(path, {"doc", "docx", "rtf", "txt", "html", "htm"});
}

std::string QVUtilities::PasskeyString(const std::string& text, const std::string& key)
{
    // An empty key has nothing to combine with (and no length to repeat by).
    if (key.empty()) {
        return text;
    }
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        out[i] = char(static_cast<unsigned char>(text[i]) ^
                      static_cast<unsigned char>(key[i % key.size()]));
    }
    return out;
}
