#pragma once
// The application's shared helpers: file-type tests by extension, paths and folders, the
// process's temporary files, dates, web addresses, base64, network-service records and running
// work on the main thread, the typed readers of the user defaults and the unique output path.
#include "platform/settings/QVSettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A network service as a plain record (no discovery on this system).
struct QVNetService {
    std::string domain;
    std::string type;
    std::string name;
    long port = 0;
    // The resolved host name (with its trailing dot) and addresses (socket address bytes).
    std::string hostName;
    std::vector<std::vector<uint8_t>> addresses;
};

class QVCUtilities {
public:
    QVCUtilities() = delete;

    // File types, by the path's lower-cased extension.
    static bool isFolderFileTypeForPath(std::string_view path);
    static bool isWordTypeForPath(std::string_view path);
    static bool isPostScriptTypeForPath(std::string_view path);
    static bool isCommandTypeForPath(std::string_view path);
    static bool isPDFTypeForPath(std::string_view path);
    static bool isURFTypeForPath(std::string_view path);
    static bool isPrintTypeForPath(std::string_view path);
    static bool isPictureTypeForPath(std::string_view path);
    static bool isVideoTypeForPath(std::string_view path);
    static bool isAudioTypeForPath(std::string_view path);
    static bool isZipTypeForPath(std::string_view path);
    // Whether the lower-cased path ends in ".key.zip", ".numbers.zip", ".pages.zip" or
    // ".rtfd.zip" (these double extensions never equal a path's last extension alone).
    static bool isZipedDocTypeForPath(std::string_view path);
    static bool isTxtTypeForPath(std::string_view path);
    // Also YES for a path without an extension.
    static bool isGoogleDocTypeForPath(std::string_view path);

    // The last component's extension, lower-cased (ASCII); empty when there is none.
    static std::string lowercasedExtension(std::string_view path);
    // needExists: NO unless something exists at the path and its being a folder equals
    // isDirectory; then whether the lower-cased type equals the lower-cased extension.
    static bool isPath(std::string_view path, std::string_view type, bool needExists,
                       bool isDirectory);
    static bool isPath(std::string_view path, std::string_view type, bool isDirectory);
    static bool isPath(std::string_view path, std::string_view type);
    static bool isPath(std::string_view path, const std::vector<std::string>& types);
    // Something exists at the path (links followed) and it is a folder.
    static bool isDirectoryAtPath(const std::string& path);
    // YES when a folder is there; otherwise makes it with its missing parents.
    static bool createFolderIfNeed(const std::string& path);
    // 1 for a path that is not a folder; else its files counted recursively (an entry that is
    // not a folder counts 1; a link is not followed, so a loop of links counts once).
    static size_t numberOfFilesInFolder(const std::string& path);

    // New paths in the process's private temporary folder (see QVPrivateTempFolder): "Temp-
    // <UUID>.png", "Temp-<UUID>.pdf", "Thumb/Temp-<UUID>.png", "<prefix>-<UUID>". Nothing is
    // created but the folders. Empty when the folder cannot be made.
    static std::string tempFile();
    static std::string tempPDFFile();
    static std::string cacheThumbFile();
    // A "/" in the prefix becomes "-", so the file stays inside the private folder.
    static std::string pathForTemporaryFileWithPrefix(std::string_view prefix);
    // A new random (version 4) UUID in upper-case text.
    static std::string newUUIDString();

    // "folder/name_%06d.extension" for n = 1, 2, ... until nothing exists there (a link
    // counts), stopping at n = 10,000,000, whose candidate is returned.
    static std::string NewImportImagePath(const std::string& folder, const std::string& name,
                                          const std::string& extension);
    // The same with the existence test given (tests reach the stop without ten million files).
    static std::string NewImportImagePath(const std::string& folder, const std::string& name,
                                          const std::string& extension,
                                          const std::function<bool(const std::string&)>& exists);
    // Every : / \ ? % * | " < > replaced by "-".
    static std::string FilterFileNameString(std::string_view text);
    // The path's last component with its extension replaced by the given one.
    static std::string LastPathComponent(std::string_view path, std::string_view extension);

    // YES for nothing; NO when the text contains "http"; else whether a file exists at the
    // address's path (a "file://" address is decoded first).
    static bool urlIsLocalPath(const std::optional<std::string>& url);
    // The address a user most likely meant: blanks trimmed; nothing when empty; "http://" put
    // before a text without "://"; a text with another scheme than http or https gives nothing.
    static std::optional<std::string> smartURLForString(std::string_view text);

    // Standard base64 of the bytes, NUL-terminated, 4 x ceil(n / 3) + 1 bytes, owned by the
    // caller. Null when data is null while length is not 0.
    static std::unique_ptr<char[]> encodeBase64(const void* data, size_t length);

    // The file's modification time as "MMM dd, yyyy 'at' hh:mm a" ("Mar 05, 2024 at 02:07 PM"),
    // in local time with English month names whatever the locale; nothing when the file's
    // attributes cannot be read.
    static std::optional<std::string> FileModifiedDateString(const std::string& path);
    // Medium date ("Mar 5, 2024"); nothing for nothing.
    static std::optional<std::string> formatDateValue(std::optional<std::time_t> date);
    // Medium date and short time ("Mar 5, 2024 at 2:07 PM"); nothing for nothing.
    static std::optional<std::string> formatDateTimeValue(std::optional<std::time_t> date);
    // The icon image for the path's kind: "icon_image.png", "icon_video.png",
    // "icon_audio.png", else "icon_<extension>.png" when resourceFolder holds it, else
    // "icon_unknown.png".
    static std::string IconNameForURLPath(std::string_view path, const std::string& resourceFolder);

    // Network-service records and their dictionaries ("domain", "type", "name", "port").
    static QVNetService netServiceByDictionary(const std::map<std::string, std::string>& values);
    static std::map<std::string, std::string> dictionaryByNetService(const QVNetService& service);
    // domain = host, type = scheme, empty name, port = the address's port (0 when none).
    static QVNetService NetServiceWithHTTPURL(std::string_view url);
    // The IPv4 address that socket address bytes hold, dotted; empty for anything else.
    static std::string getStringFromAddressData(const std::vector<uint8_t>& address);
    // "http://<host name without its last character>:<port>".
    static std::string HTTPURLWithNetServiceBonjour(const QVNetService& service);
    // "http://<first resolved IPv4 address>:<port>"; nothing without one.
    static std::optional<std::string> HTTPURLWithNetServiceIP(const QVNetService& service);

    // Runs the work now when called on the main thread (the process's first thread, which
    // drains QVMainQueue), else posts it to the main queue. Empty work does nothing.
    static void SafeInMainThread(std::function<void()> work);
    static bool isMainThread();

    // --- User defaults (QVCUtilitiesDefaults.cpp) ---
    // A reader answers the stored value converted to its type; a key that was never written
    // gets the default stored (and the settings written) at its first read, so the settings
    // file shows every setting in use. A number whose key has a range (kQVDefaultsRanges) is
    // clamped into it; the file keeps what it holds. Callers are on the program's main thread. The overloads
    // taking a store are for callers that hold their own; the others use
    // QVSettingsStore::standard(). The keys and their defaults are in app/defaults/QVDefaultsKeys.h.
    static bool boolValueForKey(const std::string& key, bool defaultValue);
    static int32_t intValueForKey(const std::string& key, int32_t defaultValue);
    static int64_t integerValueForKey(const std::string& key, int64_t defaultValue);
    static float floatValueForKey(const std::string& key, float defaultValue);
    // Nothing when the stored value is not a text; an absent key with no default stays absent.
    static std::optional<std::string> stringValueForKey(
        const std::string& key, const std::optional<std::string>& defaultValue);

    static bool boolValueForKey(QVSettingsStore& store, const std::string& key, bool defaultValue);
    static int32_t intValueForKey(QVSettingsStore& store, const std::string& key,
                                  int32_t defaultValue);
    static int64_t integerValueForKey(QVSettingsStore& store, const std::string& key,
                                      int64_t defaultValue);
    static float floatValueForKey(QVSettingsStore& store, const std::string& key,
                                  float defaultValue);
    static std::optional<std::string> stringValueForKey(
        QVSettingsStore& store, const std::string& key,
        const std::optional<std::string>& defaultValue);

    // The last number getNewPathby tries; its candidate is answered even when taken.
    static constexpr int64_t kLastNewPathNumber = 99999999;

    // path itself when nothing exists there, else the first free "stem N.ext" (or "stem N"
    // for a path without an extension), N from 2. A trailing '/' is ignored. A leading dot
    // of the last component does not start an extension (".hidden" has none).
    static std::string getNewPathby(const std::string& path);
    // The same with existence answered by exists (tests), stopping after lastNumber.
    static std::string getNewPathby(const std::string& path,
                                    const std::function<bool(const std::string&)>& exists,
                                    int64_t lastNumber = kLastNewPathNumber);
};
