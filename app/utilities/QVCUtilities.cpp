/*
 * Answers questions about paths, mostly from their text alone, and holds small helpers for
 * folders, file names, web addresses, Base64 and the main thread. The type tests by extension go
 * through extensionIn, which relies on lowercasedExtension and so on lastComponent; a change to
 * how these cut a path reaches the icon choice and the isPath overloads too. The disk is asked
 * only where existence or being a folder matters. The functions keep no state between calls.
 */
#include "app/utilities/QVCUtilities.h"

#include "app/utilities/QVStringValidation.h"
#include "foundation/files/QVBase64.h"
#include "platform/mainqueue/QVMainQueue.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <initializer_list>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Changes only A to Z, so the result does not depend on the locale and the bytes of non-ASCII
// UTF-8 characters pass through unchanged.
std::string lowercased(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The result is a view into the caller's text and must not outlive it. "/a/b/" gives "b"; "/"
// gives an empty text, because the loop keeps the last character and the cut then falls behind it.
std::string_view lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Entries must be lower case and without a dot, since they are compared for equality with the
// lower-cased extension.
bool extensionIn(std::string_view path, std::initializer_list<const char*> list)
{
    const std::string extension = QVCUtilities::lowercasedExtension(path);
    if (extension.empty()) {
        return false;
    }
    return std::any_of(list.begin(), list.end(),
                       [&](const char* entry) { return extension == entry; });
}

// A folder that cannot be opened adds 0. Each level keeps its directory open while it descends, so
// the depth limit also bounds the open descriptors.
size_t countFiles(const std::string& folder, int depth)
{
    // A folder tree deeper than this is not real content; stop rather than exhaust the stack.
    if (depth > 256) {
        return 0;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return 0;
    }
    size_t count = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string child = folder + "/" + name;
        struct stat st;
        // lstat sees a link as itself, so a link to a folder is counted and not entered. An entry
        // whose lstat fails counts 1 as well.
        if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            count += countFiles(child, depth + 1);
        } else {
            count += 1;
        }
    }
    closedir(dir);
    return count;
}

} // namespace

std::string QVCUtilities::lowercasedExtension(std::string_view path)
{
    const std::string_view name = lastComponent(path);
    const size_t dot = name.rfind('.');
    // No extension for "README" (no dot), ".profile" (only a leading dot) and "name." (nothing
    // after the dot). "a.tar.GZ" gives "gz".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::string();
    }
    return lowercased(name.substr(dot + 1));
}

bool QVCUtilities::isFolderFileTypeForPath(std::string_view path)
{
    // Judged by the name alone: the disk is not asked whether a folder is really there.
    return extensionIn(path, {"rtfd", "app", "xcodeproj"});
}

bool QVCUtilities::isWordTypeForPath(std::string_view path)
{
    return extensionIn(path, {"doc", "docx"});
}

bool QVCUtilities::isPostScriptTypeForPath(std::string_view path)
{
    return extensionIn(path, {"ps"});
}

bool QVCUtilities::isCommandTypeForPath(std::string_view path)
{
    return extensionIn(path, {"sh", "bash", "command"});
}

bool QVCUtilities::isPDFTypeForPath(std::string_view path)
{
    // "ps" also satisfies isPostScriptTypeForPath, so a caller that treats the two kinds
    // differently has to test for PostScript first.
    return extensionIn(path, {"pdf", "ps", "ai"});
}

bool QVCUtilities::isURFTypeForPath(std::string_view path)
{
    return extensionIn(path, {"urf"});
}

bool QVCUtilities::isPrintTypeForPath(std::string_view path)
{
    // "urf" passes this test as well as isURFTypeForPath.
    return extensionIn(path, {"prn", "urf"});
}

bool QVCUtilities::isPictureTypeForPath(std::string_view path)
{
    return extensionIn(path, {"jpg", "jpeg", "gif", "thm", "bmpf", "bmp", "tif", "tiff", "png",
                              "cur", "xbm", "ico", "icns"});
}

bool QVCUtilities::isVideoTypeForPath(std::string_view path)
{
    return extensionIn(path, {"mp4", "m4v", "mov", "dv", "3gpp", "3gpp2", "mp1", "avi", "rm",
                              "rmvb", "wmv", "mpv"});
}

bool QVCUtilities::isAudioTypeForPath(std::string_view path)
{
    return extensionIn(path, {"mp3", "aif", "aiff", "aifc", "adts", "next", "acc", "m4p", "caf",
                              "wav", "au", "midi", "mid", "m4b", "m4a", "snd", "sd2", "amr"});
}

bool QVCUtilities::isZipTypeForPath(std::string_view path)
{
    return extensionIn(path, {"zip", "ipa", "epub"});
}

bool QVCUtilities::isZipedDocTypeForPath(std::string_view path)
{
    // The whole name is needed here, because the extension of "Report.Pages.ZIP" is just "zip".
    // Such a path passes isZipTypeForPath too.
    const std::string name = lowercased(lastComponent(path));
    for (const std::string_view suffix : {".key.zip", ".numbers.zip", ".pages.zip", ".rtfd.zip"}) {
        // Something must stand before the suffix: ".key.zip" alone is a hidden file's name.
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

bool QVCUtilities::isTxtTypeForPath(std::string_view path)
{
    return extensionIn(path, {"txt", "text", "h", "m", "mm", "c", "php", "cs"});
}

bool QVCUtilities::isGoogleDocTypeForPath(std::string_view path)
{
    // The empty extension needs its own test, as extensionIn answers false for it.
    return lowercasedExtension(path).empty() ||
           extensionIn(path, {"doc", "docx", "rtf", "txt", "html", "htm"});
}

std::string QVCUtilities::IconNameForURLPath(std::string_view path,
                                             const std::string& resourceFolder)
{
    // The general kinds come first, so "photo.png" gets the picture icon even when the resource
    // folder holds an "icon_png.png".
    if (isPictureTypeForPath(path)) {
        return "icon_image.png";
    }
    if (isVideoTypeForPath(path)) {
        return "icon_video.png";
    }
    if (isAudioTypeForPath(path)) {
        return "icon_audio.png";
    }
    const std::string extension = lowercasedExtension(path);
    if (!extension.empty() && !resourceFolder.empty()) {
        // "Plan.DOCX" looks for "icon_docx.png". The bare file name is returned, without the
        // folder.
        const std::string name = "icon_" + extension + ".png";
        struct stat st;
        if (name.find('/') == std::string::npos &&
            stat((resourceFolder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            return name;
        }
    }
    return "icon_unknown.png";
}

bool QVCUtilities::isPath(std::string_view path, std::string_view type, bool needExists,
                          bool isDirectory)
{
    // isDirectory matters only when needExists is set; otherwise the path is judged by its text.
    if (needExists) {
        struct stat st;
        // stat needs a NUL-terminated text, which a string_view does not promise.
        const std::string text(path);
        if (stat(text.c_str(), &st) != 0 || S_ISDIR(st.st_mode) != isDirectory) {
            return false;
        }
    }
    // An empty type matches a path without an extension.
    return lowercased(type) == lowercasedExtension(path);
}

bool QVCUtilities::isPath(std::string_view path, std::string_view type, bool isDirectory)
{
    return isPath(path, type, true, isDirectory);
}

bool QVCUtilities::isPath(std::string_view path, std::string_view type)
{
    return isPath(path, type, false, false);
}

bool QVCUtilities::isPath(std::string_view path, const std::vector<std::string>& types)
{
    // The types are compared as given, so they must be lower case: "PDF" in the list matches
    // nothing. A path without an extension matches only an empty entry.
    const std::string extension = lowercasedExtension(path);
    return std::find(types.begin(), types.end(), extension) != types.end();
}

bool QVCUtilities::isDirectoryAtPath(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool QVCUtilities::createFolderIfNeed(const std::string& path)
{
    if (isDirectoryAtPath(path)) {
        return true;
    }
    // With an error code given, a file system failure comes back as false and not as an exception.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && isDirectoryAtPath(path);
}

size_t QVCUtilities::numberOfFilesInFolder(const std::string& path)
{
    // This test follows links, so a link to a folder given as the path itself is counted through,
    // unlike links met inside it.
    if (!isDirectoryAtPath(path)) {
        return 1;
    }
    return countFiles(path, 0);
}

std::string QVCUtilities::NewImportImagePath(const std::string& folder, const std::string& name,
                                             const std::string& extension)
{
    return NewImportImagePath(folder, name, extension, [](const std::string& candidate) {
        struct stat st;
        // lstat also finds a link whose target is gone; stat would report that name as free.
        return lstat(candidate.c_str(), &st) == 0;
    });
}

std::string QVCUtilities::NewImportImagePath(const std::string& folder, const std::string& name,
                                             const std::string& extension,
                                             const std::function<bool(const std::string&)>& exists)
{
    constexpr int kLast = 10000000;
    // One buffer reused for every candidate: the search may run ten million times.
    const std::string stem = folder + "/" + name + "_";
    std::string candidate;
    candidate.reserve(stem.size() + 16 + extension.size());
    for (int n = 1; n <= kLast; ++n) {
        // "%06d" by hand: formatting calls dominate a long search.
        char number[16];
        size_t digits = 0;
        // Digits are written from the buffer's end backwards, padded to six: 42 gives '2', '4' and
        // four zeros, read as "000042". From 1000000 on the number simply grows longer.
        for (int rest = n; rest > 0 || digits < 6; rest /= 10) {
            number[sizeof number - 1 - digits++] = static_cast<char>('0' + rest % 10);
        }
        // assign and append reuse the reserved storage, which has room for the dot and the longest
        // number, eight digits.
        candidate.assign(stem);
        candidate.append(number + sizeof number - digits, digits);
        candidate += '.';
        candidate += extension;
        if (!exists(candidate)) {
            break;
        }
    }
    return candidate;
}

std::string QVCUtilities::FilterFileNameString(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        // Each replacement is one byte for one, so the length stays the same. Different names can
        // become equal: "a:b" and "a?b" both give "a-b", so uniqueness must be checked after this
        // call.
        if (std::string_view(":/\\?%*|\"<>").find(c) != std::string_view::npos) {
            c = '-';
        }
    }
    return out;
}

std::string QVCUtilities::LastPathComponent(std::string_view path, std::string_view extension)
{
    std::string name(lastComponent(path));
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "archive.tar.gz" with "pdf" gives "archive.tar.pdf". A leading
    // dot starts no extension, so ".profile" with "txt" gives ".profile.txt". An empty extension
    // just strips the old one.
    if (dot != std::string::npos && dot != 0) {
        name.resize(dot);
    }
    if (!extension.empty()) {
        name += ".";
        name += extension;
    }
    return name;
}

bool QVCUtilities::urlIsLocalPath(const std::optional<std::string>& url)
{
    if (!url) {
        return true;
    }
    if (url->find("http") != std::string::npos) {
        return false;
    }
    std::string path = *url;
    if (path.starts_with("file://")) {
        const std::string encoded = path.substr(7);
        path.clear();
        for (size_t i = 0; i < encoded.size(); ++i) {
            // Both characters after "%" must exist and be hex digits, which also keeps stoi from
            // throwing. "a%20b" becomes "a b", while the "%" of "50%" is copied.
            if (encoded[i] == '%' && i + 2 < encoded.size() &&
                std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(encoded[i + 2]))) {
                path += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                path += encoded[i];
            }
        }
    }
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

std::optional<std::string> QVCUtilities::smartURLForString(std::string_view text)
{
    const std::string trimmed = QVStringValidation::trim(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    const size_t separator = trimmed.find("://");
    std::string candidate;
    if (separator == std::string::npos) {
        candidate = "http://" + trimmed;
    } else {
        const std::string scheme = lowercased(std::string_view(trimmed).substr(0, separator));
        if (scheme != "http" && scheme != "https") {
            return std::nullopt;
        }
        candidate = trimmed;
    }
    // An address cannot be made from a text with blanks or control characters inside it.
    if (!QVStringValidation::isURL(candidate)) {
        return std::nullopt;
    }
    return candidate;
}

std::unique_ptr<char[]> QVCUtilities::encodeBase64(const void* data, size_t length)
{
    if (!data && length != 0) {
        return nullptr;
    }
    Base64EncoderState state;
    base64_init_encodestate(&state);
    const size_t size = base64_encode_length(length, &state);
    // A length of 0 for data that is not empty is taken as failure. Empty input is no failure and
    // gives an empty text.
    if (size == 0 && length != 0) {
        return nullptr;
    }
    std::unique_ptr<char[]> out(new char[size + 1]);
    size_t written = 0;
    if (length != 0) {
        written =
            base64_encode_block(static_cast<const unsigned char*>(data), length, out.get(), &state);
        // The block call may hold back an unfinished group in state; the end call writes it, so it
        // must come second and continue at the offset reached.
        written += base64_encode_blockend(out.get() + written, &state);
    }
    out[written] = '\0';
    return out;
}

bool QVCUtilities::isMainThread()
{
    // The process's first thread has the process's id as its thread id.
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

void QVCUtilities::SafeInMainThread(std::function<void()> work)
{
    if (!work) {
        return;
    }
    // On the main thread the work is done when this returns. From another thread the call returns
    // without waiting, so whatever the work captures must stay valid until the queue runs it.
    if (isMainThread()) {
        work();
        return;
    }
    QVMainQueue::mainQueue()->post(std::move(work));
}
