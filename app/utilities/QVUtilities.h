#pragma once
// The older set of the program's path and file helpers: file types by extension, path tests,
// unique paths, folder counts, size texts and the keyed text scrambling of stored values.
// Stateless; any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QVUtilities {
public:
    QVUtilities() = delete;

    // --- Paths and files
    // The path when nothing exists there, else the first free "stem N.ext" ("stem N" without an
    // extension), N from 2; past N = 99999999 the last name tried.
    static std::string NewPathWithPath(const std::string& path);
    // True when the folder exists, else whether it could be made with the folders above it.
    static bool CreateFolderIfNeed(const std::string& path);
    static bool IsDirectoryAtPath(const std::string& path);
    // With needExists: the path exists and is a folder exactly when shouldBeDirectory; then (or
    // always without needExists) its lower-cased extension equals the lower-cased type.
    static bool IsPath(const std::string& path, std::string_view type, bool needExists = false,
                       bool shouldBeDirectory = false);
    static bool IsPath(const std::string& path, const std::vector<std::string>& types);
    // 1 for what is not a folder; for a folder, 1 per file below it (an empty folder is 0).
    // Symbolic links are counted, not followed, so a link loop cannot recurse for ever.
    static uint64_t NumberOfContentsInFolderDeeper(const std::string& path);
    // "%0.1f %cB" of the file's size (K below 1 MiB, M up to 1 GiB - 1, else G); empty when
    // the file does not exist or cannot be read.
    static std::string StringFileSizeAtPath(const std::string& path);
    static std::string StringFileSize(uint64_t bytes);

    // --- File types by the lower-cased extension
    static bool isBundleLikeFileTypeForPath(std::string_view path);
    static bool IsWordTypeForPath(std::string_view path);
    static bool IsPDFTypeForPath(std::string_view path);
    static bool IsImageTypeForPath(std::string_view path);
    static bool IsVideoTypeForPath(std::string_view path);
    static bool IsAudioTypeForPath(std::string_view path);
    static bool IsZipTypeForPath(std::string_view path);
    static bool IsRarTypeForPath(std::string_view path);
    static bool isTXTTypeForPath(std::string_view path);
    // Also true for a path without an extension.
    static bool IsGoogleDocTypeForPath(std::string_view path);

    // Each byte of text exclusive-or the byte of key at the same place, the key repeated; an
    // empty key leaves the text as it is.
    static std::string PasskeyString(const std::string& text, const std::string& key);
};
